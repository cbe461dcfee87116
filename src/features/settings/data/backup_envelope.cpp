/*
 * Turns plaintext bytes into a password-protected JSON text and back, using OpenSSL. Both
 * directions take the same path: deriveKey makes the key from password and salt, the cipher
 * context is set up with key and nonce, the format name goes in as associated data, then the
 * content follows and the tag closes the run. seal stores its random salt and nonce beside the
 * ciphertext because open needs the same two values. Guards wipe the password and the key on
 * return and on throw. A failing OpenSSL step ends in cryptoFailure, except the last decryption
 * step, whose failure is reported as a format error.
 */
#include "features/settings/data/backup_envelope.h"

#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <array>
#include <memory>

namespace solvanta {

const QString BackupEnvelope::formatName = QStringLiteral("Solvanta-Backup-v1");

namespace {

using Key = std::array<unsigned char, BackupEnvelope::keyBytes>;

// Wipes a key when it goes out of scope, also when an error leaves the scope.
class KeyGuard {
public:
    // The guard keeps a reference, so it must be declared after the key it wipes; locals are
    // destroyed in reverse order, and the key is then still alive.
    explicit KeyGuard(Key& key)
        : m_key(key) {}
    ~KeyGuard() { OPENSSL_cleanse(m_key.data(), m_key.size()); }
    KeyGuard(const KeyGuard&) = delete;
    KeyGuard& operator=(const KeyGuard&) = delete;

private:
    Key& m_key;
};

// Does for the password bytes what KeyGuard does for the key. seal and open create it as their
// first statement, so that even a refusal before any cryptography wipes the parameter.
class PasswordGuard {
public:
    explicit PasswordGuard(QByteArray& password)
        : m_password(password) {}
    ~PasswordGuard() { BackupEnvelope::wipe(m_password); }
    PasswordGuard(const PasswordGuard&) = delete;
    PasswordGuard& operator=(const PasswordGuard&) = delete;

private:
    QByteArray& m_password;
};

// The three deleters below tie OpenSSL objects to unique_ptr, so the throwing error paths release
// them without cleanup code of their own.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
struct KdfFree {
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
};
struct KdfContextFree {
    void operator()(EVP_KDF_CTX* context) const { EVP_KDF_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Reports a failed OpenSSL step as Kind::Other, which keeps it apart from the format errors used
// for unacceptable input. The step name is put into the message as Latin-1.
[[noreturn]] void cryptoFailure(const char* step) {
    throw AppError(AppError::Kind::Other,
                   QStringLiteral("Cryptographic operation failed: %1").arg(QLatin1String(step)));
}

QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    // The buffer starts uninitialized and may be used only if RAND_bytes reports 1; any other
    // result throws before the bytes can serve as salt or nonce.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) {
        cryptoFailure("random generator");
    }
    return bytes;
}

const unsigned char* bytePointer(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// PBKDF2-HMAC-SHA-256 (RFC 8018) with the fixed iteration count and a 256-bit output.
void deriveKey(const QByteArray& password, const QByteArray& salt, Key& key) {
    std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_PBKDF2, nullptr));
    if (!kdf) {
        cryptoFailure("key derivation unavailable");
    }
    std::unique_ptr<EVP_KDF_CTX, KdfContextFree> context(EVP_KDF_CTX_new(kdf.get()));
    if (!context) {
        cryptoFailure("key derivation context");
    }
    // A zero-length octet string still needs a valid pointer.
    static char emptyPassword = 0;
    // The parameter constructors take non-const pointers, hence the const_cast here and for the
    // salt; the derivation only reads these inputs.
    char* passwordData = password.isEmpty() ? &emptyPassword : const_cast<char*>(password.constData());
    // OSSL_PARAM stores addresses, not values, so the iteration count and the digest name are
    // locals that live until EVP_KDF_derive has returned.
    unsigned int iterationCount = BackupEnvelope::iterations;
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, passwordData,
                                          static_cast<size_t>(password.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(salt.constData()),
                                          static_cast<size_t>(salt.size())),
        OSSL_PARAM_construct_uint(OSSL_KDF_PARAM_ITER, &iterationCount),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    // The output length is taken from the key array, so keyBytes decides how much is derived: 32
    // bytes, as AES-256 requires.
    if (EVP_KDF_derive(context.get(), key.data(), key.size(), params) != 1) {
        cryptoFailure("key derivation");
    }
}

CipherContext newCipherContext() {
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) {
        cryptoFailure("cipher context");
    }
    return context;
}

