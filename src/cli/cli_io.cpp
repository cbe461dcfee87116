/*
 * Gives the commands their shared input and output: bytes come from a file or standard input,
 * results go to standard output, and failures become an error line with exit status 1. The readers
 * fail by throwing, and the fail functions turn such an exception into text.
 */
#include "cli/cli_io.h"

#include "core/app_error.h"
#include "core/utf8.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace solvanta::cli {

QByteArray readInput(const QString& path) {
    QFile file;
    const bool fromStdin = path.isEmpty() || path == QLatin1String("-");
    if (fromStdin) {
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            throw AppError::fileSystem(QStringLiteral("Cannot read standard input"));
        }
    } else {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw AppError::fileSystem(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()),
                                       path);
        }
    }
    return file.readAll();
}

void wipe(QByteArray& bytes) {
    // The volatile writes stay even though the buffer is not read again. data() detaches first, so
    // a copy shared with another QByteArray would keep its content.
    volatile char* data = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        data[i] = 0;
    }
}

QByteArray readFile(const QString& path, qint64 limit, const QString& tooLargeMessage) {
    QFile file(path);
    const bool opened =
        path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened) {
        throw AppError::fileSystem(file.errorString(), path);
    }
    // One byte more than allowed is enough to tell that the file is too large.
    QByteArray bytes = file.read(limit + 1);
    // read returns an empty array for an empty file and for a failure alike; only error() tells
    // them apart.
    if (file.error() != QFileDevice::NoError) {
        throw AppError::fileSystem(file.errorString(), path);
    }
    if (bytes.size() > limit) {
        wipe(bytes);
        throw AppError::format(tooLargeMessage);
    }
    return bytes;
}

QString readPasswordFile(const QString& path) {
    QByteArray bytes = readFile(path, 64 * 1024, QStringLiteral("Password file too large"));
    if (bytes.endsWith('\n')) {
        // Only one line break goes: "abc\r\n" loses two bytes, while "abc\n\n" becomes "abc\n".
        // Spaces stay, as they may belong to the password.
        bytes.chop(bytes.endsWith("\r\n") ? 2 : 1);
    }
    QString password;
    try {
        password = utf8::decodeStrict(bytes);
    } catch (...) {
        // The bytes may hold the password even when decoding fails, so this path clears them too.
        wipe(bytes);
        throw;
    }
    wipe(bytes);
    return password;
}

void printLine(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int fail(const QString& message) {
    QTextStream(stderr) << "error: " << message << "\n";
    return 1;
}

int fail(const std::exception_ptr& error) {
    try {
        // An exception_ptr cannot be inspected directly, so it is thrown again to let the catch
        // clauses sort it by type. It must not be null.
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        QString message = e.message();
        if (e.kind() == AppError::Kind::FileSystem && !e.detail().isEmpty()) {
            message += QStringLiteral(" (%1)").arg(e.detail());
        }
        return fail(message);
    } catch (...) {
        return fail(errorMessage(error));
    }
}

} // namespace solvanta::cli
