#pragma once

#include <QByteArrayView>

#include <functional>
#include <memory>

namespace solvanta::guide {

// Unpacks a gzip stream piece by piece (several members one after another included) and hands
// each unpacked block to `sink`. Throws AppError (format) on damaged data.
class GzipInflater {
public:
    using Sink = std::function<void(QByteArrayView)>;

    explicit GzipInflater(Sink sink);
    ~GzipInflater();
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;

    void feed(QByteArrayView compressed);
    // Whether the data so far ended exactly at the end of a member (a complete stream).
    bool complete() const;

    static bool looksCompressed(QByteArrayView start) {
        return start.size() >= 2 && uchar(start[0]) == 0x1f && uchar(start[1]) == 0x8b;
    }

private:
    struct State;
    std::unique_ptr<State> m_state;
    Sink m_sink;
};

} // namespace solvanta::guide
