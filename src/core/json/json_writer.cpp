#include "core/json/json_writer.h"

#include <charconv>
#include <cmath>

namespace solvanta::json {

QByteArray formatDouble(double d) {
    if (!std::isfinite(d)) {
        return QByteArrayLiteral("null");
    }
    char buffer[64];
    if (d == std::floor(d) && std::fabs(d) < 1e21) {
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
        QByteArray text(buffer, end - buffer);
        return text + ".0";
    }
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return QByteArray(buffer, end - buffer);
}

void appendQuoted(QByteArray& out, QStringView s) {
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = s.toUtf8();
    out.reserve(out.size() + utf8.size() + 2);
    out.append('"');
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (c < 0x20) {
                out.append("\\u00");
                out.append(hex[c >> 4]);
                out.append(hex[c & 0xF]);
            } else {
                out.append(ch);
            }
        }
    }
    out.append('"');
}

void Writer::newline() {
    if (m_indent <= 0) {
        return;
    }
    m_out.append('\n');
    m_out.append(QByteArray(static_cast<qsizetype>(m_stack.size()) * m_indent, ' '));
}

void Writer::beforeValue() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_stack.empty()) {
        Level& level = m_stack.back();
        if (!level.empty) {
            m_out.append(',');
        }
        level.empty = false;
        newline();
    }
}

Writer& Writer::beginObject() {
    beforeValue();
    m_out.append('{');
    m_stack.push_back({true, true});
    return *this;
}

Writer& Writer::endObject() {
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
    m_out.append(QByteArray::number(i));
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
        return value(QStringView(*v.stringPtr()));
    case Value::Type::Array:
        beginArray();
        for (const Value& item : v.array()) {
            value(item);
        }
        return endArray();
    case Value::Type::Object:
        beginObject();
        for (const auto& [name, member] : v.object()) {
            key(name);
            value(member);
        }
        return endObject();
    }
    return *this;
}

QByteArray write(const Value& value, int indent) {
    Writer writer(indent);
    writer.value(value);
    return writer.take();
}

} // namespace solvanta::json
