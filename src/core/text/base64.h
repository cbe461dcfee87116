#pragma once

#include <QByteArray>

namespace solvanta::base64 {

// Decodes the standard Base64 text that follows the first `from` bytes of `data` and replaces the
// whole of `data` with the decoded bytes, without a second buffer: sealed catalogs run to tens of
// megabytes. Accepts exactly what Qt's QByteArray::fromBase64Encoding with
// AbortOnBase64DecodingErrors accepts (no white space, "=" only as the last one or two characters
// of a text whose length is a multiple of four), and is several times faster. Returns false and
// leaves `data` unspecified on anything else.
bool decodeStrictInPlace(QByteArray& data, qsizetype from = 0);

} // namespace solvanta::base64
