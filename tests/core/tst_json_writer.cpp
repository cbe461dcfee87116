/*
 * Checks the JSON writer byte for byte against a slow, simple reference. Values drawn from
 * generators with fixed seeds are written by both, so a mismatch comes back on the next run. The
 * same reference, fed with each entry's toJson value, gives the bytes expected from the catalog
 * encoder. The generators lean towards awkward input: broken surrogates, control characters,
 * extreme numbers, empty containers. A last test spells out the escapes for the ASCII range by
 * hand and so needs no reference.
 */
#include "core/json/json_writer.h"
#include "domain/models/iptv_entry.h"
#include "features/catalog/data/catalog_entries_codec.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

using namespace solvanta;

namespace {

// The writer as it was first written, one byte at a time after a whole conversion to UTF-8
// (QString::toUtf8 writes a lone surrogate as "?"). The stored formats are these exact bytes.
class ReferenceWriter {
public:
    // An indent of 0 gives compact output; a positive one is the number of spaces for each nesting
    // level.
    explicit ReferenceWriter(int indent)
        : m_indent(indent) {}

    // Output gathers in m_out, which is not cleared here, so an instance serves for one document.
    // The tests build a temporary for each call.
    QByteArray write(const json::Value& v) {
        value(v);
        return m_out;
    }

private:
    // Works on UTF-8 bytes, not on characters. The cast to unsigned char matters: where char is
    // signed, a byte from 0x80 up would be negative, pass the c < 0x20 test and be escaped,
    // tearing multi-byte characters apart.
    void quoted(QStringView s) {
        static const char hex[] = "0123456789abcdef";
        m_out.append('"');
        for (char ch : s.toUtf8()) {
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '"':
                m_out.append("\\\"");
                break;
            case '\\':
                m_out.append("\\\\");
                break;
            case '\b':
                m_out.append("\\b");
                break;
            case '\f':
                m_out.append("\\f");
                break;
            case '\n':
                m_out.append("\\n");
                break;
            case '\r':
                m_out.append("\\r");
                break;
            case '\t':
                m_out.append("\\t");
                break;
            default:
                if (c < 0x20) {
                    m_out.append("\\u00");
                    m_out.append(hex[c >> 4]);
                    m_out.append(hex[c & 0xF]);
                } else {
                    m_out.append(ch);
                }
            }
        }
        m_out.append('"');
    }

    // Writes nothing in compact mode. With an indent of 2, depth 2 gives a line break and four
    // spaces.
    void newline(int depth) {
        if (m_indent > 0) {
            m_out.append('\n');
            m_out.append(QByteArray(depth * m_indent, ' '));
        }
    }

    // Recurses over the value. The depth is that of the line on which the value starts; its items
    // go one level deeper and its closing bracket comes back to this depth.
    void value(const json::Value& v, int depth = 0) {
        switch (v.type()) {
        case json::Value::Type::Null:
            m_out.append("null");
            return;
        case json::Value::Type::Bool:
            m_out.append(v.toBool() ? "true" : "false");
            return;
        case json::Value::Type::Int:
            m_out.append(QByteArray::number(v.toInt()));
            return;
        case json::Value::Type::Double:
            // Doubles go through the library's own formatDouble, so the comparison covers where a
            // number stands in the output, not how its digits are chosen.
            m_out.append(json::formatDouble(v.toDouble()));
            return;
        case json::Value::Type::String:
            quoted(v.toString());
            return;
        case json::Value::Type::Array: {
            m_out.append('[');
            bool first = true;
            for (const json::Value& item : v.array()) {
                // The comma goes before an item, so none trails. The flag also tells, after the
                // loop, whether there was an item: an empty array stays [] even when indented.
                m_out.append(first ? "" : ",");
                first = false;
                newline(depth + 1);
                value(item, depth + 1);
            }
            if (!first) {
                newline(depth);
            }
            m_out.append(']');
            return;
        }
        case json::Value::Type::Object: {
            m_out.append('{');
            bool first = true;
            // Members keep the order in which the object yields them, and a repeated name is
            // written again.
            for (const auto& [name, member] : v.object()) {
                m_out.append(first ? "" : ",");
                first = false;
                newline(depth + 1);
                quoted(name);
                m_out.append(m_indent > 0 ? ": " : ":");
                value(member, depth + 1);
            }
            if (!first) {
                newline(depth);
            }
            m_out.append('}');
            return;
        }
        }
    }

