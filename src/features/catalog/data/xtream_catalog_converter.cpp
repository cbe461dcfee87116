#include "features/catalog/data/xtream_catalog_converter.h"

#include "core/app_error.h"
#include "core/json/json_writer.h"
#include "features/catalog/data/m3u_text_scan.h"
#include "features/playlists/data/xtream_url_builder.h"

// GCC 12 reports a dangling pointer inside simdjson's own inline iterators at -O2; it is a false
// positive of that compiler version in a system header's code instantiated here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
#include <simdjson.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace solvanta {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The results of get_array()/get_object() are copied into locals before iterating: iterating the
// temporary's value directly would read a destroyed object.

// One parser per thread, reused: a fresh parser per answer costs several times the parse itself. Its
// buffers grow to the largest answer the thread has read and go with the thread; background
// workers end after a short idle time, so a catalog-sized buffer is not kept for the run.
simdjson::dom::parser& threadParser() {
    thread_local simdjson::dom::parser parser;
    return parser;
}

// Parses `json` with the thread's parser and hands the root to `use`.
template <typename Use> void withDocument(const QByteArray& json, Use&& use) {
    simdjson::dom::parser& parser = threadParser();
    const auto size = static_cast<size_t>(json.size());
    // Text from a download usually has spare capacity; then simdjson reads it in place.
    const bool padded = size_t(json.capacity() - json.size()) >= simdjson::SIMDJSON_PADDING;
    element root;
    const auto error = parser.parse(json.constData(), size, !padded).get(root);
    if (error) {
        throw AppError::format(
            QStringLiteral("Invalid JSON: %1").arg(QString::fromUtf8(simdjson::error_message(error))));
    }
    use(root);
}

QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool mayNeedTrim(unsigned char c) {
    return c <= 0x20 || c >= 0x80;
}

