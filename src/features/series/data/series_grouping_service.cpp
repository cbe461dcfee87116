#include "features/series/data/series_grouping_service.h"

#include "core/text/ecma_regex.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <vector>

namespace solvanta {

namespace {

// Compiled once per process; QRegularExpression is safe to use from several threads.
struct Expressions {
    std::vector<QRegularExpression> titleMarkers;
    std::vector<QRegularExpression> numberPatterns;
    QRegularExpression looseEpisode;

    Expressions() {
        const char16_t* markers[] = {
            u"\\bS(?:eason)?\\s*\\d{1,3}\\s*[-_. ]*E(?:pisode)?\\s*\\d{1,4}\\b",
            u"\\b\\d{1,3}\\s*x\\s*\\d{1,4}\\b",
            u"\\bStaffel\\s*\\d{1,3}\\s*(?:Folge|Episode)\\s*\\d{1,4}\\b",
            u"\\bSeason\\s*\\d{1,3}\\s*Episode\\s*\\d{1,4}\\b",
            u"\\bEpisode\\s*\\d{1,4}\\b",
            u"\\bE\\d{1,4}\\b",
            u"\\s*\\((?:[^)]*\\b(?:HD|FHD|UHD|4K|2160P|1080P|720P|HEVC|H\\.?265)\\b[^)]*)\\)\\s*",
            u"\\b(?:HD|FHD|UHD|4K|2160P|1080P|720P|HEVC|H\\.?265)\\b",
            u"\\s*[-|]\\s*(?:DE|GER|GERMAN|EN|ENG|ENGLISH|AR|ARA|ARABIC)\\s*$",
        };
        for (const char16_t* pattern : markers) {
            titleMarkers.push_back(ecma::compile(QStringView(pattern), true));
        }
        titleMarkers.push_back(ecma::compile(u"\\s*[-\u2013\u2014]+\\s*$", false));
        titleMarkers.push_back(ecma::compile(u"\\s{2,}", false));

        const char16_t* numbers[] = {
            u"\\bS(?:eason)?\\s*(\\d{1,3})\\s*[-_. ]*E(?:pisode)?\\s*(\\d{1,4})\\b",
            u"\\b(\\d{1,3})\\s*x\\s*(\\d{1,4})\\b",
            u"\\bStaffel\\s*(\\d{1,3})\\s*(?:Folge|Episode)\\s*(\\d{1,4})\\b",
            u"\\bSeason\\s*(\\d{1,3})\\s*Episode\\s*(\\d{1,4})\\b",
        };
        for (const char16_t* pattern : numbers) {
            numberPatterns.push_back(ecma::compile(QStringView(pattern), true));
        }
        looseEpisode = ecma::compile(u"\\b(?:Episode|E)\\s*(\\d{1,4})\\b", true);
    }
};

const Expressions& expressions() {
    static const Expressions instance;
    return instance;
}

bool hasAsciiDigit(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

struct PendingEpisode {
    const IptvEntry* entry;
    std::optional<int> episode;
};

struct SeriesBuilder {
    QString key;
    std::vector<const IptvEntry*> entries; // the first one opened the group
};

IptvSeries buildSeries(const SeriesBuilder& builder) {
    std::map<int, std::vector<PendingEpisode>> seasons;
    for (const IptvEntry* entry : builder.entries) {
        if (ecma::isBlank(entry->url())) {
            continue;
        }
        const EpisodeNumbers numbers = detectEpisodeNumbers(*entry);
        seasons[numbers.season].push_back({entry, numbers.episode});
    }
    QList<IptvSeason> built;
    built.reserve(static_cast<qsizetype>(seasons.size()));
    for (auto& [number, pending] : seasons) {
        std::stable_sort(pending.begin(), pending.end(),
                         [](const PendingEpisode& a, const PendingEpisode& b) {
                             if (a.episode && b.episode) {
                                 return *a.episode < *b.episode;
                             }
                             return a.episode.has_value() && !b.episode.has_value();
                         });
        int next = 1;
        for (const PendingEpisode& p : pending) {
            if (p.episode) {
                next = std::max(next, *p.episode + 1);
            }
        }
        IptvSeason season;
        season.number = number;
        season.episodes.reserve(static_cast<qsizetype>(pending.size()));
        for (const PendingEpisode& p : pending) {
            const int episodeNumber = p.episode ? *p.episode : next++;
            season.episodes.append(
                IptvEpisode{p.entry->id(), number, episodeNumber, p.entry->name(), *p.entry});
        }
        built.append(std::move(season));
    }
    QString poster;
    QStringList ids;
    QSet<QString> seen;
    ids.reserve(static_cast<qsizetype>(builder.entries.size()));
    for (const IptvEntry* entry : builder.entries) {
        if (poster.isEmpty() && !ecma::isBlank(entry->logoUrl())) {
            poster = ecma::trimmed(entry->logoUrl());
        }
        if (!seen.contains(entry->id())) {
            seen.insert(entry->id());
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
    QString text = trimmedRaw;
    const Expressions& e = expressions();
    const bool digits = hasAsciiDigit(text);
    for (size_t i = 0; i < e.titleMarkers.size(); ++i) {
        // The six episode markers all need a digit; most titles without one skip them cheaply.
        if (i < 6 && !digits) {
            continue;
        }
        text.replace(e.titleMarkers[i], QStringLiteral(" "));
    }
    text = ecma::trimmed(text);
    return text.isEmpty() ? trimmedRaw : text;
}

EpisodeNumbers detectEpisodeNumbers(const IptvEntry& entry) {
    if (entry.seasonNumber() || entry.episodeNumber()) {
        return {entry.seasonNumber().value_or(1), entry.episodeNumber()};
    }
    const QString& name = entry.name();
    if (!hasAsciiDigit(name)) {
        return {1, std::nullopt};
    }
    const Expressions& e = expressions();
    for (const QRegularExpression& pattern : e.numberPatterns) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch()) {
            return {match.capturedView(1).toInt(), match.capturedView(2).toInt()};
        }
    }
    const QRegularExpressionMatch loose = e.looseEpisode.match(name);
    if (loose.hasMatch()) {
        return {1, loose.capturedView(1).toInt()};
    }
    return {1, std::nullopt};
}

QString buildSeriesGroupKey(const IptvEntry& entry) {
    if (!ecma::isBlank(entry.seriesId())) {
        return QStringLiteral("series:") + ecma::simpleLower(ecma::trimmed(entry.seriesId()));
    }
    if (!ecma::isBlank(entry.tmdbId())) {
        return QStringLiteral("tmdb:") + ecma::simpleLower(ecma::trimmed(entry.tmdbId()));
    }
    if (!ecma::isBlank(entry.imdbId())) {
        return QStringLiteral("imdb:") + ecma::simpleLower(ecma::trimmed(entry.imdbId()));
    }
    QString key = QStringLiteral("title:") + ecma::simpleLower(normalizeSeriesTitle(entry.name())) + u':';
    if (entry.year()) {
        key += QString::number(*entry.year());
    }
    return key;
}

QList<IptvSeries> groupSeriesEntries(const QList<IptvEntry>& entries) {
    std::vector<SeriesBuilder> builders;
    QHash<QString, size_t> byKey;
    for (const IptvEntry& entry : entries) {
        if (entry.type() != IptvContentType::series) {
            continue;
        }
        const QString key = buildSeriesGroupKey(entry);
        auto it = byKey.constFind(key);
        if (it == byKey.constEnd()) {
            it = byKey.insert(key, builders.size());
            builders.push_back({key, {}});
        }
        builders[it.value()].entries.push_back(&entry);
    }
    std::vector<std::pair<QString, IptvSeries>> sorted;
    sorted.reserve(builders.size());
    for (const SeriesBuilder& builder : builders) {
        IptvSeries series = buildSeries(builder);
        QString sortKey = ecma::simpleLower(series.title());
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
