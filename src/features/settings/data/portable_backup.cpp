#include "features/settings/data/portable_backup.h"

#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/atomic_file_writer.h"
#include "core/storage/protected_json_file.h"
#include "core/worker.h"
#include "features/settings/data/backup_envelope.h"

#include <openssl/rand.h>

#include <chrono>
#include <cstdint>

namespace solvanta {

namespace {

const QString journalFileName = QStringLiteral("pending_restore.json");

// The payload's text stays in memory no longer than needed: it holds the playlists' credentials.
class PlaintextGuard {
public:
    explicit PlaintextGuard(QByteArray& bytes)
        : m_bytes(bytes) {}
    ~PlaintextGuard() { BackupEnvelope::wipe(m_bytes); }
    PlaintextGuard(const PlaintextGuard&) = delete;
    PlaintextGuard& operator=(const PlaintextGuard&) = delete;

private:
    QByteArray& m_bytes;
};

} // namespace

QCoro::Task<QString> PortableBackup::encrypt(json::Value payload, QString password) {
    if (BackupEnvelope::codePointCount(password) < BackupEnvelope::minPasswordCodePoints) {
        throw AppError::format(QStringLiteral("Password too short"));
    }
    json::Value validated = validate(payload);
    // Lambdas are named before co_await: g++ 12 destroys the captures of a lambda written inside a
    // co_await expression twice.
    auto seal = [validated = std::move(validated), password = std::move(password)] {
        QByteArray plaintext = json::write(validated);
        PlaintextGuard plaintextGuard(plaintext);
        return BackupEnvelope::seal(plaintext, password.toUtf8());
    };
    const QByteArray fileText = co_await runOnWorker(std::move(seal));
    co_return QString::fromUtf8(fileText);
}

QCoro::Task<void> PortableBackup::exportTo(QString file, json::Value payload, QString password) {
    const QString text = co_await encrypt(std::move(payload), std::move(password));
    // The user chose the place: no folder is made on the way, a link there keeps leading to the
    // file it names, and the file, which holds every stored credential, is the user's alone.
    AtomicWriteOptions options;
    options.createFolders = false;
    options.ownerOnly = true;
    options.followLinks = true;
    co_await AtomicFileWriter::write(std::move(file), text, options);
}

QCoro::Task<json::Value> PortableBackup::decrypt(QString text, QString password) {
    if (text.size() > BackupEnvelope::maxTextLength) {
        throw AppError::format(QStringLiteral("Backup too large"));
    }
    auto open = [text = std::move(text), password = std::move(password)] {
        QByteArray plaintext = BackupEnvelope::open(text.toUtf8(), password.toUtf8());
        PlaintextGuard plaintextGuard(plaintext);
        // The reader refuses malformed UTF-8 itself, without a decoded copy of the credentials.
        return validate(json::parse(plaintext));
    };
    co_return co_await runOnWorker(std::move(open));
}

QCoro::Task<void> PortableBackup::stage(json::Value payload) {
    const json::Value validated = validate(payload);
    json::Value::Object journal = validated.object();
    journal.emplace_back(QStringLiteral("restoreId"), newRestoreId());
    const QString text = QString::fromUtf8(json::write(json::Value(std::move(journal))));
    co_await ProtectedJsonFile::write(AppDataDirectory::file(journalFileName), text);
}

QString PortableBackup::newRestoreId() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count();
    std::uint32_t random = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&random), sizeof random) != 1) {
        throw AppError(AppError::Kind::Other,
                       QStringLiteral("Cryptographic operation failed: random generator"));
    }
    return QStringLiteral("%1-%2").arg(micros).arg(random);
}

} // namespace solvanta
