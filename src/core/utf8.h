#pragma once

#include <QByteArray>
#include <QString>

namespace solvanta::utf8 {

// Decodes UTF-8; malformed input throws AppError (format) "Invalid UTF-8".
QString decodeStrict(const QByteArray& bytes);
// Decodes UTF-8 replacing every malformed sequence by U+FFFD.
QString decodeLenient(const QByteArray& bytes);

} // namespace solvanta::utf8
