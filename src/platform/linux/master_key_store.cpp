#include "platform/linux/master_key_store.h"

#include "core/app_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <qcoro/qcorotimer.h>
#include <qt6keychain/keychain.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace solvanta::platform {

namespace {

const QString serviceName = QStringLiteral("Solvanta");
const QString entryName = QStringLiteral("data-protection-master-key");

AppError keyError(const QString& why) {
    return AppError::fileSystem(QStringLiteral("Data protection key unavailable: ") + why);
}

// Waits for a keychain job with our own deadline. On time-out the job is left alone (it deletes
// itself when it finally finishes): the Secret Service library may still point at it.
QCoro::Task<bool> finishedInTime(QKeychain::Job* job, int timeoutMs) {
    auto done = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job*) { *done = true; });
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    job->setAutoDelete(true);
    QPointer<QKeychain::Job> guard(job);
    job->start();
    deadline.start(timeoutMs);
    while (!*done && deadline.isActive()) {
        // Poll in short steps: awaiting the job's own signal would never resume if it never came.
        // (QCoro's signal awaiter on QTimer::timeout would bind its private tag to a null reference.)
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return *done;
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

QCoro::Task<MasterKeyStore::SecretServiceResult> MasterKeyStore::readFromSecretService(QByteArray& key) {
    auto* job = new QKeychain::ReadPasswordJob(serviceName);
    job->setKey(entryName);
    job->setInsecureFallback(false);
    // Results are copied out inside the finished handler, before the job deletes itself.
    auto result =
        std::make_shared<std::pair<QKeychain::Error, QByteArray>>(QKeychain::OtherError, QByteArray());
    QObject::connect(job, &QKeychain::Job::finished, job, [result](QKeychain::Job* finished) {
        result->first = finished->error();
        result->second = static_cast<QKeychain::ReadPasswordJob*>(finished)->binaryData();
    });
    if (!co_await finishedInTime(job, m_options.secretServiceTimeoutMs)) {
        co_return SecretServiceResult::Unavailable;
    }
    if (result->first == QKeychain::NoError && result->second.size() == keySize) {
        key = result->second;
        OPENSSL_cleanse(result->second.data(), static_cast<size_t>(result->second.size()));
        co_return SecretServiceResult::Found;
    }
    co_return result->first == QKeychain::EntryNotFound ? SecretServiceResult::NotFound
                                                        : SecretServiceResult::Unavailable;
}

QCoro::Task<bool> MasterKeyStore::writeToSecretService(const QByteArray& key) {
    auto* job = new QKeychain::WritePasswordJob(serviceName);
    job->setKey(entryName);
    job->setInsecureFallback(false);
    job->setBinaryData(key);
    auto error = std::make_shared<QKeychain::Error>(QKeychain::OtherError);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [error](QKeychain::Job* finished) { *error = finished->error(); });
    if (!co_await finishedInTime(job, m_options.secretServiceTimeoutMs)) {
        co_return false;
    }
    co_return *error == QKeychain::NoError;
}

QByteArray MasterKeyStore::readKeyFile() const {
    QFile file(m_keyFilePath);
    if (!file.exists()) {
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw keyError(QStringLiteral("key file cannot be read"));
    }
    QByteArray key = file.read(keySize + 1);
    if (key.size() != keySize) {
        // A damaged key file is never replaced: the data sealed under it would be lost for good.
        throw keyError(QStringLiteral("key file is damaged"));
    }
    return key;
}

QByteArray MasterKeyStore::createKeyFile(const QByteArray& key) const {
    const QString folder = QFileInfo(m_keyFilePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw keyError(QStringLiteral("config folder cannot be created"));
    }
    const QByteArray nativePath = QFile::encodeName(m_keyFilePath);
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) {
            // Another process made it first; use that one.
            return readKeyFile();
        }
        throw keyError(QStringLiteral("key file cannot be created"));
    }
    const ssize_t written = ::write(fd, key.constData(), static_cast<size_t>(key.size()));
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (written != key.size() || !synced) {
        ::unlink(nativePath.constData());
        throw keyError(QStringLiteral("key file cannot be written"));
    }
    return key;
}

QCoro::Task<QByteArray> MasterKeyStore::key() {
    if (!m_cached.isEmpty()) {
        co_return m_cached;
    }
    QByteArray key;
    SecretServiceResult secretService = SecretServiceResult::Unavailable;
    if (m_options.useSecretService) {
        secretService = co_await readFromSecretService(key);
    }
    if (secretService != SecretServiceResult::Found) {
        key = readKeyFile();
    }
    if (key.isEmpty()) {
        QByteArray fresh(keySize, Qt::Uninitialized);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), keySize) != 1) {
            throw keyError(QStringLiteral("no random bytes"));
        }
        if (secretService == SecretServiceResult::NotFound && co_await writeToSecretService(fresh)) {
            key = fresh;
        } else {
            key = createKeyFile(fresh);
        }
        OPENSSL_cleanse(fresh.data(), static_cast<size_t>(fresh.size()));
    }
    // Another call may have finished first while this one waited; keep the first key.
    if (m_cached.isEmpty()) {
        m_cached = key;
    }
    co_return m_cached;
}

} // namespace solvanta::platform
