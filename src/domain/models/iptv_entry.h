#pragma once

#include "core/json/json_value.h"

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <bit>
#include <cstdint>
#include <new>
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
//
// Most fields of an entry are absent (a movie has no series id, a channel no year), so the record
// keeps only the fields that are set, packed behind a small header: a catalog entry takes about
// half the memory a full set of fields would.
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

    const QString& id() const noexcept { return m_d->text(Data::Id); }
    const QString& name() const noexcept { return m_d->text(Data::Name); }
    const QString& url() const noexcept { return m_d->text(Data::Url); }
    const QString& group() const noexcept { return m_d->text(Data::Group); }
    IptvContentType type() const noexcept { return m_d->type; }
    const QString& logoUrl() const noexcept { return m_d->text(Data::LogoUrl); }
    const QString& tvgId() const noexcept { return m_d->text(Data::TvgId); }
    const QString& seriesId() const noexcept { return m_d->text(Data::SeriesId); }
    const QString& tmdbId() const noexcept { return m_d->text(Data::TmdbId); }
    const QString& imdbId() const noexcept { return m_d->text(Data::ImdbId); }
    std::optional<int> year() const noexcept { return m_d->number(Data::Year); }
    std::optional<int> seasonNumber() const noexcept { return m_d->number(Data::SeasonNumber); }
    std::optional<int> episodeNumber() const noexcept { return m_d->number(Data::EpisodeNumber); }
    const QStringList& alternateUrls() const noexcept { return m_d->alternateUrls(); }

    // A copy of every field (the texts shared, not copied).
    Fields fields() const;

    // A copy with some fields changed: entry.copyWith([](auto& f) { f.name = u"New"_qs; }).
    template <typename Change> IptvEntry copyWith(Change&& change) const {
        Fields f = fields();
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
    bool operator==(const IptvEntry& other) const;

private:
    // The header of one record, followed in the same allocation by the texts that are not null (in
    // the order of Text), the alternate addresses when there are any, and the numbers that are set
    // (in the order of Number). An absent text reads as a null text, an absent list as empty.
    class Data : public QSharedData {
    public:
        enum Text : quint8 { Id, Name, Url, Group, LogoUrl, TvgId, SeriesId, TmdbId, ImdbId, TextCount };
        enum Number : quint8 { Year, SeasonNumber, EpisodeNumber, NumberCount };

        static Data* create(Fields&& fields);
        ~Data();
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;
        // Records are allocated with their trailing fields by create().
        static void operator delete(void* p) noexcept;

        const QString& text(Text t) const noexcept {
            const unsigned bit = 1u << t;
            if ((m_present & bit) == 0) {
                return s_absentText;
            }
            return texts()[std::popcount(unsigned(m_present) & (bit - 1))];
        }
        std::optional<int> number(Number n) const noexcept {
            const unsigned bit = 1u << n;
            if ((m_numbers & bit) == 0) {
                return std::nullopt;
            }
            return numbers()[std::popcount(unsigned(m_numbers) & (bit - 1))];
        }
        const QStringList& alternateUrls() const noexcept {
            return (m_present & kAlternatesBit) == 0 ? s_absentList : *alternatesSlot();
        }

        const IptvContentType type;

    private:
        static constexpr unsigned kAlternatesBit = 1u << TextCount;
        static constexpr size_t kHeaderSize = 8; // this class, padded to the alignment of a QString

        Data(IptvContentType t, quint16 present, quint8 numbers)
            : type(t)
            , m_numbers(numbers)
            , m_present(present) {}

        int textCount() const noexcept { return std::popcount(unsigned(m_present) & (kAlternatesBit - 1)); }
        const char* trailing() const noexcept { return reinterpret_cast<const char*>(this) + kHeaderSize; }
        const QString* texts() const noexcept {
            return std::launder(reinterpret_cast<const QString*>(trailing()));
        }
        const QStringList* alternatesSlot() const noexcept {
            return std::launder(
                reinterpret_cast<const QStringList*>(trailing() + textCount() * sizeof(QString)));
        }
        const int* numbers() const noexcept {
            const size_t lists = (m_present & kAlternatesBit) != 0 ? sizeof(QStringList) : 0;
            return std::launder(
                reinterpret_cast<const int*>(trailing() + textCount() * sizeof(QString) + lists));
        }

        static const QString s_absentText;
        static const QStringList s_absentList;

        const quint8 m_numbers;  // bit per Number that is set
        const quint16 m_present; // bit per Text that is not null, then one for the alternate addresses
    };

    // Never detached: the fields are immutable, so every copy of an entry keeps pointing at them.
    QExplicitlySharedDataPointer<const Data> m_d;
};

} // namespace solvanta

// A handle is one pointer, so a growing catalog list moves entries with one memory move.
Q_DECLARE_TYPEINFO(solvanta::IptvEntry, Q_RELOCATABLE_TYPE);
