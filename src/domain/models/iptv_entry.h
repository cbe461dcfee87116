#pragma once

#include "core/json/json_value.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <utility>

namespace solvanta {

namespace json {
class Writer;
}

// The kind of a catalog entry. The order is part of the stored format's meaning: a name that
// matches no value reads as `live`.
enum class IptvContentType : std::uint8_t { live, movie, series };

// "live", "movie" or "series".
QString iptvContentTypeName(IptvContentType type);
// The value whose name equals `name` exactly; `live` for any other text.
IptvContentType iptvContentTypeFromName(QStringView name);

// Text used as the group of an entry whose source names no category.
QString iptvNoGroupName();

// One playable item of a catalog: a live channel, a movie, or a series (an Xtream series entry has
// no stream address; its episodes are fetched separately).
//
// Catalogs hold well over 100,000 entries and are copied between threads, so the record is a flat
// value of implicitly shared Qt texts: copying one costs a few reference-count increments, empty
// texts and an empty address list allocate nothing, and entries may share one text (a group name)
// without holding it twice.
class IptvEntry {
public:
    // Every field of the record, in the order of the stored form. Build one, then make the entry.
    struct Fields {
        QString id;
        QString name;
        QString url;
        QString group = iptvNoGroupName();
        IptvContentType type = IptvContentType::live;
        QString logoUrl;
        QString tvgId;
        QString seriesId;
        QString tmdbId;
        QString imdbId;
        std::optional<int> year;
        std::optional<int> seasonNumber;
        std::optional<int> episodeNumber;
        QStringList alternateUrls;

        bool operator==(const Fields&) const = default;
    };

    IptvEntry() = default;
    explicit IptvEntry(Fields fields)
        : m_f(std::move(fields)) {}

    const QString& id() const noexcept { return m_f.id; }
    const QString& name() const noexcept { return m_f.name; }
    const QString& url() const noexcept { return m_f.url; }
    const QString& group() const noexcept { return m_f.group; }
    IptvContentType type() const noexcept { return m_f.type; }
    const QString& logoUrl() const noexcept { return m_f.logoUrl; }
    const QString& tvgId() const noexcept { return m_f.tvgId; }
    const QString& seriesId() const noexcept { return m_f.seriesId; }
    const QString& tmdbId() const noexcept { return m_f.tmdbId; }
    const QString& imdbId() const noexcept { return m_f.imdbId; }
    std::optional<int> year() const noexcept { return m_f.year; }
    std::optional<int> seasonNumber() const noexcept { return m_f.seasonNumber; }
    std::optional<int> episodeNumber() const noexcept { return m_f.episodeNumber; }
    const QStringList& alternateUrls() const noexcept { return m_f.alternateUrls; }

    const Fields& fields() const noexcept { return m_f; }

    // A copy with some fields changed: entry.copyWith([](auto& f) { f.name = u"New"_qs; }).
    template <typename Change> IptvEntry copyWith(Change&& change) const {
        Fields f = m_f;
        std::forward<Change>(change)(f);
        return IptvEntry(std::move(f));
    }

    // The catalog entry object, keys in their fixed order, "year" etc. null when absent.
    json::Value toJson() const;
    // Streams the same object into `writer` (for writing whole catalogs without building values).
    void writeJson(json::Writer& writer) const;
    // Reads a catalog entry object. Throws AppError (format) when "id", "name" or "url" is missing
    // or not a string, when the value is no object, or when a present value has the wrong type.
    static IptvEntry fromJson(const json::Value& value);

    bool operator==(const IptvEntry&) const = default;

private:
    Fields m_f;
};

} // namespace solvanta

// Every member is relocatable, so a growing catalog list moves entries with one memory move instead
// of one move construction per field.
Q_DECLARE_TYPEINFO(solvanta::IptvEntry, Q_RELOCATABLE_TYPE);
