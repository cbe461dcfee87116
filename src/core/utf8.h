#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace solvanta::utf8 {

// Decodes UTF-8; malformed input throws AppError (format) "Invalid UTF-8".
QString decodeStrict(const QByteArray& bytes);
// Decodes UTF-8 replacing every malformed sequence by U+FFFD.
QString decodeLenient(const QByteArray& bytes);
// Whether `bytes` are well-formed UTF-8 (what decodeStrict accepts), checked without decoding them.
bool isValid(QByteArrayView bytes) noexcept;
// Throws AppError (format) "Invalid UTF-8" exactly when decodeStrict would, without decoding.
void checkStrict(const QByteArray& bytes);

} // namespace solvanta::utf8
