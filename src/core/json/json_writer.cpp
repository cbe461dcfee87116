/*
 * Builds JSON text in one byte array, either from single calls or by walking a whole Value. Keys
 * and values first pass through beforeValue, which places commas and line breaks from the stack of
 * open containers and the flag that key sets. Callers must keep the order themselves: each end
 * call matches an open begin call, and inside an object a key precedes each value.
 */
#include "core/json/json_writer.h"

#include <QChar>

#include <array>
#include <charconv>
#include <cmath>

namespace solvanta::json {

QByteArray formatDouble(double d) {
    // JSON has no notation for infinity or NaN, so these read back as null, not as a number.
    if (!std::isfinite(d)) {
        return QByteArrayLiteral("null");
    }
    char buffer[64];
    // Whole numbers get plain digits and ".0" so that they read back as reals, not integers: 3.0
    // gives "3.0". Below 1e21 there are at most 21 digits and a sign, which fit the buffer.
    if (d == std::floor(d) && std::fabs(d) < 1e21) {
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
        QByteArray text(buffer, end - buffer);
        return text + ".0";
    }
    // Gives the shortest text that reads back as the same double, such as "0.1" or "1e+21".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return QByteArray(buffer, end - buffer);
}

namespace {

// How each ASCII character goes into a JSON string: 0 as it is, 'u' as \u00XX, else the letter of
// its two-character escape.
constexpr std::array<char, 128> asciiEscapes = [] {
    // Marks all control characters first; the assignments after the loop then replace the mark for
    // those with a short escape, so the order matters.
    std::array<char, 128> table{};
    for (int c = 0; c < 0x20; ++c) {
        table[static_cast<size_t>(c)] = 'u';
    }
    table['"'] = '"';
    table['\\'] = '\\';
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    return table;
}();

char* putEscape(char* d, char16_t c) {
    static constexpr char hex[] = "0123456789abcdef";
    const char escape = asciiEscapes[c];
    *d++ = '\\';
    if (escape != 'u') {
        *d++ = escape;
        return d;
    }
    *d++ = 'u';
    *d++ = '0';
    *d++ = '0';
    *d++ = hex[c >> 4];
    *d++ = hex[c & 0xF];
    return d;
}

// Copies the characters that need no escape, as long as they last; returns where they end.
const char16_t* copyPlainAscii(const char16_t* p, const char16_t* end, char*& d) {
    // Works on a local cursor because a write through a char pointer could alias d itself; d is
    // updated once at the end.
    char* out = d;
    while (p < end && *p < 0x80 && asciiEscapes[*p] == 0) {
        *out++ = static_cast<char>(*p++);
    }
    d = out;
    return p;
}

} // namespace

// UTF-16 to UTF-8 as QString::toUtf8 does it, a lone surrogate written as "?", with the JSON
// escapes applied on the way; one pass, straight into the reserved output.
void appendQuoted(QByteArray& out, QStringView s) {
    const qsizetype start = out.size();
    // At most 6 bytes per code unit (a control character as \u00XX; a surrogate pair takes 4 for
    // its 2 units, any other unit at most 3), plus the quotes.
    out.resize(start + 6 * s.size() + 2);
    // Taken only after the resize, which may move the buffer; start is an offset and stays valid.
    char* const begin = out.data() + start;
    char* d = begin;
    *d++ = '"';
    const char16_t* p = s.utf16();
    const char16_t* const end = p + s.size();
    while (p < end) {
        p = copyPlainAscii(p, end, d);
        if (p == end) {
            break;
        }
        // The plain run stopped here, so this unit is either ASCII that needs an escape or not
        // ASCII at all.
        const char16_t c = *p++;
        if (c < 0x80) {
            d = putEscape(d, c);
        } else if (c < 0x800) {
            *d++ = static_cast<char>(0xC0 | (c >> 6));
            *d++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            *d++ = static_cast<char>(0xE0 | (c >> 12));
            *d++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *d++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            // Joins both halves and consumes the second: D83D DE00 becomes U+1F600, written as F0
            // 9F 98 80.
            const char32_t u = QChar::surrogateToUcs4(c, *p++);
            *d++ = static_cast<char>(0xF0 | (u >> 18));
            *d++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            *d++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *d++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            *d++ = '?';
        }
    }
    *d++ = '"';
    // Cuts the worst-case reservation back to the bytes really written.
    out.resize(start + (d - begin));
}

void Writer::newline() {
    if (m_indent <= 0) {
        return;
    }
    m_out.append('\n');
    // Indents by the current depth, so the end calls pop their level first to line the closing
    // bracket up with the line that opened it.
    m_out.append(static_cast<qsizetype>(m_stack.size()) * m_indent, ' ');
}

void Writer::beforeValue() {
    // The key has already placed the comma and line break for this member, so its value follows
    // directly.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_stack.empty()) {
        Level& level = m_stack.back();
        // The first item of a container gets no comma, but does get its own line when indenting.
        if (!level.empty) {
            m_out.append(',');
        }
        level.empty = false;
        newline();
    }
}

