#pragma once

#include <QByteArray>
#include <optional>

namespace solvanta::platform {

// AES-256-GCM sealing of arbitrary bytes under a 32-byte key. The sealed form describes itself:
// "SVS1", a 12-byte random nonce, the ciphertext and the 16-byte tag; "Solvanta" is bound in as
// additional data.
class SealedBox {
public:
    static QByteArray seal(const QByteArray& key, const QByteArray& plain);
    // Nothing when the bytes are not a sealed box, were sealed under another key, or are damaged.
    static std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed);
};

} // namespace solvanta::platform
