#include "features/catalog/data/xtream_catalog_converter.h"

#include "core/app_error.h"
#include "core/json/json_tolerant_parse.h"
#include "core/json/json_writer.h"
#include "core/text/concatenated.h"
#include "features/sources/m3u_text_scan.h"
#include "features/sources/xtream_url_builder.h"

// GCC 12 reports a dangling pointer inside simdjson's own inline iterators at -O2; it is a false
// positive of that compiler version in a system header's code instantiated here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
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
    // A value simdjson cannot hold (1e400, a 30-digit integer, a lone surrogate escape) costs only
    // that field, as it would in a JavaScript client (see json_tolerant_parse.h).
    QByteArray replaced;
    const auto error =
        json::parseTolerant(parser, std::string_view(json.constData(), size), !padded, replaced, root);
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
        // Every stream id of an answer may be a number: written in place, not through the locale.
        return m3u::numberedId(QString(), QStringView(), value.get_int64().value_unsafe());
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
// into a text once and shared by all elements that carry it. Strings and integers are kept apart,
// since the text rule formats the two differently. These values are short, so a small table of
// recent values, compared word by word, answers nearly every element without hashing a key.
class SharedTexts {
public:
    QString textOf(element value) {
        switch (value.type()) {
        case element_type::STRING:
            return fromString(value);
        case element_type::INT64:
            return fromInteger(value);
        default:
            return solvanta::textOf(value);
        }
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
    };

    // A value of up to 16 bytes packed into two words.
    struct ShortKey {
        quint64 low = 0;
        quint64 high = 0;
        quint64 size = ~quint64(0);
        bool operator==(const ShortKey&) const = default;
    };
    struct ShortSlot {
        ShortKey key;
        const QString* text = nullptr;
    };
    struct IntegerSlot {
        qint64 key = 0;
        const QString* text = nullptr;
    };
    static constexpr int kSlotBits = 6;