    QByteArray m_out;
    int m_indent;
};

// Texts made of runs of one kind each: plain ASCII, the characters JSON escapes, other control
// characters, two- and three-byte characters, surrogate pairs, lone and reversed surrogates.
QString hostileText(QRandomGenerator& random) {
    // Zero runs are possible, so about one text in six is empty.
    QString text;
    const int runs = static_cast<int>(random.bounded(6));
    for (int r = 0; r < runs; ++r) {
        // The inner draw picks the limit: runs of 1 to 3 characters, which put changes of kind
        // close together, or of 1 to 40.
        const int length = 1 + static_cast<int>(random.bounded(random.bounded(2) ? 3 : 40));
        const quint32 kind = random.bounded(9);
        for (int i = 0; i < length; ++i) {
            switch (kind) {
            case 0:
            case 1:
                text += QChar(char16_t(0x20 + random.bounded(0x5F))); // printable ASCII and DEL
                break;
            case 2:
                // The slash is in this set although the reference writes it without a backslash.
                text += QChar(QStringView(u"\"\\/\b\f\n\r\t")[random.bounded(8)]);
                break;
            case 3:
                text += QChar(char16_t(random.bounded(0x20))); // U+0000 included
                break;
            case 4:
                text += QChar(char16_t(0x80 + random.bounded(0x780)));
                break;
            case 5: {
                // Covers U+0800 to U+FFFF, the three-byte range. Values that fall on surrogates
                // are replaced by U+FFFF, since the next kinds deal with those.
                const char16_t c = char16_t(0x800 + random.bounded(0xF800));
                text += QChar(c >= 0xD800 && c <= 0xDFFF ? char16_t(0xFFFF) : c);
                break;
            }
            case 6: {
                const char32_t c = 0x10000 + random.bounded(0x100000);
                text += QString::fromUcs4(&c, 1);
                break;
            }
            case 7:
                // Within a longer run a high half may happen to be followed by a low one and form
                // a valid pair, so whole and broken pairs mix.
                text += QChar(char16_t(0xD800 + random.bounded(0x800))); // a lone half, high or low
                break;
            default:
                text += QChar(char16_t(0xDC00 + random.bounded(0x400))); // a pair the wrong way round
                text += QChar(char16_t(0xD800 + random.bounded(0x400)));
            }
        }
    }
    return text;
}

// Containers are drawn at depths 0 to 2 only; from depth 3 the choice shrinks to the five scalar
// kinds, which ends the recursion.
json::Value hostileValue(QRandomGenerator& random, int depth) {
    static const double reals[] = {80.0,           0.1,   -2.5,   1e21,    1e-7, -0.0,
                                   123456789012.0, 1e300, 5e-324, 1.0 / 3, NAN,  INFINITY};
    // 2147483648 is one more than a 32-bit int holds, so a writer that narrows would show.
    static const qint64 integers[] = {0, -1, 2147483648LL, std::numeric_limits<qint64>::min(),
                                      std::numeric_limits<qint64>::max()};
    const quint32 kind = random.bounded(depth > 2 ? 5u : 7u);
    switch (kind) {
    case 0:
        return json::Value(nullptr);
    case 1:
        return json::Value(random.bounded(2) == 1);
    case 2:
        return json::Value(integers[random.bounded(static_cast<quint32>(std::size(integers)))]);
    case 3:
        return json::Value(reals[random.bounded(static_cast<quint32>(std::size(reals)))]);
    case 4:
        return json::Value(hostileText(random));
    case 5: {
        json::Value::Array items;
        // The count is drawn once, from 0 to 3, so empty containers occur too.
        for (quint32 i = random.bounded(4); i > 0; --i) {
            items.push_back(hostileValue(random, depth + 1));
        }
        return json::Value(std::move(items));
    }
    default: {
        json::Value::Object members;
        for (quint32 i = random.bounded(4); i > 0; --i) {
            // C++ leaves open which argument is evaluated first, so compilers may build different
            // values from one seed. Both writers get the same value, so the comparison holds
            // either way.
            members.emplace_back(hostileText(random), hostileValue(random, depth + 1));
        }
        return json::Value(std::move(members));
    }
    }
}

