#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace solvanta::platform {

// The per-user 256-bit key that seals the data files on Linux. It lives in the desktop Secret
// Service when one runs, otherwise in a key file only the user can read. Found in either place it
// is reused. A new key is made only when the keyring answered that it holds no entry, or when there
// is no Secret Service at all; a keyring that does not answer in time, refuses, or is locked fails
// the lookup, and the next call asks again (so a retry after unlocking finds the key).
class MasterKeyStore {
public:
    struct Options {
        bool useSecretService = true;
        // Each Secret Service call gets this long; a service that holds the bus name but never
        // answers would otherwise stall every seal for close to a minute.
        int secretServiceTimeoutMs = 3000;
        // How long a first run waits while another process is making the key.
        int creationLockTimeoutMs = 10000;
        // Empty: "Solvanta/master.key" in the user's config folder ($XDG_CONFIG_HOME, ~/.config).
        QString keyFilePath;
    };

    static constexpr int keySize = 32;

    explicit MasterKeyStore(Options options);

    // The key, from memory after the first success; always keySize bytes. Throws AppError when no
    // key can be had now: a keyring that failed to answer, a damaged keyring entry or key file
    // (never replaced), a key file of another user.
    QCoro::Task<QByteArray> key();

    QString keyFilePath() const { return m_keyFilePath; }
    static QString defaultKeyFilePath();

private:
    QCoro::Task<QByteArray> lookUp();
    QCoro::Task<QByteArray> makeFirstKey(bool keyringAnswered);

    Options m_options;
    QString m_keyFilePath;
    QByteArray m_cached;
};

} // namespace solvanta::platform