// Must run after the cipher setup and before any content. The null output pointer tells OpenSSL
// that the bytes are authenticated but not encrypted. Both directions must feed identical bytes,
// or the tag will not match on opening.
void addAssociatedData(EVP_CIPHER_CTX* context, bool encrypting) {
    const QByteArray aad = BackupEnvelope::formatName.toUtf8();
    int written = 0;
    const int ok = encrypting
                       ? EVP_EncryptUpdate(context, nullptr, &written, bytePointer(aad), int(aad.size()))
                       : EVP_DecryptUpdate(context, nullptr, &written, bytePointer(aad), int(aad.size()));
    if (ok != 1) {
        cryptoFailure("associated data");
    }
}

// Strict RFC 4648 Base64 with the standard alphabet and "=" padding; anything else is refused.
QByteArray decodeBase64Member(const json::Value& object, const char* name) {
    const json::Value& member = object[name];
    const QString* text = member.stringPtr();
    if (!text) {
        throw AppError::format(QStringLiteral("Backup member \"%1\" is not text").arg(QLatin1String(name)));
    }
    const auto notBase64 = [name] {
        return AppError::format(
            QStringLiteral("Backup member \"%1\" is not Base64").arg(QLatin1String(name)));
    };
    const qsizetype length = text->size();
    // Padded Base64 comes in groups of four characters, so a length such as 5 is refused at once.
    // Length 0 passes and decodes to no bytes, which is how an empty ciphertext is stored.
    if (length % 4 != 0) {
        throw notBase64();
    }
    qsizetype padding = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text->at(i).unicode();
        const bool alphabet = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                              (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
        // Once a "=" has been seen, only further "=" may follow: "QQ==" passes with padding 2,
        // while "QQ=Q" fails at its last character and "Q===" fails below with padding 3.
        if (c == u'=') {
            ++padding;
        } else if (!alphabet || padding > 0) {
            throw notBase64();
        }
    }
    if (padding > 2) {
        throw notBase64();
    }
    // Every character is known to be ASCII here, so toLatin1 loses nothing.
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw notBase64();
    }
    return std::move(decoded.decoded);
}

bool isExpectedIterationCount(const json::Value& value) {
    if (value.isInt()) {
        // The count must match exactly: 600000.5 and the text "600000" are both refused.
        return value.toInt() == BackupEnvelope::iterations;
    }
    // JSON does not tell 600000 from 600000.0; a writer that only knows doubles is still this format.
    return value.isDouble() && value.toDouble() == double(BackupEnvelope::iterations);
}

} // namespace

QByteArray BackupEnvelope::seal(const QByteArray& plaintext, QByteArray passwordUtf8) {
    PasswordGuard passwordGuard(passwordUtf8);
    // This limit also keeps the narrowing to int in the EVP_EncryptUpdate call in range, since
    // 8388608 fits easily.
    if (plaintext.size() > maxPlaintextBytes) {
        throw AppError::format(QStringLiteral("Backup too large"));
    }
    // Both values are drawn anew for each call. GCM must not encrypt two messages with the same
    // key and nonce, and a new salt gives a new key even when the password is reused.
    const QByteArray salt = randomBytes(saltBytes);
    const QByteArray nonce = randomBytes(nonceBytes);
    Key key{};
    KeyGuard keyGuard(key);
    deriveKey(passwordUtf8, salt, key);

    CipherContext context = newCipherContext();
    if (EVP_EncryptInit_ex2(context.get(), EVP_aes_256_gcm(), key.data(), bytePointer(nonce), nullptr) != 1) {
        cryptoFailure("cipher setup");
    }
    addAssociatedData(context.get(), true);
    // GCM is a stream mode: the ciphertext is exactly as long as the plaintext.
    QByteArray ciphertext(plaintext.size(), Qt::Uninitialized);
    int written = 0;
    if (!plaintext.isEmpty() &&
        EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(ciphertext.data()), &written,
                          bytePointer(plaintext), int(plaintext.size())) != 1) {
        cryptoFailure("encryption");
    }
    unsigned char tail[16];
    int tailLength = 0;
    // Final must run before the tag can be fetched. It adds no bytes in GCM, so written alone
    // should equal the plaintext size; the sum check turns any difference into an error.
    if (EVP_EncryptFinal_ex(context.get(), tail, &tailLength) != 1 ||
        written + tailLength != plaintext.size()) {
        cryptoFailure("encryption");
    }
    QByteArray tag(tagBytes, Qt::Uninitialized);
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagBytes, tag.data()) != 1) {
        cryptoFailure("authentication tag");
    }

    // The sizes grow only through Base64: 5 plaintext bytes give 5 ciphertext bytes and 8
    // characters, and the 16-byte tag gives 24.
    json::Writer writer;
    writer.beginObject();
    writer.key("format").value(formatName);
    writer.key("iterations").value(iterations);
    writer.key("salt").value(QString::fromLatin1(salt.toBase64()));
    writer.key("nonce").value(QString::fromLatin1(nonce.toBase64()));
    writer.key("ciphertext").value(QString::fromLatin1(ciphertext.toBase64()));
    writer.key("tag").value(QString::fromLatin1(tag.toBase64()));
    writer.endObject();
    return writer.take();
}

