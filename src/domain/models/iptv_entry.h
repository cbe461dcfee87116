#pragma once

#include "core/json/json_value.h"

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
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
// Catalogs hold well over 100,000 entries and the same entry sits in the catalog, in the live or
// movie list and in a series' episodes, so the record is an implicitly shared handle to immutable
// fields: a copy is one pointer and one reference count, never a copy of the fields. The fields are
// Qt texts, which entries may share in turn (a group name is held once for the whole catalog).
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

    // An entry with every field at its default. All such entries share one set of fields.
    IptvEntry();
    explicit IptvEntry(Fields fields);

    const QString& id() const noexcept { return m_d->f.id; }
    const QString& name() const noexcept { return m_d->f.name; }
    const QString& url() const noexcept { return m_d->f.url; }
    const QString& group() const noexcept { return m_d->f.group; }
    IptvContentType type() const noexcept { return m_d->f.type; }
    const QString& logoUrl() const noexcept { return m_d->f.logoUrl; }
    const QString& tvgId() const noexcept { return m_d->f.tvgId; }
    const QString& seriesId() const noexcept { return m_d->f.seriesId; }
    const QString& tmdbId() const noexcept { return m_d->f.tmdbId; }
    const QString& imdbId() const noexcept { return m_d->f.imdbId; }
    std::optional<int> year() const noexcept { return m_d->f.year; }
    std::optional<int> seasonNumber() const noexcept { return m_d->f.seasonNumber; }
    std::optional<int> episodeNumber() const noexcept { return m_d->f.episodeNumber; }
    const QStringList& alternateUrls() const noexcept { return m_d->f.alternateUrls; }

    const Fields& fields() const noexcept { return m_d->f; }

    // A copy with some fields changed: entry.copyWith([](auto& f) { f.name = u"New"_qs; }).
    template <typename Change> IptvEntry copyWith(Change&& change) const {
        Fields f = m_d->f;
        std::forward<Change>(change)(f);
        return IptvEntry(std::move(f));
    }

    // True when both handles hold the very same fields (a copy of one entry), not merely equal ones.
    bool sharesFieldsWith(const IptvEntry& other) const noexcept { return m_d == other.m_d; }

    // The catalog entry object, keys in their fixed order, "year" etc. null when absent.
    json::Value toJson() const;
    // Streams the same object into `writer` (for writing whole catalogs without building values).
    void writeJson(json::Writer& writer) const;
    // Reads a catalog entry object. Throws AppError (format) when "id", "name" or "url" is missing
    // or not a string, when the value is no object, or when a present value has the wrong type.
    static IptvEntry fromJson(const json::Value& value);

    // Equal fields, whether shared or not.
    bool operator==(const IptvEntry& other) const { return m_d == other.m_d || m_d->f == other.m_d->f; }

private:
    struct Data : QSharedData {
        explicit Data(Fields fields)
            : f(std::move(fields)) {}
        const Fields f;
    };
    // Never detached: the fields are immutable, so every copy of an entry keeps pointing at them.
    QExplicitlySharedDataPointer<const Data> m_d;
};

} // namespace solvanta

// A handle is one pointer, so a growing catalog list moves entries with one memory move.
Q_DECLARE_TYPEINFO(solvanta::IptvEntry, Q_RELOCATABLE_TYPE);
