#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace solvanta::platform {

// The master key in a file only its owner can read, for a system without a Secret Service. A key
// file is made once and never replaced: the data sealed under it would be lost for good.
class KeyFile {
public:
    KeyFile(QString path, qsizetype keySize);

    QString path() const { return m_path; }

    // The key, or nothing when there is no file. Throws AppError (file system) for a file another
    // user owns, one that is no regular file or cannot be read, and one that does not hold exactly
    // keySize bytes. A file of ours that others may read is first tightened to 0600.
    std::optional<QByteArray> read() const;

    // Stores `key` unless a key file exists already and returns the key the file holds afterwards.
    // The key is written to a temporary file, flushed and then linked into place, so no reader, in
    // this process or another, ever sees part of a key, and an existing file is never replaced.
    QByteArray create(const QByteArray& key) const;

private:
    QString m_path;
    qsizetype m_keySize;
};

// Held by the one process that makes a first key, so two first runs at the same time end with one
// key (in the keyring or in the file). The lock file lies beside the key file; the system drops the
// lock when its holder ends, however it ends.
class KeyCreationLock {
public:
    // Nothing while another process holds the lock. Throws AppError when the lock file cannot be made.
    static std::optional<KeyCreationLock> tryAcquire(const QString& keyFilePath);

    KeyCreationLock(KeyCreationLock&& other) noexcept;
    KeyCreationLock& operator=(KeyCreationLock&& other) noexcept;
    KeyCreationLock(const KeyCreationLock&) = delete;
    KeyCreationLock& operator=(const KeyCreationLock&) = delete;
    ~KeyCreationLock();

private:
    explicit KeyCreationLock(int fd)
        : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace solvanta::platform
