#include "platform/linux/master_key_store.h"

#include "core/app_error.h"
#include "platform/linux/key_file.h"
#include "platform/linux/secret_service_entry.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include <qcoro/qcorotimer.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <optional>

namespace solvanta::platform {

namespace {

const QString serviceName = QStringLiteral("Solvanta");
const QString entryName = QStringLiteral("data-protection-master-key");

AppError keyError(const QString& why) {
    return AppError::fileSystem(QStringLiteral("Data protection key unavailable: ") + why);
}

using ReadStatus = SecretServiceEntry::ReadStatus;

// The keyring's answer as a key, nothing for "no entry" and "no service"; a failure to get an
// answer, or an entry that is no key, throws.
std::optional<QByteArray> keyFromKeyring(const SecretServiceEntry::ReadResult& result) {
    switch (result.status) {
    case ReadStatus::Found:
        if (result.value.size() != MasterKeyStore::keySize) {
            // A damaged entry is never replaced: the data sealed under it would be lost for good.
            throw keyError(QStringLiteral("keyring entry is damaged"));
        }
        return result.value;
    case ReadStatus::NotFound:
    case ReadStatus::NoService:
        return std::nullopt;
    case ReadStatus::Failed:
        break;
    }
    throw keyError(QStringLiteral("keyring did not answer"));
}

} // namespace

MasterKeyStore::MasterKeyStore(Options options)
    : m_options(std::move(options))
    , m_keyFilePath(m_options.keyFilePath.isEmpty() ? defaultKeyFilePath() : m_options.keyFilePath) {
}

QString MasterKeyStore::defaultKeyFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Solvanta/master.key");
}

QCoro::Task<QByteArray> MasterKeyStore::key() {
    if (m_cached.size() != keySize) {
        QByteArray found = co_await lookUp();
        if (found.size() != keySize) {
            throw keyError(QStringLiteral("key has the wrong length"));
        }
        // Another call may have finished first while this one waited; keep the first key.
        if (m_cached.size() != keySize) {
            m_cached = found;
        }
        OPENSSL_cleanse(found.data(), static_cast<size_t>(found.size()));
    }
    // A copy: QCoro moves from whatever lvalue it is given to return, and the key must stay cached.
    co_return QByteArray(m_cached);
}

QCoro::Task<QByteArray> MasterKeyStore::lookUp() {
    const SecretServiceEntry keyring(serviceName, entryName, m_options.secretServiceTimeoutMs);
    bool keyringAnswered = false;
    if (m_options.useSecretService) {
        const SecretServiceEntry::ReadResult read = co_await keyring.read();
        if (std::optional<QByteArray> key = keyFromKeyring(read)) {
            co_return std::move(*key);
        }
        keyringAnswered = read.status == ReadStatus::NotFound;
    }
    // A key file from a run without keyring stays the key, also once a keyring appears.
    const KeyFile file(m_keyFilePath, keySize);
    if (std::optional<QByteArray> key = file.read()) {
        co_return std::move(*key);
    }
    co_return co_await makeFirstKey(keyringAnswered);
}

QCoro::Task<QByteArray> MasterKeyStore::makeFirstKey(bool keyringAnswered) {
    // One process at a time: a second first run waits here and then finds the first one's key.
    const QDeadlineTimer deadline(m_options.creationLockTimeoutMs);
    std::optional<KeyCreationLock> lock = KeyCreationLock::tryAcquire(m_keyFilePath);
    while (!lock) {
        if (deadline.hasExpired()) {
            throw keyError(QStringLiteral("another start is making the key"));
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        lock = KeyCreationLock::tryAcquire(m_keyFilePath);
    }
    const SecretServiceEntry keyring(serviceName, entryName, m_options.secretServiceTimeoutMs);
    if (keyringAnswered) {
        const SecretServiceEntry::ReadResult read = co_await keyring.read();
        if (std::optional<QByteArray> key = keyFromKeyring(read)) {
            co_return std::move(*key);
        }
    }
    const KeyFile file(m_keyFilePath, keySize);
    if (std::optional<QByteArray> key = file.read()) {
        co_return std::move(*key);
    }

    QByteArray fresh(keySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), keySize) != 1) {
        throw keyError(QStringLiteral("no random bytes"));
    }
    QByteArray key;
    // The keyring showed neither an open nor a locked entry, so storing can replace nothing. When it
    // does not store in time (a new keyring's password prompt is still open, no default collection),
    // the key file takes the same key; should the keyring store it later, both hold one key.
    if (keyringAnswered) {
        const bool stored = co_await keyring.write(fresh);
        if (stored) {
            key = fresh;
        }
    }
    if (key.isEmpty()) {
        key = file.create(fresh);
    }
    OPENSSL_cleanse(fresh.data(), static_cast<size_t>(fresh.size()));
    co_return key;
}

} // namespace solvanta::platform
