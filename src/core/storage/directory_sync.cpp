#include "core/storage/directory_sync.h"

#include "core/app_error.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace solvanta {

void syncDirectory(const QString& directory) {
#ifdef Q_OS_WIN
    Q_UNUSED(directory);
#else
    const QByteArray native = QFile::encodeName(directory);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw AppError::fileSystem(QString::fromLocal8Bit(std::strerror(errno)), directory);
    }
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems (and some network mounts) cannot flush a folder; they say so with EINVAL.
    if (result != 0 && error != EINVAL && error != EROFS) {
        throw AppError::fileSystem(QString::fromLocal8Bit(std::strerror(error)), directory);
    }
#endif
}

} // namespace solvanta
