#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringView>

// A local playlist file, read in blocks. Only regular files are read: a FIFO blocks its reader until
// some writer comes, a device such as /dev/zero reads without end, and a folder is no playlist. The
// size is capped like every download of a playlist, so a huge file fails with a clear message
// instead of filling memory.
namespace solvanta {

// The largest playlist file read: 256 MiB (a catalog of 100,000 entries is about 30 MB).
inline constexpr qint64 kM3uFileMaxBytes = qint64(256) << 20;

// Codes (AppError::code) of the file-system errors a caller tells apart.
inline constexpr QStringView kFileMissingCode = u"missing";
inline constexpr QStringView kFileNotRegularCode = u"not_regular";
inline constexpr QStringView kFileTooLargeCode = u"too_large";

// A size limit as a reader sees it: "256 MiB", "64 KiB", "1000 Bytes".
QString byteSizeText(qint64 bytes);

class M3uPlaylistFile {
public:
    // Opens `path` without ever waiting on it. Throws AppError (file system, with the path as
    // detail): a file that is missing (code kFileMissingCode) or cannot be opened, "Keine normale
    // Datei (Ordner, Gerät oder FIFO)." (kFileNotRegularCode), "Datei zu groß (mehr als 256 MiB)."
    // with the limit of `maxBytes` (kFileTooLargeCode).
    explicit M3uPlaylistFile(const QString& path, qint64 maxBytes = kM3uFileMaxBytes);

    // The size when the file was opened.
    qint64 size() const { return m_size; }

    // The next block of at most `blockSize` bytes; empty at the end of the file. Valid until the next
    // call. Throws AppError (file system) when reading fails, and the too-large error when the file
    // grew past the limit while it was read.
    QByteArrayView readBlock(qsizetype blockSize = qsizetype(256) << 10);

private:
    [[noreturn]] void throwTooLarge() const;

    QString m_path;
    qint64 m_maxBytes;
    qint64 m_size = 0;
    qint64 m_read = 0;
    QFile m_file;
    QByteArray m_block;
};

} // namespace solvanta
