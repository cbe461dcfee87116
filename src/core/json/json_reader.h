#pragma once

#include "core/json/json_value.h"

#include <QByteArray>
#include <QString>
#include <string_view>

namespace solvanta::json {

// Parses UTF-8 JSON text into a Value. Invalid JSON or invalid UTF-8 throws AppError (format) with
// a message naming the problem. Uses one reused parser per thread.
Value parse(std::string_view utf8);
inline Value parse(const QByteArray& utf8) {
    return parse(std::string_view(utf8.constData(), utf8.size()));
}
Value parse(const QString& text);

// The same for answers of servers, read as a JavaScript client reads them: a number or a string
// escape that simdjson cannot hold does not fail the document (see json_tolerant_parse.h).
Value parseTolerant(std::string_view utf8);
inline Value parseTolerant(const QByteArray& utf8) {
    return parseTolerant(std::string_view(utf8.constData(), utf8.size()));
}
Value parseTolerant(const QString& text);

} // namespace solvanta::json
