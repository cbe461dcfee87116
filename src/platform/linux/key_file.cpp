/*
 * Keeps a key of fixed size in a private file and makes processes that create it at the same time
 * agree on one key. Reading tells a missing file (no value) from an unusable one (an exception).
 * Creating writes a temporary file beside the target, syncs it and gives it the final name without
 * replacing; whoever comes second gets the key already there. KeyCreationLock is a separate lock
 * on a neighbouring file, which create() does not take itself.
 */
#include "platform/linux/key_file.h"

#include "core/app_error.h"
#include "core/storage/directory_sync.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace solvanta::platform {

namespace {

AppError keyError(const QString& why, const QString& path) {
    return AppError::fileSystem(QStringLiteral("Data protection key unavailable: ") + why, path);
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take less than asked: if 20 of 32 bytes went out, the next round starts at
        // byte 20 and offers 12.
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, or the loop could spin without progress.
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

// Puts `temporary` at `target` unless something is there already: false when it was. A hard link
// does that on every Linux file system that has them; the others refuse links and are asked for a
// rename that does not replace.
bool placeWithoutReplacing(const QByteArray& temporary, const QByteArray& target) {
    if (::link(temporary.constData(), target.constData()) == 0) {
        ::unlink(temporary.constData());
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    // These errors mean links are refused here; others go straight to the throw below.
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
            0) {
            // The rename has used up the temporary name, so nothing is left to unlink.
            return true;
        }
        if (errno == EEXIST) {
            return false;
        }
    }
    throw AppError::fileSystem(QStringLiteral("Data protection key unavailable: key file cannot be placed"),
                               QFile::decodeName(target));
}

} // namespace

KeyFile::KeyFile(QString path, qsizetype keySize)
    : m_path(std::move(path))
    , m_keySize(keySize) {
}

std::optional<QByteArray> KeyFile::read() const {
    const QByteArray native = QFile::encodeName(m_path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file counts as "no key yet". Other errors throw, so an unreadable key is
        // not mistaken for an absent one.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw keyError(QStringLiteral("key file cannot be read"), m_path);
    }
    struct stat info {};
    QByteArray key;
    QString problem;
    // The checks use the open descriptor, not the path, so they concern the very file that is read
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        problem = QStringLiteral("key file cannot be read");
    } else if (!S_ISREG(info.st_mode)) {
        problem = QStringLiteral("key file is no regular file");
    } else if (info.st_uid != ::geteuid()) {
        // A key another user planted would let that user read everything sealed under it.
        problem = QStringLiteral("key file belongs to another user");
    } else if ((info.st_mode & 077) != 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        // Reached only when tightening fails. A file with mode 0644 has 044 left under the mask
        // and is set to 0600, then read as usual.
        problem = QStringLiteral("key file cannot be made private");
    } else {
        // One byte more than a key, so an oversized file shows: with a key size of 32, a 40-byte
        // file yields 33 bytes and is reported as damaged.
        key.resize(m_keySize + 1);
        qsizetype got = 0;
        while (got < key.size()) {
            const ssize_t n = ::read(fd, key.data() + got, static_cast<size_t>(key.size() - got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                problem = QStringLiteral("key file cannot be read");
            }
            if (n <= 0) {
                break;
            }
            got += n;
        }
        key.truncate(got);
        if (problem.isEmpty() && key.size() != m_keySize) {
            problem = QStringLiteral("key file is damaged");
        }
    }
    ::close(fd);
    // Problems are collected and thrown only here, after the descriptor is closed.
    if (!problem.isEmpty()) {
        throw keyError(problem, m_path);
    }
    return key;
}

QByteArray KeyFile::create(const QByteArray& key) const {
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw keyError(QStringLiteral("config folder cannot be created"), folder);
    }
    const QByteArray target = QFile::encodeName(m_path);
    // In the target's folder, because neither a link nor a rename can cross file systems. Process
    // id and random number keep concurrent creators apart.
    const QByteArray temporary = target + '.' + QByteArray::number(QCoreApplication::applicationPid()) + '.' +
                                 QByteArray::number(QRandomGenerator::global()->generate64()) + ".tmp";
    // O_EXCL refuses an existing name, and the mode makes the file private from its first moment.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        throw keyError(QStringLiteral("key file cannot be created"), m_path);
    }
    // Synced before it gets its final name, so a crash cannot leave that name on a half-written
    // key.
    const bool written = writeAll(fd, key) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.constData());
        throw keyError(QStringLiteral("key file cannot be written"), m_path);
    }
    bool placed = false;
    try {
        placed = placeWithoutReplacing(temporary, target);
    } catch (...) {
        ::unlink(temporary.constData());
        throw;
    }
    if (!placed) {
        // Another process made it first; its key is the one.
        ::unlink(temporary.constData());
        // The caller must use the returned key, not the one it passed in. The result is empty if
        // the other file is gone again by now.
        return read().value_or(QByteArray());
    }
    // The fsync above covers the file's contents, not its new entry in the folder.
    syncDirectory(folder);
    return key;
}

std::optional<KeyCreationLock> KeyCreationLock::tryAcquire(const QString& keyFilePath) {
    const QString folder = QFileInfo(keyFilePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw keyError(QStringLiteral("config folder cannot be created"), folder);
    }
    // A file of its own, since the key file may not exist yet. It stays after release: if it were
    // deleted, two processes could hold locks on different files of the same name.
    const QByteArray path = QFile::encodeName(keyFilePath + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        throw keyError(QStringLiteral("lock file cannot be created"), QFile::decodeName(path));
    }
    // Does not wait: when the lock is held elsewhere the caller gets no value and decides whether
    // to try again.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return KeyCreationLock(fd);
}

// -1 marks an object that owns no descriptor, so the moved-from lock closes nothing.
KeyCreationLock::KeyCreationLock(KeyCreationLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)) {
}

KeyCreationLock& KeyCreationLock::operator=(KeyCreationLock&& other) noexcept {
    if (this != &other) {
        // A lock already held here is released before the other one is taken over.
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

KeyCreationLock::~KeyCreationLock() {
    if (m_fd >= 0) {
        ::close(m_fd); // closing the only descriptor drops the lock
    }
}

} // namespace solvanta::platform
