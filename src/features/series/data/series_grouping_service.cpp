/*
 * Gathers loose catalog entries into series. groupSeriesEntries() computes a key for each series
 * entry and collects entries with equal keys in list order; buildSeries() then splits each group
 * into seasons, numbers the episodes and picks the shared details. Until that is done the groups
 * only point into the caller's list, which must not change meanwhile. Numbers come from the
 * entry's fields or from its title, and the same title cleaning serves both the key and the
 * displayed title.
 */
#include "features/series/data/series_grouping_service.h"

#include "core/text/ecma_regex.h"
#include "core/text/lower_case.h"
#include "features/series/data/series_title_markers.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace solvanta {

namespace {

struct PendingEpisode {
    const IptvEntry* entry;
    std::optional<int> episode;
};

// Never empty when built: a new group receives its first entry in the same loop step, so
// buildSeries() may read front().
struct SeriesBuilder {
    QString key;
    std::vector<const IptvEntry*> entries; // the first one opened the group
};

IptvSeries buildSeries(const SeriesBuilder& builder) {
    std::map<int, std::vector<PendingEpisode>> seasons;
    for (const IptvEntry* entry : builder.entries) {
        // An entry without an address yields no episode, but still counts for the ids, the poster
        // and the title. A group of nothing else becomes a series without seasons.
        if (ecma::isBlank(entry->url())) {
            continue;
        }
        const EpisodeNumbers numbers = detectEpisodeNumbers(*entry);
        seasons[numbers.season].push_back({entry, numbers.episode});
    }
    QList<IptvSeason> built;
    built.reserve(static_cast<qsizetype>(seasons.size()));
    for (auto& [number, pending] : seasons) {
        // Numbered episodes come first in ascending order, the others after them. The stable sort
        // keeps catalog order among equal numbers, which all stay in the list, and among entries
        // without one.
        std::stable_sort(pending.begin(), pending.end(),
                         [](const PendingEpisode& a, const PendingEpisode& b) {
                             if (a.episode && b.episode) {
                                 return *a.episode < *b.episode;
                             }
                             return a.episode.has_value() && !b.episode.has_value();
                         });
        // Counted in 64 bits: the episode after number 2147483647 is 2147483648.
        qint64 next = 1;
        // Unnumbered episodes continue after the highest number. For 3, none, 1, none the sorted
        // order is 1, 3, none, none; next becomes 4, and the last two get 4 and 5.
        for (const PendingEpisode& p : pending) {
            if (p.episode) {
                next = std::max(next, qint64(*p.episode) + 1);
            }
        }
        IptvSeason season;
        season.number = number;
        season.episodes.reserve(static_cast<qsizetype>(pending.size()));
        for (const PendingEpisode& p : pending) {
            const qint64 episodeNumber = p.episode ? qint64(*p.episode) : next++;
            season.episodes.append(
                IptvEpisode{p.entry->id(), number, episodeNumber, p.entry->name(), *p.entry});
        }
        built.append(std::move(season));
    }
    QString poster;
    QStringList ids;
    QSet<QString> seen;
    ids.reserve(static_cast<qsizetype>(builder.entries.size()));
    seen.reserve(static_cast<qsizetype>(builder.entries.size()));
    for (const IptvEntry* entry : builder.entries) {
        if (poster.isEmpty() && !ecma::isBlank(entry->logoUrl())) {
            poster = ecma::trimmed(entry->logoUrl());
        }
        // One hash per id: the set grows only for an id it did not hold.
        const qsizetype before = seen.size();
        seen.insert(entry->id());
        if (seen.size() != before) {
            ids.append(entry->id());
        }
    }
    const IptvEntry& first = *builder.entries.front();
    return IptvSeries(builder.key, normalizeSeriesTitle(first.name()), first.group(), poster, first.year(),
                      std::move(built), std::move(ids));
}

} // namespace

QString normalizeSeriesTitle(const QString& raw) {
    const QString trimmedRaw = ecma::trimmed(raw);
    const QString text = series_title::replaceMarkersTrimmed(trimmedRaw);
    // A title made only of markers, such as "S01E02", would end up empty, so the trimmed original
    // is kept.
    return text.isEmpty() ? trimmedRaw : text;
}

EpisodeNumbers detectEpisodeNumbers(const IptvEntry& entry) {
    // One number of its own is enough to leave the title unread: an entry with just episode 5
    // gives season 1, episode 5, and one with just season 2 gives no episode.
    if (entry.seasonNumber() || entry.episodeNumber()) {
        return {entry.seasonNumber().value_or(1), entry.episodeNumber()};
    }
    const series_title::TitleNumbers numbers = series_title::findTitleNumbers(entry.name());
    return {numbers.season, numbers.episode};
}

// The first id that is not blank decides, in the order series, TMDB, IMDb. The prefixes keep equal
// values of different id kinds apart, and lower-casing joins ids that differ only in case.
QString buildSeriesGroupKey(const IptvEntry& entry) {
    if (!ecma::isBlank(entry.seriesId())) {
        return QStringLiteral("series:") + text::lowerCased(ecma::trimmed(entry.seriesId()));
    }
    if (!ecma::isBlank(entry.tmdbId())) {
        return QStringLiteral("tmdb:") + text::lowerCased(ecma::trimmed(entry.tmdbId()));
    }
    if (!ecma::isBlank(entry.imdbId())) {
        return QStringLiteral("imdb:") + text::lowerCased(ecma::trimmed(entry.imdbId()));
    }
    const QString title = normalizeSeriesTitle(entry.name());
    QString key;
    // Room for the prefix (6), the colon (1) and up to 11 characters of year. "Nordlicht S01E02"
    // from 2022 gives "title:nordlicht:2022"; without a year the key ends in the colon.
    key.reserve(title.size() + 18);
    key += u"title:";
    text::appendLowerCased(key, title);
    key += u':';
    if (entry.year()) {
        key += QString::number(*entry.year());
    }
    return key;
}

QList<IptvSeries> groupSeriesEntries(const QList<IptvEntry>& entries) {
    std::vector<SeriesBuilder> builders;
    // Maps a key to an index, not a pointer, because push_back may move the builders.
    QHash<QString, size_t> byKey;
    // Catalogs list the episodes of a series one after another, so most entries join the group the
    // entry before them joined, found without hashing the key.
    size_t last = 0;
    for (const IptvEntry& entry : entries) {
        if (entry.type() != IptvContentType::series) {
            continue;
        }
        const QString key = buildSeriesGroupKey(entry);
        // The empty check must come first, as last is 0 before there is any group. For keys A, A,
        // B, A only the second entry skips the hash lookup.
        if (builders.empty() || builders[last].key != key) {
            auto it = byKey.constFind(key);
            if (it == byKey.constEnd()) {
                it = byKey.insert(key, builders.size());
                builders.push_back({key, {}});
            }
            last = it.value();
        }
        builders[last].entries.push_back(&entry);
    }
    std::vector<std::pair<QString, IptvSeries>> sorted;
    sorted.reserve(builders.size());
    for (const SeriesBuilder& builder : builders) {
        IptvSeries series = buildSeries(builder);
        // Lower-cased once per series instead of in every comparison.
        QString sortKey = text::lowerCased(series.title());
        sorted.emplace_back(std::move(sortKey), std::move(series));
    }
    // QString's operator< compares UTF-16 code units, as the order requires.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<IptvSeries> result;
    result.reserve(static_cast<qsizetype>(sorted.size()));
    for (auto& item : sorted) {
        result.append(std::move(item.second));
    }
    return result;
}

} // namespace solvanta
