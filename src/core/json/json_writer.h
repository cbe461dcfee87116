#pragma once

#include "core/json/json_value.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace solvanta::json {

// Streaming JSON writer: members come out in the order they are written. With an indent, nested
// values go on their own lines indented by that many spaces per level. Reals are written so that
// they read back as reals ("80.0", not "80").
class Writer {
public:
    explicit Writer(int indent = 0)
        : m_indent(indent) {}

    Writer& beginObject();
    Writer& endObject();
    Writer& beginArray();
    Writer& endArray();
    Writer& key(QStringView name);
    Writer& key(const char* name) { return key(QString::fromLatin1(name)); }

    Writer& null();
    Writer& value(bool b);
    Writer& value(int i) { return value(static_cast<qint64>(i)); }
    Writer& value(qint64 i);
    Writer& value(double d);
    Writer& value(QStringView s);
    Writer& value(const QString& s) { return value(QStringView(s)); }
    Writer& value(const char* s) { return value(QString::fromUtf8(s)); }
    Writer& value(const Value& v);
    // Writes a string, or null when the string is null (QString()).
    Writer& nullableString(const QString& s);

    const QByteArray& bytes() const { return m_out; }
    QByteArray take() { return std::move(m_out); }

private:
    void beforeValue();
    void newline();

    QByteArray m_out;
    int m_indent;
    struct Level {
        bool isObject;
        bool empty;
    };
    std::vector<Level> m_stack;
    bool m_afterKey = false;
};

// Writes a whole value.
QByteArray write(const Value& value, int indent = 0);
// The text a real number gets in JSON: "80.0", "0.1", "1e+21"; NaN and infinities become null.
QByteArray formatDouble(double d);
// Appends a quoted, escaped JSON string.
void appendQuoted(QByteArray& out, QStringView s);

} // namespace solvanta::json
