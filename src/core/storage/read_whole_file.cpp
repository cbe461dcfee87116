#include "core/storage/read_whole_file.h"

#include "core/app_error.h"

#include <QFile>

namespace solvanta {

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError::fileSystem(file.errorString(), path);
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw AppError::fileSystem(file.errorString(), path);
    }
    return bytes;
}

} // namespace solvanta