Writer& Writer::beginObject() {
    beforeValue();
    // The bracket is itself a value of the enclosing level, so beforeValue has to run before the
    // new level is pushed.
    m_out.append('{');
    m_stack.push_back({true, true});
    return *this;
}

Writer& Writer::endObject() {
    // Read before the pop discards it; an empty container stays "{}" even when indenting.
    const bool empty = m_stack.back().empty;
    m_stack.pop_back();
    if (!empty) {
        newline();
    }
    m_out.append('}');
    return *this;
}

Writer& Writer::beginArray() {
    beforeValue();
    m_out.append('[');
    m_stack.push_back({false, true});
    return *this;
}

Writer& Writer::endArray() {
    const bool empty = m_stack.back().empty;
    m_stack.pop_back();
    if (!empty) {
        newline();
    }
    m_out.append(']');
    return *this;
}

Writer& Writer::key(QStringView name) {
    beforeValue();
    appendQuoted(m_out, name);
    m_out.append(m_indent > 0 ? ": " : ":");
    m_afterKey = true;
    return *this;
}

Writer& Writer::null() {
    beforeValue();
    m_out.append("null");
    return *this;
}

Writer& Writer::value(bool b) {
    beforeValue();
    m_out.append(b ? "true" : "false");
    return *this;
}

Writer& Writer::value(qint64 i) {
    beforeValue();
    // The longest qint64, -9223372036854775808, takes 20 characters, so the conversion always
    // fits.
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, i);
    m_out.append(buffer, end - buffer);
    return *this;
}

Writer& Writer::value(double d) {
    beforeValue();
    m_out.append(formatDouble(d));
    return *this;
}

Writer& Writer::value(QStringView s) {
    beforeValue();
    appendQuoted(m_out, s);
    return *this;
}

Writer& Writer::nullableString(const QString& s) {
    // Qt tells a null string from an empty one; the empty one is written as a pair of quotes.
    return s.isNull() ? null() : value(s);
}

Writer& Writer::value(const Value& v) {
    switch (v.type()) {
    case Value::Type::Null:
        return null();
    case Value::Type::Bool:
        return value(v.toBool());
    case Value::Type::Int:
        return value(v.toInt());
    case Value::Type::Double:
        return value(v.toDouble());
    case Value::Type::String:
        // Borrows the stored text without copying it; the pointer cannot be null in this case.
        return value(QStringView(*v.stringPtr()));
    case Value::Type::Array:
        beginArray();
        for (const Value& item : v.array()) {
            value(item);
        }
        return endArray();
    case Value::Type::Object:
        beginObject();
        // Writes members in stored order, repeated names included.
        for (const auto& [name, member] : v.object()) {
            key(name);
            value(member);
        }
        return endObject();
    }
    return *this;
}

// With an indent of 0 the result is one line, such as {"a":[1,2]}; a positive indent puts each
// member and element on its own line.
QByteArray write(const Value& value, int indent) {
    Writer writer(indent);
    writer.value(value);
    return writer.take();
}

} // namespace solvanta::json
