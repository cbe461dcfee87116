#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace solvanta::guide {

// Unpacks a gzip stream on a thread of its own, so that the caller parses one block while the next
// is unpacked: reading a large compressed guide then takes about as long as parsing it. At most a few
// MiB wait between the two sides in either direction, so memory stays bounded and a caller that stops
// early (a size limit, a failure) stops the unpacking too.
class BackgroundInflater {
public:
    using Sink = std::function<void(QByteArrayView)>;

    BackgroundInflater();
    // Stops the unpacking and waits for its thread; unpacked blocks not yet taken are dropped.
    ~BackgroundInflater();
    BackgroundInflater(const BackgroundInflater&) = delete;
    BackgroundInflater& operator=(const BackgroundInflater&) = delete;

    // Queues a copy of `compressed` and hands every unpacked block that is ready to `sink`, on the
    // calling thread. Waits (still handing blocks on) while too much compressed data is queued.
    // Throws the unpacker's error (AppError, format) once the blocks before it have been handed on.
    void push(QByteArrayView compressed, const Sink& sink);
    // Ends the input, hands every remaining block to `sink` and returns whether the data ended
    // exactly at the end of a gzip member. Throws as push() does.
    bool finish(const Sink& sink);

private:
    struct Stopped {};

    void run();
    void deliver(QByteArrayView block);
    // With the lock held: waits until `ready` holds, handing blocks to `sink` meanwhile.
    void drainUntil(std::unique_lock<std::mutex>& lock, const Sink& sink, const std::function<bool()>& ready);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_input;
    qsizetype m_inputBytes = 0;
    bool m_inputEnded = false;
    std::deque<QByteArray> m_output;
    qsizetype m_outputBytes = 0;
    bool m_stopping = false;
    bool m_done = false;
    bool m_complete = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace solvanta::guide
