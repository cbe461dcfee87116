/*
 * Scores the catalog against the user's favorites, history, progress and channel usage, and cuts
 * the result down to the rows of a page. rank() does the expensive part in one pass over the
 * entries, then sorts and limits the lists. pick() only filters an existing ranking by the search
 * text, so one ranking can serve many searches. The functions work on their arguments alone and
 * keep no state between calls.
 */
#include "features/home/presentation/home_ranking.h"

#include "core/text/lower_case.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

namespace solvanta::home {

namespace {

// Empty text counts as blank too, since all_of holds for an empty range.
bool isBlank(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

bool resumable(const QHash<QString, PlaybackProgress>& progress, const QString& id) {
    const auto it = progress.constFind(id);
    return it != progress.constEnd() && it->canResume();
}

// A stable sort by score, highest first, of values whose score is computed once beforehand.
template <typename T> QList<T> sortedByScore(QList<T> items) {
    // Equal scores keep the order they came in, so titles without any user data stay in catalog
    // order.
    std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) { return a.score > b.score; });
    return items;
}

// The needle must arrive lower-cased; only the title is converted here.
bool matches(const QString& title, const QString& needle) {
    return needle.isEmpty() || text::lowerCased(title).contains(needle);
}

} // namespace

int movieScore(const QString& id, const QSet<QString>& favorites, const QSet<QString>& history,
               const QHash<QString, PlaybackProgress>& progress) {
    // A resumable favorite in the history reaches 40 + 20 + 25 = 85. Completed progress with no
    // bonus gives -15, which sorts below a title without any data at 0.
    int score = 0;
    if (favorites.contains(id)) {
        score += 40;
    }
    if (history.contains(id)) {
        score += 20;
    }
    const auto it = progress.constFind(id);
    if (it != progress.constEnd()) {
        if (it->canResume()) {
            score += 25;
        }
        if (it->completed) {
            score -= 15;
        }
    }
    return score;
}

int seriesScore(const IptvSeries& series, const QSet<QString>& favorites, const QSet<QString>& history,
                const QHash<QString, PlaybackProgress>& progress) {
    bool inHistory = false;
    bool favorite = false;
    bool canResume = false;
    // Flags are gathered instead of sums, so ten favorite episodes still add 40 once. Unlike in
    // movieScore(), completed progress takes nothing off.
    for (const QString& id : series.entryIds()) {
        inHistory = inHistory || history.contains(id);
        favorite = favorite || favorites.contains(id);
        canResume = canResume || resumable(progress, id);
    }
    return (inHistory ? 20 : 0) + (favorite ? 40 : 0) + (canResume ? 25 : 0);
}

double liveScore(const std::optional<ChannelUsage>& usage, bool favorite, const DateTime& now) {
    // Without a known last start, 10000 hours drives 72 - hours far below zero and the clamp turns
    // the recency into 0.
    qint64 hours = 10000;
    if (usage && usage->lastPlayedAt) {
        hours =
            (now.microsecondsSinceEpoch() - usage->lastPlayedAt->microsecondsSinceEpoch()) / 3'600'000'000LL;
    }
    // A start 12 hours ago leaves 60; one dated after now is capped at 72.
    const qint64 recency = std::clamp<qint64>(72 - hours, 0, 72);
    const qint64 minutes =
        usage ? std::clamp<qint64>(
                    std::chrono::duration_cast<std::chrono::minutes>(usage->totalWatchTime).count(), 0, 600)
              : 0;
    const int plays = usage ? usage->playCount : 0;
    // With 3 plays, a start 12 hours ago, 100 minutes watched and a favorite this is 9 + 60 / 12 +
    // 100 / 20 + 2 = 21. Recency adds at most 6 and minutes at most 30, while plays have no cap.
    return 3.0 * plays + double(recency) / 12.0 + double(minutes) / 20.0 + (favorite ? 2.0 : 0.0);
}

