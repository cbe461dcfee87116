#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include <qcoro/qcorotask.h>

namespace solvanta {

// How one write treats its target. The defaults serve the data files: missing folders are made and
// whatever is at the target, a link included, is replaced.
struct AtomicWriteOptions {
    // Missing folders on the way are made. Off: a missing folder fails the write ("The folder does
    // not exist"), for a file whose place the user chose.
    bool createFolders = true;
    // Readable and writable by the owner only (0600), also when it replaces a file others could read.
    bool ownerOnly = false;
    // A symbolic link at the target stays: the file it leads to (through any chain of links) is the
    // one replaced, in that file's folder.
    bool followLinks = false;
};

// Replaces whole files so that a reader sees the old or the new content, never a part. Writes to
// one path run one after another in call order; a write's generator runs only when its turn has
// come, so text that must be produced in order (sealing) is produced inside the queue.
// After the rename the folder is flushed, so a write reported as done survives a power cut.
// Use from the UI thread; the file work itself runs on a worker.
class AtomicFileWriter {
public:
    using Generator = std::function<QCoro::Task<QByteArray>()>;

    static QCoro::Task<void> write(QString file, QByteArray utf8, AtomicWriteOptions options = {});
    static QCoro::Task<void> write(QString file, const QString& text, AtomicWriteOptions options = {}) {
        return write(std::move(file), text.toUtf8(), options);
    }
    static QCoro::Task<void> writeGenerated(QString file, Generator generator,
                                            AtomicWriteOptions options = {});
    // Completes once nothing is pending for any path, including writes queued while it waits.
    static QCoro::Task<void> flush();
    // For tests: how many paths have queued or running writes.
    static int pendingPathCount();
};

} // namespace solvanta