    static size_t slotOf(quint64 mixed) {
        return size_t((mixed * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }

    QString fromString(element value) {
        const std::string_view key = value.get_string().value_unsafe();
        if (key.size() > 16) {
            return *lookUp(key, value);
        }
        ShortKey packed;
        packed.size = key.size();
        for (size_t i = 0; i < key.size(); ++i) {
            (i < 8 ? packed.low : packed.high) |= quint64(static_cast<unsigned char>(key[i]))
                                                  << (8 * (i % 8));
        }
        ShortSlot& slot = m_shortSlots[slotOf(packed.low ^ (packed.high * 31) ^ packed.size)];
        if (slot.text == nullptr || !(slot.key == packed)) {
            slot = {packed, lookUp(key, value)};
        }
        return *slot.text;
    }

    // The shared text of a string value; nodes stay in place while the map grows.
    const QString* lookUp(std::string_view key, element value) {
        auto it = m_strings.find(key);
        if (it == m_strings.end()) {
            it = m_strings.emplace(std::string(key), solvanta::textOf(value)).first;
        }
        return &it->second;
    }

    QString fromInteger(element value) {
        const qint64 key = value.get_int64().value_unsafe();
        IntegerSlot& slot = m_integerSlots[slotOf(quint64(key))];
        if (slot.text == nullptr || slot.key != key) {
            auto it = m_integers.find(key);
            if (it == m_integers.end()) {
                it = m_integers.emplace(key, solvanta::textOf(value)).first;
            }
            slot = {key, &it->second};
        }
        return *slot.text;
    }

    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_strings;
    std::unordered_map<qint64, QString> m_integers;
    std::array<ShortSlot, 1 << kSlotBits> m_shortSlots{};
    std::array<IntegerSlot, 1 << kSlotBits> m_integerSlots{};
};

// Whether `key` is `name`; called only with keys of the same length, so the comparison has a fixed
// length and needs no library call.
template <size_t N> bool is(std::string_view key, const char (&name)[N]) {
    return std::memcmp(key.data(), name, N - 1) == 0;
}

// The field an object member fills, for the list being read; nullptr for members not read.
QString* fieldFor(std::string_view key, XtreamListKind kind, XtreamListItem& item) {
    const bool live = kind == XtreamListKind::live;
    const bool series = kind == XtreamListKind::series;
    switch (key.size()) {
    case 4:
        if (is(key, "name")) {
            return &item.name;
        }
        if (is(key, "tmdb")) {
            return live ? nullptr : &item.tmdbId;
        }
        if (is(key, "year")) {
            return live ? nullptr : &item.year;
        }
        return nullptr;
    case 5:
        return (series && is(key, "cover")) ? &item.logo : nullptr;
    case 9:
        if (is(key, "stream_id")) {
            return series ? nullptr : &item.id;
        }
        if (is(key, "series_id")) {
            return series ? &item.id : nullptr;
        }
        return nullptr;
    case 11:
        if (is(key, "category_id")) {
            return &item.categoryId;
        }
        if (is(key, "stream_icon")) {
            return series ? nullptr : &item.logo;
        }
        return nullptr;
    case 14:
        return (live && is(key, "epg_channel_id")) ? &item.tvgId : nullptr;
    case 19:
        return (!series && is(key, "container_extension")) ? &item.extension : nullptr;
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

    // The fields are initialised in place rather than assigned: a catalog makes 100,000 of them.
    void addLive(const XtreamListItem& item, const XtreamCategoryMap& categories) {
        ++m_i;
        const QString streamId = item.id.isEmpty() ? QString::number(m_i) : item.id;
        const QString extension = item.extension.isEmpty() ? QStringLiteral("m3u8") : item.extension;
        QString url = m_urls.url(u"live", streamId, extension);
        QString alternate = m_urls.url(u"live", streamId, extension == u"m3u8" ? u"ts" : u"m3u8");
        QStringList alternates;
        if (alternate != url) {
            alternates.append(std::move(alternate));
        }
        append(IptvEntry::Fields{
            .id = text::concatenated({m_livePrefix, streamId}),
            .name = item.name.isEmpty() ? m3u::numberedId(QStringLiteral("Live"), u" ", m_i) : item.name,
            .url = std::move(url),
            .group = groupOf(categories, item.categoryId),
            .type = IptvContentType::live,
            .logoUrl = item.logo,
            .tvgId = item.tvgId,
            .alternateUrls = std::move(alternates),
        });
    }

    void addMovie(const XtreamListItem& item, const XtreamCategoryMap& categories) {
        ++m_i;
        const QString streamId = item.id.isEmpty() ? QString::number(m_i) : item.id;
        append(IptvEntry::Fields{
            .id = text::concatenated({m_moviePrefix, streamId}),
            .name = item.name.isEmpty() ? m3u::numberedId(QStringLiteral("Film"), u" ", m_i) : item.name,
            .url = m_urls.url(u"movie", streamId,
                              item.extension.isEmpty() ? QStringView(u"mp4") : QStringView(item.extension)),
            .group = groupOf(categories, item.categoryId),
            .type = IptvContentType::movie,
            .logoUrl = item.logo,
            .tmdbId = item.tmdbId,
            .year = m3u::parseDecimalInt(item.year),
        });
    }

    void addSeries(const XtreamListItem& item, const XtreamCategoryMap& categories) {
        if (item.id.isEmpty()) {
            return; // not an entry, not counted
        }
        ++m_i;
        append(IptvEntry::Fields{
            .id = text::concatenated({m_seriesPrefix, item.id}),
            .name = item.name.isEmpty() ? m3u::numberedId(QStringLiteral("Serie"), u" ", m_i) : item.name,
            .group = groupOf(categories, item.categoryId),
            .type = IptvContentType::series,
            .logoUrl = item.logo,
            .seriesId = item.id,
            .tmdbId = item.tmdbId,
            .year = m3u::parseDecimalInt(item.year),
        });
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
    // The category ids of a list are shared texts (see SharedTexts), so the group of each distinct
    // text is looked up once and then found by the text's address. The lists outlive the build, so
    // an address is not reused for another text meanwhile.
    QString groupOf(const XtreamCategoryMap& categories, const QString& categoryId) {
        const GroupKey key{&categories, categoryId.constData(), categoryId.size()};
        if (const auto it = m_groups.find(key); it != m_groups.end()) {
            return it->second;
        }
        const auto it = categories.constFind(categoryId);
        QString group = it == categories.constEnd() ? iptvNoGroupName() : *it;
        m_groups.emplace(key, group);
        return group;
    }

    void append(IptvEntry::Fields f) {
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
    using GroupKey = std::tuple<const XtreamCategoryMap*, const QChar*, qsizetype>;
    struct GroupKeyHash {
        size_t operator()(const GroupKey& k) const noexcept {
            return std::hash<const void*>()(std::get<0>(k)) ^
                   (std::hash<const void*>()(std::get<1>(k)) * 31) ^ size_t(std::get<2>(k));
        }
    };
    std::unordered_map<GroupKey, QString, GroupKeyHash> m_groups;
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
        SharedTexts categories;
        SharedTexts extensions;
        SharedTexts years;
        for (const element value : array) {
            if (value.type() != element_type::OBJECT) {
                continue;
            }
            // Filled in its place in the list (reserved above) rather than moved there.
            XtreamListItem& item = list.items.emplace_back();
            const simdjson::dom::object object = value.get_object().value_unsafe();
            for (const auto field : object) {
                QString* const target = fieldFor(field.key, kind, item);
                if (target == nullptr) {
                    continue;
                }
                SharedTexts* const shared = target == &item.categoryId  ? &categories
                                            : target == &item.extension ? &extensions
                                            : target == &item.year      ? &years
                                                                        : nullptr;
                *target = shared != nullptr ? shared->textOf(field.value) : textOf(field.value);
            }
            if (kind == XtreamListKind::series && item.id.isEmpty()) {
                list.items.removeLast();
            }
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
