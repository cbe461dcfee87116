/*
 * Opens a local playlist, refuses whatever is not a regular file within the size cap, and hands
 * out its bytes block by block. The constructor makes the checks on type and size, so an object
 * that exists holds an open file; readBlock then counts the delivered bytes against the same cap.
 * Failures leave as AppError of kind FileSystem with the path as detail.
 */
#include "features/sources/m3u_playlist_file.h"

#include "core/app_error.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace solvanta {

namespace {

[[noreturn]] void throwUnreadable(const QString& reason, const QString& path, QStringView code = {}) {
    throw AppError(AppError::Kind::FileSystem,
                   QStringLiteral("Datei konnte nicht gelesen werden: %1").arg(reason), path,
                   code.toString());
}

[[noreturn]] void throwNotRegular(const QString& path) {
    throw AppError(AppError::Kind::FileSystem,
                   QStringLiteral("Keine normale Datei (Ordner, Gerät oder FIFO)."), path,
                   kFileNotRegularCode.toString());
}

} // namespace

// The larger unit is tried first and used only when it divides exactly: 268435456 gives "256 MiB",
// but 1536 leaves 512 over 1024 and stays "1536 Bytes". Zero divides evenly too, so the tests for
// `bytes > 0` send it to "0 Bytes".
QString byteSizeText(qint64 bytes) {
    if (bytes > 0 && bytes % (qint64(1) << 20) == 0) {
        return QStringLiteral("%1 MiB").arg(bytes >> 20);
    }
    if (bytes > 0 && bytes % (qint64(1) << 10) == 0) {
        return QStringLiteral("%1 KiB").arg(bytes >> 10);
    }
    return QStringLiteral("%1 Bytes").arg(bytes);
}

M3uPlaylistFile::M3uPlaylistFile(const QString& path, qint64 maxBytes)
    : m_path(path)
    , m_maxBytes(maxBytes) {
#ifdef Q_OS_UNIX
    // Opened without blocking, so a FIFO without a writer does not hold the open; its type is then
    // checked on the open file itself, so nothing can swap the path in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because a later call may overwrite errno before the message is built.
        const int error = errno;
        throwUnreadable(qt_error_string(error), path, error == ENOENT ? kFileMissingCode : QStringView());
    }
    // No member owns `fd` until m_file.open succeeds, and a throwing constructor runs no
    // destructor of its class, so each throw up to there needs its own close.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throwNotRegular(path);
    }
    m_size = qint64(status.st_size);
    if (m_size > m_maxBytes) {
        ::close(fd);
        throwTooLarge();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throwUnreadable(m_file.errorString(), path);
    }
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        throwUnreadable(QStringLiteral("Datei nicht gefunden"), path, kFileMissingCode);
    }
    if (!info.isFile()) {
        throwNotRegular(path);
    }
    m_size = info.size();
    if (m_size > m_maxBytes) {
        throwTooLarge();
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        throwUnreadable(m_file.errorString(), path);
    }
#endif
}

QByteArrayView M3uPlaylistFile::readBlock(qsizetype blockSize) {
    // The buffer is reused while the block size stays the same, so the next call overwrites the
    // bytes behind an earlier view.
    if (m_block.size() != blockSize) {
        m_block = QByteArray(blockSize, Qt::Uninitialized);
    }
    const qint64 n = m_file.read(m_block.data(), blockSize);
    if (n < 0) {
        throwUnreadable(m_file.errorString(), m_path);
    }
    m_read += n;
    // The cap is inclusive: a total of exactly m_maxBytes still passes.
    if (m_read > m_maxBytes) {
        throwTooLarge(); // grew while it was read
    }
    return QByteArrayView(m_block.constData(), n);
}

void M3uPlaylistFile::throwTooLarge() const {
    throw AppError(AppError::Kind::FileSystem,
                   QStringLiteral("Datei zu groß (mehr als %1).").arg(byteSizeText(m_maxBytes)), m_path,
                   kFileTooLargeCode.toString());
}

} // namespace solvanta
