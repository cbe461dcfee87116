#include "core/storage/atomic_file_writer.h"

#include "core/app_error.h"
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

// Steps 2 to 6 of one queued write; runs on a worker with its own copies.
void replaceFile(const QString& target, const QByteArray& bytes, quint64 sequence) {
    const QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent)) {
        throw AppError::fileSystem(QStringLiteral("Unable to create directory"), parent);
    }
    const QString temporary =
        QStringLiteral("%1.%2.%3.tmp").arg(target).arg(QCoreApplication::applicationPid()).arg(sequence);
    std::exception_ptr failure;
    try {
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw AppError::fileSystem(file.errorString(), temporary);
        }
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
    } catch (...) {
        failure = std::current_exception();
    }
    if (QFile::exists(temporary)) {
        QFile::remove(temporary);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace

QCoro::Task<void> AtomicFileWriter::write(QString file, QByteArray utf8) {
    Generator generator = [utf8]() -> QCoro::Task<QByteArray> {
        co_return utf8;
    };
    co_await writeGenerated(std::move(file), std::move(generator));
}

QCoro::Task<void> AtomicFileWriter::writeGenerated(QString file, Generator generator) {
    const QString key = QFileInfo(file).absoluteFilePath();
    QFuture<void> previous;
    if (auto existing = pending().value(key)) {
        previous = existing->future;
    }
    auto tail = std::make_shared<Tail>();
    tail->promise.start();
    tail->future = tail->promise.future();
    pending().insert(key, tail);

    std::exception_ptr failure;
    try {
        if (previous.isValid()) {
            co_await previous;
        }
        QByteArray bytes = co_await generator();
        const quint64 sequence = temporarySequence.fetch_add(1);
        auto work = [key, bytes = std::move(bytes), sequence] {
            replaceFile(key, bytes, sequence);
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