// Gives no number, any 32-bit value including negative ones, or one from 0 to 2999.
std::optional<int> maybeNumber(QRandomGenerator& random) {
    switch (random.bounded(3)) {
    case 0:
        return std::nullopt;
    case 1:
        return static_cast<int>(random.generate());
    default:
        return static_cast<int>(random.bounded(3000));
    }
}

// Only the id is plain and unique; the other texts may be empty or hold any kind of run. Half of
// the groups, on average, take the name that stands for no group.
IptvEntry hostileEntry(QRandomGenerator& random, int i) {
    IptvEntry::Fields f;
    f.id = QStringLiteral("p-%1").arg(i);
    f.name = hostileText(random);
    f.url = QStringLiteral("http://h/") + hostileText(random);
    f.group = random.bounded(2) ? iptvNoGroupName() : hostileText(random);
    f.type = static_cast<IptvContentType>(random.bounded(3));
    f.logoUrl = hostileText(random);
    f.tvgId = hostileText(random);
    f.seriesId = hostileText(random);
    f.tmdbId = hostileText(random);
    f.imdbId = hostileText(random);
    f.year = maybeNumber(random);
    f.seasonNumber = maybeNumber(random);
    f.episodeNumber = maybeNumber(random);
    for (quint32 k = random.bounded(3); k > 0; --k) {
        f.alternateUrls.append(hostileText(random));
    }
    return IptvEntry(std::move(f));
}

} // namespace

class JsonWriterTest : public QObject {
    Q_OBJECT
private slots:
    void writesTheBytesOfTheFirstWriter_data() {
        QTest::addColumn<int>("indent");
        QTest::newRow("compact") << 0;
        QTest::newRow("indented by two") << 2;
    }
    void writesTheBytesOfTheFirstWriter() {
        QFETCH(int, indent);
        // The seed is 7 for the compact row and 9 for the indented one, so each row has its own
        // repeatable values.
        QRandomGenerator random(7 + static_cast<quint32>(indent));
        for (int i = 0; i < 20000; ++i) {
            const json::Value value = hostileValue(random, 0);
            const QByteArray expected = ReferenceWriter(indent).write(value);
            const QByteArray written = json::write(value, indent);
            // Hex is built only on a mismatch, which spares 20000 conversions and shows
            // unprintable bytes in the failure message.
            if (written != expected) {
                QCOMPARE(written.toHex(' '), expected.toHex(' '));
            }
        }
    }

    // The catalog cache streams its entries through the writer field by field; the bytes are those
    // of each entry's JSON value written by the first writer.
    void catalogCacheKeepsItsBytes() {
        QRandomGenerator random(11);
        QList<IptvEntry> entries;
        json::Value::Array values;
        for (int i = 0; i < 5000; ++i) {
            entries.append(hostileEntry(random, i));
            values.push_back(entries.back().toJson());
        }
        const QByteArray expected = ReferenceWriter(0).write(json::Value(std::move(values)));
        QCOMPARE(encodeCatalogEntries(entries), expected);
    }

    void escapesEveryControlCharacterAndNoOther() {
        QString text;
        for (char16_t c = 0; c < 0x80; ++c) {
            text += QChar(c);
        }
        QByteArray expected =
            "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r"
            "\\u000e\\u000f\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018"
            "\\u0019\\u001a\\u001b\\u001c\\u001d\\u001e\\u001f !\\\"#$%&'()*+,-./0123456789:;<=>?"
            "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\x7f\"";
        QByteArray out;
        json::appendQuoted(out, text);
        QCOMPARE(out, expected);
    }
};

QTEST_GUILESS_MAIN(JsonWriterTest)
#include "tst_json_writer.moc"
