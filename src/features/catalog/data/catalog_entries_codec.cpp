/*
 * Writes catalog entries as a UTF-8 JSON array and reads them back. Writing leaves each object to
 * IptvEntry::writeJson; reading parses the whole text first and then passes the objects one by one
 * to a single EntryDecoder, whose group cache thus spans the list. The parsed elements and their
 * string views point into a parser kept per thread and are valid until its next parse, so the
 * texts are copied into QStrings on the way. One invalid entry throws and no partial list is
 * returned.
 */
#include "features/catalog/data/catalog_entries_codec.h"

#include "core/app_error.h"
#include "core/json/json_writer.h"

#include <QHash>

#include <simdjson.h>

#include <limits>
#include <string_view>

namespace solvanta {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Being [[noreturn]], it lets callers go straight on to the unchecked value_unsafe() after a
// failed type test. Both texts go into one arg() call, so a "%2" inside the key would stay as it
// is. For "year" the message reads: Invalid catalog entry: "year" must be an integer.
[[noreturn]] void invalid(std::string_view key, const char* what) {
    throw AppError::format(QStringLiteral("Invalid catalog entry: \"%1\" %2")
                               .arg(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                                    QString::fromLatin1(what)));
}

QString toQString(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Present but null counts as missing; another type than text is an error.
bool readText(element value, std::string_view key, QString& out) {
    // On null, `out` keeps what it held, so a caller that must forget an earlier value clears it
    // itself.
    if (value.is_null()) {
        return false;
    }
    if (!value.is_string()) {
        invalid(key, "must be a string");
    }
    out = toQString(value.get_string().value_unsafe());
    return true;
}

std::optional<int> readInteger(element value, std::string_view key) {
    if (value.is_null()) {
        return std::nullopt;
    }
    // simdjson reports 5.0 as a double and 9223372036854775808 as an unsigned number, so both fail
    // here. 3000000000 is an INT64 and passes, then fails the range check below, as it does not
    // fit a 32-bit int.
    if (value.type() != element_type::INT64) {
        invalid(key, "must be an integer");
    }
    const int64_t n = value.get_int64().value_unsafe();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
        invalid(key, "is out of range");
    }
    return static_cast<int>(n);
}

// Use one instance for a whole list: the group cache is what the entries share, and a new decoder
// per entry would lose that.
class EntryDecoder {
public:
    IptvEntry decode(simdjson::dom::object object) {
        IptvEntry::Fields f;
        // Flags are needed because empty text is an accepted value: "name": "" passes, while a
        // missing or null name is refused. The last occurrence decides, so "id": "a" followed by
        // "id": null ends with hasId false and throws.
        bool hasId = false, hasName = false, hasUrl = false;
        // Members are read in one pass; a repeated name overwrites, so the last one wins.
        for (auto field : object) {
            const std::string_view key = field.key;
            const element value = field.value;
            if (key == "id") {
                hasId = readText(value, key, f.id);
            } else if (key == "name") {
                hasName = readText(value, key, f.name);
            } else if (key == "url") {
                hasUrl = readText(value, key, f.url);
            } else if (key == "group") {
                if (value.is_null()) {
                    f.group = iptvNoGroupName();
                } else if (!value.is_string()) {
                    invalid(key, "must be a string");
                } else {
                    f.group = internedGroup(value.get_string().value_unsafe());
                }
            } else if (key == "type") {
                // A fresh local makes a null type look up empty text and not the value of an
                // earlier "type" member.
                QString type;
                readText(value, key, type);
                f.type = iptvContentTypeFromName(type);
            } else if (key == "logoUrl") {
                // Without the clear, "logoUrl": "a" followed by "logoUrl": null would keep "a".
                // The other optional texts below do the same.
                if (!readText(value, key, f.logoUrl)) {
                    f.logoUrl.clear();
                }
            } else if (key == "tvgId") {
                if (!readText(value, key, f.tvgId)) {
                    f.tvgId.clear();
                }
            } else if (key == "seriesId") {
                if (!readText(value, key, f.seriesId)) {
                    f.seriesId.clear();
                }
            } else if (key == "tmdbId") {
                if (!readText(value, key, f.tmdbId)) {
                    f.tmdbId.clear();
                }
            } else if (key == "imdbId") {
                if (!readText(value, key, f.imdbId)) {
                    f.imdbId.clear();
                }
            } else if (key == "year") {
                f.year = readInteger(value, key);
            } else if (key == "seasonNumber") {
                f.seasonNumber = readInteger(value, key);
            } else if (key == "episodeNumber") {
                f.episodeNumber = readInteger(value, key);
            } else if (key == "alternateUrls") {
                // Cleared first so that a repeated key replaces the list and does not append to
                // it.
                f.alternateUrls.clear();
                if (value.is_null()) {
                    continue;
                }
                if (!value.is_array()) {
                    invalid(key, "must be an array");
                }
                // Bound to a local first: a range-for over value_unsafe() of the temporary result
                // would walk an array that is already gone.
                const simdjson::dom::array urls = value.get_array().value_unsafe();
                for (element url : urls) {
                    // Elements that are not text are skipped, whereas a wrong type in the other
                    // known members throws.
                    if (url.is_string()) {
                        f.alternateUrls.append(toQString(url.get_string().value_unsafe()));
                    }
                }
            }
        }
        // Checked after the loop because members may come in whatever order; names not handled
        // above are ignored.
        if (!hasId) {
            invalid("id", "is required");
        }
        if (!hasName) {
            invalid("name", "is required");
        }
        if (!hasUrl) {
            invalid("url", "is required");
        }
        return IptvEntry(std::move(f));
    }

private:
    QString internedGroup(std::string_view name) {
        // The lookup key borrows the parser's bytes, so a group seen before costs no key copy. The
        // inserted key below owns its bytes, so the table does not depend on the parser's memory.
        const QByteArray key = QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size()));
        auto it = m_groups.constFind(key);
        if (it == m_groups.constEnd()) {
            it = m_groups.insert(QByteArray(name.data(), static_cast<qsizetype>(name.size())),
                                 toQString(name));
        }
        // QString is implicitly shared: 5,000 entries in the group "Sport" refer to one text
        // buffer.
        return it.value();
    }

    QHash<QByteArray, QString> m_groups;
};

} // namespace

