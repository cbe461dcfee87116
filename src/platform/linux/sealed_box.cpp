/*
 * Encrypts and decrypts byte arrays with AES-256-GCM through OpenSSL's EVP calls. Sealing builds
 * magic, nonce, ciphertext and tag in one buffer, and opening reads them back at the same offsets,
 * so a change of layout has to be made on both sides. Sealing throws on failure, while opening
 * answers every failure with nothing. Neither side checks the key's length: EVP reads 32 bytes
 * from it, so the caller must supply that many.
 */
#include "platform/linux/sealed_box.h"

#include "core/app_error.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace solvanta::platform {

namespace {

// Changing this or the additional data makes every box sealed before unreadable.
const QByteArray magic = QByteArrayLiteral("SVS1");
const QByteArray additionalData = QByteArrayLiteral("Solvanta");
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}
unsigned char* bytes(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}

} // namespace

QByteArray SealedBox::seal(const QByteArray& key, const QByteArray& plain) {
    QByteArray nonce(nonceSize, Qt::Uninitialized);
    // GCM must not see a nonce twice under one key, hence a new one for each box.
    if (RAND_bytes(bytes(nonce), nonceSize) != 1) {
        throw AppError::format(QStringLiteral("No random bytes"));
    }
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray out = magic + nonce;
    const qsizetype header = out.size();
    // For 5 bytes of plain text the header is 4 + 12 = 16, the whole box 37, and the tag starts at
    // 21.
    out.resize(header + plain.size() + tagSize);
    int length = 0;
    int total = 0;
    // A null output buffer marks the input as additional data, which has to go in before any plain
    // text.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytes(additionalData), additionalData.size()) != 1) {
        throw AppError::format(QStringLiteral("Sealing failed"));
    }
    // EVP lengths are int: feed large inputs in pieces.
    constexpr qsizetype chunk = 1 << 30;
    for (qsizetype offset = 0; offset < plain.size(); offset += chunk) {
        const int piece = static_cast<int>(std::min(chunk, plain.size() - offset));
        if (EVP_EncryptUpdate(ctx.get(), bytes(out) + header + total, &length, bytes(plain) + offset,
                              piece) != 1) {
            throw AppError::format(QStringLiteral("Sealing failed"));
        }
        total += length;
    }
    // GCM pads nothing, so the final call adds no bytes, but the tag can be fetched only after it.
    if (EVP_EncryptFinal_ex(ctx.get(), bytes(out) + header + total, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, bytes(out) + header + plain.size()) !=
            1) {
        throw AppError::format(QStringLiteral("Sealing failed"));
    }
    return out;
}

std::optional<QByteArray> SealedBox::open(const QByteArray& key, const QByteArray& sealed) {
    const qsizetype header = magic.size() + nonceSize;
    // The smallest box, for empty plain text, has 16 + 16 = 32 bytes; anything shorter would make
    // cipherSize negative.
    if (sealed.size() < header + tagSize || !sealed.startsWith(magic)) {
        return std::nullopt;
    }
    const qsizetype cipherSize = sealed.size() - header - tagSize;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipherSize, Qt::Uninitialized);
    QByteArray tag = sealed.right(tagSize);
    int length = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(sealed) + magic.size()) !=
            1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytes(additionalData), additionalData.size()) != 1) {
        return std::nullopt;
    }
    constexpr qsizetype chunk = 1 << 30;
    qsizetype total = 0;
    for (qsizetype offset = 0; offset < cipherSize; offset += chunk) {
        const int piece = static_cast<int>(std::min(chunk, cipherSize - offset));
        if (EVP_DecryptUpdate(ctx.get(), bytes(plain) + total, &length, bytes(sealed) + header + offset,
                              piece) != 1) {
            return std::nullopt;
        }
        total += length;
    }
    // The final call compares the tag, so it must be set first, and the decrypted bytes may leave
    // this method only once that call succeeds.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + total, &length) != 1) {
        return std::nullopt;
    }
    return plain;
}

} // namespace solvanta::platform
