#pragma once

#include "domain/models/iptv_entry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace solvanta {

// One playable episode; `entry` is the catalog entry itself (stream address, artwork).
struct IptvEpisode {
    QString id;
    int seasonNumber = 1;
    // 64 bits: numbering continues after the largest number a source gives (2147483647 at most).
    qint64 episodeNumber = 1;
    QString title;
    IptvEntry entry;

    bool operator==(const IptvEpisode&) const = default;
};

struct IptvSeason {
    int number = 1;
    QList<IptvEpisode> episodes;

    bool operator==(const IptvSeason&) const = default;
};

// A series made of loose catalog entries (or of an Xtream server's season list), identified
// everywhere by its key ("series:", "tmdb:", "imdb:" or "title:" keys).
class IptvSeries {
public:
    IptvSeries() = default;
    IptvSeries(QString key, QString title, QString group, QString posterUrl, std::optional<int> year,
               QList<IptvSeason> seasons, QStringList entryIds)
        : m_key(std::move(key))
        , m_title(std::move(title))
        , m_group(std::move(group))
        , m_posterUrl(std::move(posterUrl))
        , m_year(year)
        , m_seasons(std::move(seasons))
        , m_entryIds(std::move(entryIds)) {}

    const QString& key() const noexcept { return m_key; }
    const QString& title() const noexcept { return m_title; }
    const QString& group() const noexcept { return m_group; }
    const QString& posterUrl() const noexcept { return m_posterUrl; }
    std::optional<int> year() const noexcept { return m_year; }
    // Ascending by number; may be empty.
    const QList<IptvSeason>& seasons() const noexcept { return m_seasons; }
    // The id of every entry of the series, in catalog order, each once.
    const QStringList& entryIds() const noexcept { return m_entryIds; }
    int totalEpisodeCount() const;

    bool operator==(const IptvSeries&) const = default;

private:
    QString m_key;
    QString m_title;
    QString m_group;
    QString m_posterUrl;
    std::optional<int> m_year;
    QList<IptvSeason> m_seasons;
    QStringList m_entryIds;
};

} // namespace solvanta