QByteArray encodeCatalogEntries(const QList<IptvEntry>& entries) {
    json::Writer writer;
    writer.beginArray();
    for (const IptvEntry& entry : entries) {
        entry.writeJson(writer);
    }
    writer.endArray();
    return writer.take();
}

QList<IptvEntry> decodeCatalogEntries(const QByteArray& utf8) {
    // Kept per thread so that its buffers are reused from call to call. A second parse on the same
    // thread invalidates `root` and what hangs on it, so nothing in this function may start one.
    thread_local simdjson::dom::parser parser;
    element root;
    // The final `true` allows simdjson to copy the input into a padded buffer; it reads past the
    // end of the text, and a QByteArray does not promise that much spare room. Empty input is a
    // parse error too, not an empty list.
    if (auto error = parser.parse(utf8.constData(), static_cast<size_t>(utf8.size()), true).get(root)) {
        throw AppError::format(
            QStringLiteral("Invalid JSON: %1").arg(QString::fromUtf8(simdjson::error_message(error))));
    }
    QList<IptvEntry> entries;
    if (!root.is_array()) {
        return entries;
    }
    simdjson::dom::array items = root.get_array().value_unsafe();
    // Only a hint for the allocation, as elements that are not objects are counted here but
    // skipped below.
    entries.reserve(static_cast<qsizetype>(items.size()));
    EntryDecoder decoder;
    for (element item : items) {
        if (item.is_object()) {
            entries.append(decoder.decode(item.get_object().value_unsafe()));
        }
    }
    return entries;
}

} // namespace solvanta
