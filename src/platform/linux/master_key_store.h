#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace solvanta::platform {

// The per-user 256-bit key that seals the data files on Linux. It lives in the desktop Secret
// Service when one answers, otherwise in a key file only the user can read. Found in either place
// it is reused; otherwise it is made once and stored in the first place that takes it.
class MasterKeyStore {
public:
    struct Options {
        bool useSecretService = true;
        // Each Secret Service job gets this long; a service that holds the bus name but never
        // answers would otherwise stall every seal for close to a minute.
        int secretServiceTimeoutMs = 3000;
        // Empty: "Solvanta/master.key" in the user's config folder ($XDG_CONFIG_HOME, ~/.config).
        QString keyFilePath;
    };

    static constexpr int keySize = 32;

    explicit MasterKeyStore(Options options);

    // The key, from memory after the first success. Throws AppError when no key can be had,
    // for example an unreadable or damaged key file (which is never replaced).
    QCoro::Task<QByteArray> key();

    QString keyFilePath() const { return m_keyFilePath; }
    static QString defaultKeyFilePath();

private:
    enum class SecretServiceResult { Found, NotFound, Unavailable };
    QCoro::Task<SecretServiceResult> readFromSecretService(QByteArray& key);
    QCoro::Task<bool> writeToSecretService(const QByteArray& key);
    QByteArray readKeyFile() const;                        // empty when the file does not exist
    QByteArray createKeyFile(const QByteArray& key) const; // returns the key that is in the file now

    Options m_options;
    QString m_keyFilePath;
    QByteArray m_cached;
};

} // namespace solvanta::platform