QByteArray BackupEnvelope::open(const QByteArray& fileText, QByteArray passwordUtf8) {
    PasswordGuard passwordGuard(passwordUtf8);
    const json::Value file = json::parse(fileText);
    // Both lookups stay null when the JSON is no object, so that case and a missing member end in
    // the same "Unsupported backup" error.
    const json::Value* format = file.isObject() ? file.find(u"format") : nullptr;
    const json::Value* iterationValue = file.isObject() ? file.find(u"iterations") : nullptr;
    if (!format || format->toString() != formatName || !format->isString() || !iterationValue ||
        !isExpectedIterationCount(*iterationValue)) {
        throw AppError::format(QStringLiteral("Unsupported backup"));
    }
    // The count in the file is only compared; deriveKey works with the constant, so a file cannot
    // choose how long the derivation takes.
    const QByteArray salt = decodeBase64Member(file, "salt");
    const QByteArray nonce = decodeBase64Member(file, "nonce");
    const QByteArray tag = decodeBase64Member(file, "tag");
    const QByteArray ciphertext = decodeBase64Member(file, "ciphertext");
    // Sizes are checked before the costly derivation. setup reads exactly nonceBytes from the
    // nonce and the tag call reads tagBytes, so shorter arrays would be read past their end.
    if (salt.size() != saltBytes || nonce.size() != nonceBytes || tag.size() != tagBytes ||
        ciphertext.size() > maxPlaintextBytes) {
        throw AppError::format(QStringLiteral("Invalid backup"));
    }

    Key key{};
    KeyGuard keyGuard(key);
    deriveKey(passwordUtf8, salt, key);

    CipherContext context = newCipherContext();
    if (EVP_DecryptInit_ex2(context.get(), EVP_aes_256_gcm(), key.data(), bytePointer(nonce), nullptr) != 1) {
        cryptoFailure("cipher setup");
    }
    addAssociatedData(context.get(), false);
    QByteArray plaintext(ciphertext.size(), Qt::Uninitialized);
    int written = 0;
    if (!ciphertext.isEmpty() &&
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plaintext.data()), &written,
                          bytePointer(ciphertext), int(ciphertext.size())) != 1) {
        cryptoFailure("decryption");
    }
    // The expected tag has to be set before Final, which compares it with the tag computed over
    // the associated data and the ciphertext. Until that succeeds, the decrypted bytes are
    // unverified.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagBytes,
                            const_cast<char*>(tag.constData())) != 1) {
        cryptoFailure("authentication tag");
    }
    unsigned char tail[16];
    int tailLength = 0;
    if (EVP_DecryptFinal_ex(context.get(), tail, &tailLength) != 1) {
        // Nothing of an unauthenticated plaintext leaves this function.
        wipe(plaintext);
        throw AppError::format(QStringLiteral("Wrong password or damaged backup"));
    }
    return plaintext;
}

qsizetype BackupEnvelope::codePointCount(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A valid pair is skipped as one: the three units of "a" plus one emoji count as 2. A high
        // surrogate at the end or without its partner counts as 1, and the bounds check stops the
        // look-ahead at the last unit.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        }
        ++count;
    }
    return count;
}

void BackupEnvelope::wipe(QByteArray& bytes) {
    if (!bytes.isEmpty()) {
        // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is not
        // read again.
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
    }
}

} // namespace solvanta
