#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include <qcoro/qcorotask.h>

namespace solvanta {

// Replaces whole files so that a reader sees the old or the new content, never a part. Writes to
// one path run one after another in call order; a write's generator runs only when its turn has
// come, so text that must be produced in order (sealing) is produced inside the queue.
// Use from the UI thread; the file work itself runs on a worker.
class AtomicFileWriter {
public:
    using Generator = std::function<QCoro::Task<QByteArray>()>;

    static QCoro::Task<void> write(QString file, QByteArray utf8);
    static QCoro::Task<void> write(QString file, const QString& text) {
        return write(std::move(file), text.toUtf8());
    }
    static QCoro::Task<void> writeGenerated(QString file, Generator generator);
    // Completes once nothing is pending for any path, including writes queued while it waits.
    static QCoro::Task<void> flush();
    // For tests: how many paths have queued or running writes.
    static int pendingPathCount();
};

} // namespace solvanta
