#pragma once

#include "domain/models/iptv_entry.h"
#include "domain/models/iptv_series.h"

#include <QList>
#include <QString>
#include <optional>

namespace solvanta {

struct EpisodeNumbers {
    int season = 1;
    std::optional<int> episode;

    bool operator==(const EpisodeNumbers&) const = default;
};

// Turns loose episode entries into series with numbered seasons and episodes. Every function is
// pure and keeps no state, so callers run them on a worker for whole catalogs.

// The series title without episode markers, quality tags and language suffixes.
QString normalizeSeriesTitle(const QString& raw);
// Season and episode from the entry's own numbers, else from its title.
EpisodeNumbers detectEpisodeNumbers(const IptvEntry& entry);
// "series:", "tmdb:", "imdb:" or "title:<title>:<year>" key of the series the entry belongs to.
QString buildSeriesGroupKey(const IptvEntry& entry);
// Groups the series entries (others are ignored), sorted by lower-cased title.
QList<IptvSeries> groupSeriesEntries(const QList<IptvEntry>& entries);

} // namespace solvanta
