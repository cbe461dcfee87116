#include "core/json/json_tolerant_parse.h"

#include <charconv>
#include <cstdint>

namespace solvanta::json {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The code unit of a "\uXXXX" escape at `at`, or -1 when there is none.
int escapedUnitAt(std::string_view s, size_t at) {
    if (at + 6 > s.size() || s[at] != '\\' || s[at + 1] != 'u') {
        return -1;
    }
    int unit = 0;
    for (size_t k = at + 2; k < at + 6; ++k) {
        const int h = hexValue(s[k]);
        if (h < 0) {
            return -1;
        }
        unit = unit * 16 + h;
    }
    return unit;
}

// Collects the replaced text lazily: nothing is copied until the first replacement.
class Output {
public:
    explicit Output(std::string_view source)
        : m_source(source) {}

    void replace(size_t from, size_t to, std::string_view with) {
        if (!m_text) {
            m_text.emplace();
            m_text->reserve(qsizetype(m_source.size() + m_source.size() / 16 + 16));
        }
        m_text->append(m_source.data() + m_copied, qsizetype(from - m_copied));
        m_text->append(with.data(), qsizetype(with.size()));
        m_copied = to;
    }
    void replaceQuoted(size_t from, size_t to) {
        replace(from, from, "\"");
        replace(to, to, "\"");
    }

    std::optional<QByteArray> finish() {
        if (m_text) {
            m_text->append(m_source.data() + m_copied, qsizetype(m_source.size() - m_copied));
        }
        return std::move(m_text);
    }

private:
    std::string_view m_source;
    size_t m_copied = 0;
    std::optional<QByteArray> m_text;
};

// Past the string that opens at `at` (its quote); lone surrogate escapes inside become U+FFFD.
size_t scanString(std::string_view s, size_t at, Output& out) {
    size_t i = at + 1;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            return i + 1;
        }
        if (c != '\\') {
            ++i;
            continue;
        }
        const int unit = escapedUnitAt(s, i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            i += unit < 0 ? 2 : 6; // any other escape; a malformed one is the parser's to report
            continue;
        }
        if (unit <= 0xDBFF) {
            const int next = escapedUnitAt(s, i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                i += 12; // a proper pair
                continue;
            }
        }
        out.replace(i, i + 6, "\\ufffd");
        i += 6;
    }
    return i;
}

// The exponent of a decimal number's leading digit, saturated: positive for large, negative for
// small magnitudes. Only its sign matters, for numbers a double cannot hold.
long long magnitude(std::string_view integer, std::string_view fraction, std::string_view exponent) {
    long long e = 0;
    bool negative = false;
    size_t k = 0;
    if (k < exponent.size() && (exponent[k] == '+' || exponent[k] == '-')) {
        negative = exponent[k] == '-';
        ++k;
    }
    for (; k < exponent.size(); ++k) {
        e = std::min<long long>(e * 10 + (exponent[k] - '0'), 1'000'000'000LL);
    }
    if (negative) {
        e = -e;
    }
    const size_t leading = integer.find_first_not_of('0');
    if (leading != std::string_view::npos) {
        return e + static_cast<long long>(integer.size() - leading);
    }
    const size_t firstFraction = fraction.find_first_not_of('0');
    return firstFraction == std::string_view::npos ? 0 : e - static_cast<long long>(firstFraction);
}

bool isNumberChar(char c) {
    return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Whether `token` is a number of the JSON grammar; its parts go to `integer`, `fraction`, `exponent`.
bool splitNumber(std::string_view token, std::string_view& integer, std::string_view& fraction,
                 std::string_view& exponent) {
    size_t i = token[0] == '-' ? 1 : 0;
    const size_t integerStart = i;
    if (i < token.size() && token[i] == '0') {
        ++i;
    } else {
        while (i < token.size() && isDigit(token[i])) {
            ++i;
        }
    }
    if (i == integerStart) {
        return false;
    }
    integer = token.substr(integerStart, i - integerStart);
    if (i < token.size() && token[i] == '.') {
        const size_t start = ++i;
        while (i < token.size() && isDigit(token[i])) {
            ++i;
        }
        if (i == start) {
            return false;
        }
        fraction = token.substr(start, i - start);
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        const size_t start = ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
            ++i;
        }
        const size_t digits = i;
        while (i < token.size() && isDigit(token[i])) {
            ++i;
        }
        if (i == digits) {
            return false;
        }
        exponent = token.substr(start, i - start);
    }
    return i == token.size();
}

// Past the number that starts at `at`; a well-formed number that no double or 64-bit integer holds
// is replaced. A malformed one ("01", "1.", "1e") is left for the parser to report.
size_t scanNumber(std::string_view s, size_t at, Output& out) {
    size_t end = at;
    while (end < s.size() && isNumberChar(s[end])) {
        ++end;
    }
    const std::string_view token = s.substr(at, end - at);
    std::string_view integer;
    std::string_view fraction;
    std::string_view exponent;
    if (!splitNumber(token, integer, fraction, exponent)) {
        return end;
    }
    const char* const first = token.data();
    const char* const last = token.data() + token.size();
    if (fraction.empty() && exponent.empty()) {
        std::int64_t signedValue = 0;
        std::uint64_t unsignedValue = 0;
        const bool fits = token[0] == '-' ? std::from_chars(first, last, signedValue).ec == std::errc()
                                          : std::from_chars(first, last, unsignedValue).ec == std::errc();
        if (!fits) {
            out.replaceQuoted(at, end);
        }
        return end;
    }
    double value = 0;
    if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range &&
        magnitude(integer, fraction, exponent) > 0) {
        out.replace(at, end, "null"); // too large; a too small number reads as 0, as simdjson reads it
    }
    return end;
}

bool isRepairable(simdjson::error_code error) {
    return error == simdjson::NUMBER_ERROR || error == simdjson::NUMBER_OUT_OF_RANGE ||
           error == simdjson::STRING_ERROR;
}

} // namespace

std::optional<QByteArray> withUnreadableValuesReplaced(std::string_view json) {
    Output out(json);
    size_t i = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"') {
            i = scanString(json, i, out);
        } else if (c == '-' || isDigit(c)) {
            i = scanNumber(json, i, out);
        } else {
            ++i;
        }
    }
    return out.finish();
}

simdjson::error_code parseTolerant(simdjson::dom::parser& parser, std::string_view json, bool copyNeeded,
                                   QByteArray& replaced, simdjson::dom::element& root) {
    const simdjson::error_code error = parser.parse(json.data(), json.size(), copyNeeded).get(root);
    if (!isRepairable(error)) {
        return error;
    }
    std::optional<QByteArray> repaired = withUnreadableValuesReplaced(json);
    if (!repaired) {
        return error;
    }
    replaced = std::move(*repaired);
    return parser.parse(replaced.constData(), size_t(replaced.size()), true).get(root);
}

} // namespace solvanta::json
