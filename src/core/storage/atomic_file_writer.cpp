#include "core/storage/atomic_file_writer.h"

#include "core/app_error.h"
#include "core/storage/directory_sync.h"
#include "core/worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace solvanta {

namespace {

struct Tail {
    QPromise<void> promise;
    QFuture<void> future;
};

QHash<QString, std::shared_ptr<Tail>>& pending() {
    static QHash<QString, std::shared_ptr<Tail>> map;
    return map;
}

std::atomic<quint64> temporarySequence{1};

bool syncToDisk(QFile& file) {
    if (!file.flush()) {
        return false;
    }
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// The file a chain of symbolic links at `path` ends in (the path itself when it is no link). The end
// need not exist yet. Too long a chain is a loop.
QString followLinks(const QString& path) {
    namespace fs = std::filesystem;
    fs::path current(path.toStdU16String());
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) {
            return QString::fromStdU16String(current.u16string());
        }
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) {
            throw AppError::fileSystem(QString::fromStdString(ec.message()), path);
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    throw AppError::fileSystem(QStringLiteral("Too many levels of symbolic links"), path);
}

// Steps 2 to 6 of one queued write; runs on a worker with its own copies.
void replaceFile(const QString& target, const QByteArray& bytes, quint64 sequence,
                 const AtomicWriteOptions& options) {
    const QString parent = QFileInfo(target).absolutePath();
    if (options.createFolders) {
        if (!QDir().mkpath(parent)) {
            throw AppError::fileSystem(QStringLiteral("Unable to create directory"), parent);
        }
    } else if (!QFileInfo(parent).isDir()) {
        throw AppError::fileSystem(QStringLiteral("The folder does not exist"), parent);
    }
    const QString temporary =
        QStringLiteral("%1.%2.%3.tmp").arg(target).arg(QCoreApplication::applicationPid()).arg(sequence);
    std::exception_ptr failure;
    bool renamed = false;
    try {
        QFile file(temporary);
        const bool opened = options.ownerOnly ? file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                                                          QFile::ReadOwner | QFile::WriteOwner)
                                              : file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!opened) {
            throw AppError::fileSystem(file.errorString(), temporary);
        }
#ifndef Q_OS_WIN
        // A stale temporary of the same name keeps its permissions when it is truncated.
        if (options.ownerOnly && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
            throw AppError::fileSystem(QStringLiteral("Unable to restrict the file's permissions"),
                                       temporary);
        }
#endif
        if (file.write(bytes) != bytes.size() || !syncToDisk(file)) {
            throw AppError::fileSystem(file.errorString(), temporary);
        }
        file.close();
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                                std::filesystem::path(target.toStdU16String()), ec);
        if (ec) {
            throw AppError::fileSystem(QString::fromStdString(ec.message()), target);
        }
        renamed = true;
        syncDirectory(parent);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!renamed && QFile::exists(temporary)) {
        QFile::remove(temporary);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace

QCoro::Task<void> AtomicFileWriter::write(QString file, QByteArray utf8, AtomicWriteOptions options) {
    Generator generator = [utf8]() -> QCoro::Task<QByteArray> {
        co_return utf8;
    };
    co_await writeGenerated(std::move(file), std::move(generator), options);
}

QCoro::Task<void> AtomicFileWriter::writeGenerated(QString file, Generator generator,
                                                   AtomicWriteOptions options) {
    QString key = QFileInfo(file).absoluteFilePath();
    std::exception_ptr failure;
    if (options.followLinks) {
        try {
            // Writes through different links to one file share that file's queue.
            key = followLinks(key);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    QFuture<void> previous;
    if (auto existing = pending().value(key)) {
        previous = existing->future;
    }
    auto tail = std::make_shared<Tail>();
    tail->promise.start();
    tail->future = tail->promise.future();
    pending().insert(key, tail);

    try {
        if (previous.isValid()) {
            co_await previous;
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        QByteArray bytes = co_await generator();
        const quint64 sequence = temporarySequence.fetch_add(1);
        auto work = [key, bytes = std::move(bytes), sequence, options] {
            replaceFile(key, bytes, sequence, options);
            return true;
        };
        co_await runOnWorker(std::move(work));
    } catch (...) {
        failure = std::current_exception();
    }

    tail->promise.finish();
    auto it = pending().find(key);
    if (it != pending().end() && it.value() == tail) {
        pending().erase(it);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> AtomicFileWriter::flush() {
    while (!pending().isEmpty()) {
        QList<QFuture<void>> tails;
        for (const auto& tail : std::as_const(pending())) {
            tails.append(tail->future);
        }
        for (QFuture<void>& future : tails) {
            co_await future;
        }
    }
}

int AtomicFileWriter::pendingPathCount() {
    return static_cast<int>(pending().size());
}

} // namespace solvanta
