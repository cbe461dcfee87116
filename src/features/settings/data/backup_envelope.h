#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace solvanta {

// The encrypted file form of a portable backup: one compact JSON object with the members "format",
// "iterations", "salt", "nonce", "ciphertext" and "tag" in that order, binary values in padded
// standard Base64. The key is PBKDF2-HMAC-SHA-256 of the password's UTF-8 bytes; the cipher is
// AES-256-GCM with the format name as additional authenticated data. Everything here is blocking
// (the key derivation takes a noticeable fraction of a second): call it on a background worker.
class BackupEnvelope {
public:
    static const QString formatName; // "Solvanta-Backup-v1"
    static constexpr int iterations = 600000;
    static constexpr int saltBytes = 16;
    static constexpr int nonceBytes = 12;
    static constexpr int tagBytes = 16;
    static constexpr int keyBytes = 32;
    static constexpr qsizetype maxPlaintextBytes = 8388608;
    // Longest backup text accepted for restore, in UTF-16 code units.
    static constexpr qsizetype maxTextLength = 16777216;
    static constexpr qsizetype minPasswordCodePoints = 12;

    // Encrypts the plaintext under the password with a fresh salt and nonce and returns the file's
    // UTF-8 text. Fails with "Backup too large" above the plaintext limit. The password bytes are
    // wiped when it returns.
    static QByteArray seal(const QByteArray& plaintext, QByteArray passwordUtf8);

    // Checks the file text and decrypts it. Fails with "Unsupported backup" for another format or
    // iteration count, "Invalid backup" for wrong field sizes, a format error for a member that is
    // not Base64 text, and "Wrong password or damaged backup" when the authentication tag does not
    // match. The password bytes are wiped when it returns.
    static QByteArray open(const QByteArray& fileText, QByteArray passwordUtf8);

    // Unicode code points of a text: a surrogate pair counts once, anything else per code unit.
    static qsizetype codePointCount(QStringView text);

    // Overwrites the bytes in place (the array is detached first, so other copies keep theirs).
    static void wipe(QByteArray& bytes);
};

} // namespace solvanta
