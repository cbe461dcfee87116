#pragma once

#include "core/date_time.h"
#include "domain/models/iptv_entry.h"
#include "domain/models/iptv_series.h"
#include "domain/models/playback_data.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace solvanta::home {

// The rows of the home page, computed from copies of the shared state so that the work can run on a
// background worker. Ranking scores every movie, series and live channel once; picking then keeps
// the ones that match the home search, which alone changes while the user types.

struct HomeSources {
    QList<IptvEntry> entries;
    QList<IptvSeries> series;
    QHash<QString, PlaybackProgress> progress; // by media id
    QHash<QString, ChannelUsage> channelUsage; // by channel id
    QStringList favoriteIds;
    QStringList historyIds;
    DateTime now;
};

struct ScoredMovie {
    IptvEntry entry;
    int score = 0;
};

struct ScoredSeries {
    IptvSeries series;
    int score = 0;
};

struct LiveHighlight {
    IptvEntry entry;
    std::optional<ChannelUsage> usage;
    double score = 0;
};

struct HomeRanking {
    QList<ScoredMovie> movies;                // every movie with a stream address, highest score first
    QList<ScoredSeries> series;               // every grouped series, highest score first
    QList<LiveHighlight> live;                // the first liveLimit channels, highest score first
    QList<PlaybackProgress> continueWatching; // the first continueLimit, newest first
};

struct HomePicks {
    QList<ScoredMovie> movies;  // at most recommendationLimit
    QList<ScoredSeries> series; // at most recommendationLimit
};

inline constexpr int recommendationLimit = 10;
inline constexpr int liveLimit = 8;
inline constexpr int continueLimit = 10;

// +40 favorite, +20 in the history, +25 resumable progress, -15 completed progress.
int movieScore(const QString& id, const QSet<QString>& favorites, const QSet<QString>& history,
               const QHash<QString, PlaybackProgress>& progress);
// +20 when an entry is in the history, +40 when one is a favorite, +25 when one can be resumed.
int seriesScore(const IptvSeries& series, const QSet<QString>& favorites, const QSet<QString>& history,
                const QHash<QString, PlaybackProgress>& progress);
// 3 per start, up to 6 for a start within the last 72 hours, one per 20 minutes watched (at most
// 600 minutes count), 2 for a favorite.
double liveScore(const std::optional<ChannelUsage>& usage, bool favorite, const DateTime& now);

HomeRanking rank(const HomeSources& sources);
// The recommendations whose lower-cased title contains the trimmed, lower-cased search text.
HomePicks pick(const HomeRanking& ranking, const QString& search);

// Day and month with two digits and the year, joined by "." (05.03.2026), from the date as stored.
QString formatDate(const DateTime& date);
// Whole minutes left, truncated toward zero.
qint64 remainingMinutes(const PlaybackProgress& progress);

} // namespace solvanta::home
