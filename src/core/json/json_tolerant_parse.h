#pragma once

#include <QByteArray>

#include <optional>
#include <string_view>

// GCC 12 reports a dangling pointer inside simdjson's own inline iterators at -O2; it is a false
// positive of that compiler version in a system header's code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
#include <simdjson.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Server answers are read the way a JavaScript client reads them: JSON.parse accepts a number of
// any size and a lone surrogate escape, simdjson refuses the whole document for one of them. One
// such value in a field nobody reads must not cost the whole list, so the values simdjson cannot
// hold are replaced by the nearest sound equivalent and the rest is read unchanged:
//
// | written                                   | JavaScript reads       | read here as                     |
// |-------------------------------------------|------------------------|----------------------------------|
// | a number beyond the double range (1e400)  | Infinity               | null (the field is absent)       |
// | an integer beyond 64 bits (-2^63-1, 2^64) | the nearest double     | a string of its digits as written|
// | a lone surrogate escape (\ud800, \udc00)  | a lone surrogate       | U+FFFD                           |
//
// Infinity names no id, name or year, so the field counts as missing and its fallback applies. An
// integer keeps its exact digits: for ids (stream, series, category, episode) the rounded double
// would name another item, and wherever a number is read, a digit text too long for the field
// gives none as the number would. A lone surrogate cannot be written as UTF-8; the replacement
// character keeps the rest of the text. Numbers such as 1e30 that a double holds are not touched.
namespace solvanta::json {

// The text with every value of the table replaced; none when it holds none. Malformed JSON is left
// as it is (the parser reports it); the scan is linear and never reads past the end.
std::optional<QByteArray> withUnreadableValuesReplaced(std::string_view json);

// Parses `json` with `parser`. When simdjson refuses a number or a string of it, the text with the
// values of the table replaced is parsed instead; it is kept in `replaced`, which must outlive the
// use of `root`. Any other error, or an error that remains, is returned as it is.
simdjson::error_code parseTolerant(simdjson::dom::parser& parser, std::string_view json, bool copyNeeded,
                                   QByteArray& replaced, simdjson::dom::element& root);

} // namespace solvanta::json
