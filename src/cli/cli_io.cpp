#include "cli/cli_io.h"

#include "core/app_error.h"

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

void printLine(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int fail(const QString& message) {
    QTextStream(stderr) << "error: " << message << "\n";
    return 1;
}

} // namespace solvanta::cli