HomeRanking rank(const HomeSources& sources) {
    const QSet<QString> favorites(sources.favoriteIds.cbegin(), sources.favoriteIds.cend());
    const QSet<QString> history(sources.historyIds.cbegin(), sources.historyIds.cend());
    HomeRanking out;

    // Continue watching needs to know which remembered titles the catalog still has: the few
    // progress ids are looked for in one pass over the catalog.
    QSet<QString> wanted;
    for (const PlaybackProgress& p : sources.progress) {
        if (p.canResume() && p.mediaType != PlaybackMediaType::LiveChannel) {
            wanted.insert(p.mediaId);
        }
    }
    QSet<QString> present;

    QList<ScoredMovie> movies;
    QList<LiveHighlight> live;
    for (const IptvEntry& e : sources.entries) {
        if (!wanted.isEmpty() && wanted.contains(e.id())) {
            present.insert(e.id());
        }
        if (e.type() == IptvContentType::movie) {
            if (!isBlank(e.url())) {
                movies.append({e, movieScore(e.id(), favorites, history, sources.progress)});
            }
        } else if (e.type() == IptvContentType::live) {
            const auto it = sources.channelUsage.constFind(e.id());
            std::optional<ChannelUsage> usage;
            if (it != sources.channelUsage.constEnd()) {
                usage = *it;
            }
            // Computed before usage is moved into the highlight below.
            const double score = liveScore(usage, favorites.contains(e.id()), sources.now);
            live.append({e, std::move(usage), score});
        }
    }
    out.movies = sortedByScore(std::move(movies));

    QList<ScoredSeries> series;
    series.reserve(sources.series.size());
    for (const IptvSeries& s : sources.series) {
        series.append({s, seriesScore(s, favorites, history, sources.progress)});
    }
    out.series = sortedByScore(std::move(series));

    // Only the leading channels need sorting. The limit is held to the list's size because
    // partial_sort must not be given a middle beyond the end. Unlike the stable sort above, it
    // promises no order among equal scores.
    const qsizetype liveCount = std::min<qsizetype>(liveLimit, live.size());
    std::partial_sort(live.begin(), live.begin() + liveCount, live.end(),
                      [](const LiveHighlight& a, const LiveHighlight& b) { return a.score > b.score; });
    out.live = live.first(liveCount);

    QList<PlaybackProgress> resumableTitles;
    for (const PlaybackProgress& p : sources.progress) {
        // Titles that have left the catalog drop out here. The hash yields its values in no useful
        // order, so the sort below is what orders the row.
        if (present.contains(p.mediaId) && p.canResume() && p.mediaType != PlaybackMediaType::LiveChannel) {
            resumableTitles.append(p);
        }
    }
    std::sort(resumableTitles.begin(), resumableTitles.end(),
              [](const PlaybackProgress& a, const PlaybackProgress& b) { return a.updatedAt > b.updatedAt; });
    out.continueWatching = resumableTitles.first(std::min<qsizetype>(continueLimit, resumableTitles.size()));
    return out;
}

HomePicks pick(const HomeRanking& ranking, const QString& search) {
    const QString needle = text::lowerCased(search.trimmed());
    HomePicks out;
    for (const ScoredMovie& m : ranking.movies) {
        // The ranking is already sorted, so the first ten matches are the best ten and the walk
        // can stop. An empty needle matches everything and yields the top ten.
        if (out.movies.size() == recommendationLimit) {
            break;
        }
        if (matches(m.entry.name(), needle)) {
            out.movies.append(m);
        }
    }
    for (const ScoredSeries& s : ranking.series) {
        if (out.series.size() == recommendationLimit) {
            break;
        }
        if (matches(s.series.title(), needle)) {
            out.series.append(s);
        }
    }
    return out;
}

QString formatDate(const DateTime& date) {
    const QDate d = date.toQDateTime().date();
    return QStringLiteral("%1.%2.%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year());
}

qint64 remainingMinutes(const PlaybackProgress& progress) {
    // With 3599 seconds left this gives 59; a position beyond the duration gives zero or a
    // negative number.
    return std::chrono::duration_cast<std::chrono::minutes>(progress.duration - progress.position).count();
}

} // namespace solvanta::home