// The text rule: null is "", strings trimmed, numbers in decimal, anything else in its JSON form.
QString textOf(element value) {
    switch (value.type()) {
    case element_type::STRING: {
        const std::string_view s = value.get_string().value_unsafe();
        if (s.empty()) {
            return {};
        }
        QString text = fromUtf8(s);
        if (mayNeedTrim(static_cast<unsigned char>(s.front())) ||
            mayNeedTrim(static_cast<unsigned char>(s.back()))) {
            const QStringView t = m3u::trimmed(text);
            if (t.size() != text.size()) {
                return t.toString();
            }
        }
        return text;
    }
    case element_type::INT64:
        return QString::number(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return QString::number(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return QString::fromLatin1(json::formatDouble(value.get_double().value_unsafe()));
    case element_type::BOOL:
        return value.get_bool().value_unsafe() ? QStringLiteral("true") : QStringLiteral("false");
    case element_type::NULL_VALUE:
        return {};
    case element_type::ARRAY:
    case element_type::OBJECT:
        return fromUtf8(simdjson::minify(value));
    }
    return {};
}

// Category ids, container extensions and years repeat across a list: each distinct value is made
// into a text once and shared by all elements that carry it. Keys are the raw JSON values (strings
// and integers), tagged by their type, since the text rule formats the two differently.
class SharedTexts {
public:
    QString textOf(element value) {
        const element_type type = value.type();
        if (type != element_type::STRING && type != element_type::INT64) {
            return solvanta::textOf(value);
        }
        m_key.clear();
        m_key += type == element_type::STRING ? 's' : 'i';
        if (type == element_type::STRING) {
            m_key += value.get_string().value_unsafe();
        } else {
            m_key += std::to_string(value.get_int64().value_unsafe());
        }
        if (m_hasLast && m_key == m_lastKey) {
            return m_last;
        }
        auto it = m_texts.find(m_key);
        if (it == m_texts.end()) {
            it = m_texts.emplace(m_key, solvanta::textOf(value)).first;
        }
        m_lastKey = m_key;
        m_last = it->second;
        m_hasLast = true;
        return m_last;
    }

private:
    std::unordered_map<std::string, QString> m_texts;
    std::string m_key;
    std::string m_lastKey;
    QString m_last;
    bool m_hasLast = false;
};

// The field an object member fills, for the list being read; nullptr for members not read.
QString* fieldFor(std::string_view key, XtreamListKind kind, XtreamListItem& item) {
    const bool live = kind == XtreamListKind::live;
    const bool series = kind == XtreamListKind::series;
    switch (key.size()) {
    case 4:
        if (key == "name") {
            return &item.name;
        }
        if (key == "tmdb") {
            return live ? nullptr : &item.tmdbId;
        }
        if (key == "year") {
            return live ? nullptr : &item.year;
        }
        return nullptr;
    case 5:
        return (series && key == "cover") ? &item.logo : nullptr;
    case 9:
        if (key == "stream_id") {
            return series ? nullptr : &item.id;
        }
        if (key == "series_id") {
            return series ? &item.id : nullptr;
        }
        return nullptr;
    case 11:
        if (key == "category_id") {
            return &item.categoryId;
        }
        if (key == "stream_icon") {
            return series ? nullptr : &item.logo;
        }
        return nullptr;
    case 14:
        return (live && key == "epg_channel_id") ? &item.tvgId : nullptr;
    case 19:
        return (!series && key == "container_extension") ? &item.extension : nullptr;
    default:
        return nullptr;
    }
}

class EntryBuilder {
public:
    EntryBuilder(const XtreamAccount& account, const std::function<void(qint64)>& onProgress)
        : m_urls(account.server, account.username, account.password)
        , m_livePrefix(account.playlistId + QStringLiteral("-live-"))
        , m_moviePrefix(account.playlistId + QStringLiteral("-movie-"))
        , m_seriesPrefix(account.playlistId + QStringLiteral("-series-"))
        , m_onProgress(onProgress) {}

    void addLive(const XtreamListItem& item, const XtreamCategoryMap& categories) {
        ++m_i;
        const QString streamId = item.id.isEmpty() ? QString::number(m_i) : item.id;
        const QString extension = item.extension.isEmpty() ? QStringLiteral("m3u8") : item.extension;
        IptvEntry::Fields f;
        f.id = m_livePrefix + streamId;
        f.name = item.name.isEmpty() ? m3u::numberedId(QStringLiteral("Live"), u" ", m_i) : item.name;
        f.url = m_urls.url(u"live", streamId, extension);
        const QString alternate = m_urls.url(u"live", streamId, extension == u"m3u8" ? u"ts" : u"m3u8");
        if (alternate != f.url) {
            f.alternateUrls.append(alternate);
        }
        f.group = groupOf(categories, item.categoryId);
        f.type = IptvContentType::live;
        f.logoUrl = item.logo;
        f.tvgId = item.tvgId;
        append(std::move(f));
    }

    void addMovie(const XtreamListItem& item, const XtreamCategoryMap& categories) {
        ++m_i;
        const QString streamId = item.id.isEmpty() ? QString::number(m_i) : item.id;
        IptvEntry::Fields f;
        f.id = m_moviePrefix + streamId;
        f.name = item.name.isEmpty() ? m3u::numberedId(QStringLiteral("Film"), u" ", m_i) : item.name;
        f.url =
            m_urls.url(u"movie", streamId, item.extension.isEmpty() ? QStringView(u"mp4") : item.extension);
        f.group = groupOf(categories, item.categoryId);
        f.type = IptvContentType::movie;
        f.logoUrl = item.logo;
        f.tmdbId = item.tmdbId;
        f.year = m3u::parseDecimalInt(item.year);
        append(std::move(f));
    }

    void addSeries(const XtreamListItem& item, const XtreamCategoryMap& categories) {
        if (item.id.isEmpty()) {
            return; // not an entry, not counted
        }
        ++m_i;
        IptvEntry::Fields f;
        f.id = m_seriesPrefix + item.id;
        f.name = item.name.isEmpty() ? m3u::numberedId(QStringLiteral("Serie"), u" ", m_i) : item.name;
        f.group = groupOf(categories, item.categoryId);
        f.type = IptvContentType::series;
        f.logoUrl = item.logo;
        f.seriesId = item.id;
        f.tmdbId = item.tmdbId;
        f.year = m3u::parseDecimalInt(item.year);
        append(std::move(f));
    }

    void reserve(qsizetype n) { m_result.entries.reserve(n); }

    CatalogImportResult finish() {
        if (m_onProgress) {
            m_onProgress(m_i);
        }
        m_result.count = m_result.entries.size();
        return std::move(m_result);
    }

private:
    static QString groupOf(const XtreamCategoryMap& categories, const QString& categoryId) {
        const auto it = categories.constFind(categoryId);
        return it == categories.constEnd() ? iptvNoGroupName() : *it;
    }

    void append(IptvEntry::Fields&& f) {
        m_result.entries.append(IptvEntry(std::move(f)));
        if (m_onProgress && m_i % 1000 == 0) {
            m_onProgress(m_i);
        }
    }

    XtreamStreamUrlBuilder m_urls;
    QString m_livePrefix;
    QString m_moviePrefix;
    QString m_seriesPrefix;
    const std::function<void(qint64)>& m_onProgress;
    qint64 m_i = 0;
    CatalogImportResult m_result;
};

} // namespace

XtreamList decodeXtreamList(const QByteArray& utf8Json, XtreamListKind kind) {
    XtreamList list;
    list.kind = kind;
    withDocument(utf8Json, [&](element root) {
        if (root.type() != element_type::ARRAY) {
            return;
        }
        const simdjson::dom::array array = root.get_array().value_unsafe();
        list.items.reserve(static_cast<qsizetype>(array.size()));
        SharedTexts shared;
        for (const element value : array) {
            if (value.type() != element_type::OBJECT) {
                continue;
            }
            XtreamListItem item;
            const simdjson::dom::object object = value.get_object().value_unsafe();
            for (const auto field : object) {
                if (QString* target = fieldFor(field.key, kind, item)) {
                    const bool repeats =
                        target == &item.categoryId || target == &item.extension || target == &item.year;
                    *target = repeats ? shared.textOf(field.value) : textOf(field.value);
                }
            }
            if (kind == XtreamListKind::series && item.id.isEmpty()) {
                continue;
            }
            list.items.append(std::move(item));
        }
    });
    return list;
}

XtreamList decodeXtreamList(const QString& json, XtreamListKind kind) {
    return decodeXtreamList(json.toUtf8(), kind);
}

XtreamCategoryMap decodeXtreamCategories(const QByteArray& utf8Json) {
    XtreamCategoryMap map;
    withDocument(utf8Json, [&](element root) {
        if (root.type() != element_type::ARRAY) {
            return;
        }
        const simdjson::dom::array array = root.get_array().value_unsafe();
        for (const element value : array) {
            if (value.type() != element_type::OBJECT) {
                continue;
            }
            QString id;
            QString name;
            const simdjson::dom::object object = value.get_object().value_unsafe();
            for (const auto field : object) {
                if (field.key == "category_id") {
                    id = textOf(field.value);
                } else if (field.key == "category_name") {
                    name = textOf(field.value);
                }
            }
            map.insert(id, name);
        }
    });
    return map;
}

XtreamCategoryMap decodeXtreamCategories(const QString& json) {
    return decodeXtreamCategories(json.toUtf8());
}

CatalogImportResult buildXtreamCatalog(const XtreamAccount& account, const XtreamList& live,
                                       const XtreamList& movies, const XtreamList& series,
                                       const XtreamCategoryMap& liveCategories,
                                       const XtreamCategoryMap& movieCategories,
                                       const XtreamCategoryMap& seriesCategories,
                                       const std::function<void(qint64)>& onProgress) {
    EntryBuilder builder(account, onProgress);
    builder.reserve(live.items.size() + movies.items.size() + series.items.size());
    for (const XtreamListItem& item : live.items) {
        builder.addLive(item, liveCategories);
    }
    for (const XtreamListItem& item : movies.items) {
        builder.addMovie(item, movieCategories);
    }
    for (const XtreamListItem& item : series.items) {
        builder.addSeries(item, seriesCategories);
    }
    return builder.finish();
}

} // namespace solvanta

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
