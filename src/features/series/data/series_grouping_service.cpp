#include "features/series/data/series_grouping_service.h"

#include "core/text/ecma_regex.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace solvanta {

namespace {

bool hasAsciiDigit(QStringView text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool hasAnyOf(QStringView text, std::u16string_view characters) {
    return std::any_of(text.cbegin(), text.cend(),
                       [characters](QChar c) { return characters.find(c.unicode()) != characters.npos; });
}

// `lowerNeedle` is lower-case ASCII; ASCII letters of `text` match either case, as the expressions'
// ignore-case does.
bool containsAsciiNoCase(QStringView text, std::u16string_view lowerNeedle) {
    const auto lower = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    };
    const qsizetype n = static_cast<qsizetype>(lowerNeedle.size());
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < n && lower(text[i + k].unicode()) == lowerNeedle[static_cast<size_t>(k)]) {
            ++k;
        }
        if (k == n) {
            return true;
        }
    }
    return false;
}

bool hasAdjacentWhiteSpace(QStringView text) {
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (ecma::isWhiteSpace(text[i].unicode()) && ecma::isWhiteSpace(text[i - 1].unicode())) {
            return true;
        }
    }
    return false;
}

// What a title must contain for an expression to have any chance of matching. Titles without it
// skip the expression, which saves most of the matching and changes no result: each check only
// looks for text that every match of its expression holds (letters in either ASCII case, as the
// expressions' ignore-case matches them). The grouping tests compare the result with running every
// expression on a large generated set of titles.
using Precondition = bool (*)(QStringView);

bool seasonEpisodeLetters(QStringView t) {
    return hasAsciiDigit(t) && hasAnyOf(t, u"sS") && hasAnyOf(t, u"eE");
}
bool crossLetter(QStringView t) {
    return hasAsciiDigit(t) && hasAnyOf(t, u"xX");
}
bool staffelWord(QStringView t) {
    return hasAsciiDigit(t) && containsAsciiNoCase(t, u"staffel");
}
bool seasonWord(QStringView t) {
    return hasAsciiDigit(t) && containsAsciiNoCase(t, u"season") && containsAsciiNoCase(t, u"episode");
}
bool episodeWord(QStringView t) {
    return hasAsciiDigit(t) && containsAsciiNoCase(t, u"episode");
}
bool episodeLetter(QStringView t) {
    return hasAsciiDigit(t) && hasAnyOf(t, u"eE");
}
bool parentheses(QStringView t) {
    return hasAnyOf(t, u"(") && hasAnyOf(t, u")");
}
// HD, FHD, UHD, 4K, 2160P, 1080P, 720P, HEVC, H265, H.265.
bool qualityTagText(QStringView t) {
    return containsAsciiNoCase(t, u"hd") || containsAsciiNoCase(t, u"4k") || containsAsciiNoCase(t, u"0p") ||
           containsAsciiNoCase(t, u"hevc") || containsAsciiNoCase(t, u"265");
}
bool languageSeparator(QStringView t) {
    return hasAnyOf(t, u"-|");
}
bool dash(QStringView t) {
    return hasAnyOf(t, u"-\u2013\u2014");
}
bool whiteSpaceRun(QStringView t) {
    return hasAdjacentWhiteSpace(t);
}

struct Expression {
    QRegularExpression expression;
    Precondition precondition;
};

// Compiled once per process; QRegularExpression is safe to use from several threads.
struct Expressions {
    std::vector<Expression> titleMarkers;
    std::vector<Expression> numberPatterns;
    Expression looseEpisode;

    Expressions() {
        const std::pair<const char16_t*, Precondition> markers[] = {
            {u"\\bS(?:eason)?\\s*\\d{1,3}\\s*[-_. ]*E(?:pisode)?\\s*\\d{1,4}\\b", seasonEpisodeLetters},
            {u"\\b\\d{1,3}\\s*x\\s*\\d{1,4}\\b", crossLetter},
            {u"\\bStaffel\\s*\\d{1,3}\\s*(?:Folge|Episode)\\s*\\d{1,4}\\b", staffelWord},
            {u"\\bSeason\\s*\\d{1,3}\\s*Episode\\s*\\d{1,4}\\b", seasonWord},
            {u"\\bEpisode\\s*\\d{1,4}\\b", episodeWord},
            {u"\\bE\\d{1,4}\\b", episodeLetter},
            {u"\\s*\\((?:[^)]*\\b(?:HD|FHD|UHD|4K|2160P|1080P|720P|HEVC|H\\.?265)\\b[^)]*)\\)\\s*",
             parentheses},
            {u"\\b(?:HD|FHD|UHD|4K|2160P|1080P|720P|HEVC|H\\.?265)\\b", qualityTagText},
            {u"\\s*[-|]\\s*(?:DE|GER|GERMAN|EN|ENG|ENGLISH|AR|ARA|ARABIC)\\s*$", languageSeparator},
        };
        for (const auto& [pattern, precondition] : markers) {
            titleMarkers.push_back({ecma::compile(QStringView(pattern), true), precondition});
        }
        titleMarkers.push_back({ecma::compile(u"\\s*[-\u2013\u2014]+\\s*$", false), dash});
        titleMarkers.push_back({ecma::compile(u"\\s{2,}", false), whiteSpaceRun});

        const std::pair<const char16_t*, Precondition> numbers[] = {
            {u"\\bS(?:eason)?\\s*(\\d{1,3})\\s*[-_. ]*E(?:pisode)?\\s*(\\d{1,4})\\b", seasonEpisodeLetters},
            {u"\\b(\\d{1,3})\\s*x\\s*(\\d{1,4})\\b", crossLetter},
            {u"\\bStaffel\\s*(\\d{1,3})\\s*(?:Folge|Episode)\\s*(\\d{1,4})\\b", staffelWord},
            {u"\\bSeason\\s*(\\d{1,3})\\s*Episode\\s*(\\d{1,4})\\b", seasonWord},
        };
        for (const auto& [pattern, precondition] : numbers) {
            numberPatterns.push_back({ecma::compile(QStringView(pattern), true), precondition});
        }
        looseEpisode = {ecma::compile(u"\\b(?:Episode|E)\\s*(\\d{1,4})\\b", true), episodeLetter};
    }
};

const Expressions& expressions() {
    static const Expressions instance;
    return instance;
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
    for (const Expression& marker : expressions().titleMarkers) {
        // Checked on the text as it is now: earlier replacements may have removed what a later
        // expression needs, or (only white space is ever inserted) joined white space into a run.
        if (marker.precondition(text)) {
            text.replace(marker.expression, QStringLiteral(" "));
        }
    }
    text = ecma::trimmed(text);
    return text.isEmpty() ? trimmedRaw : text;
}

EpisodeNumbers detectEpisodeNumbers(const IptvEntry& entry) {
    if (entry.seasonNumber() || entry.episodeNumber()) {
        return {entry.seasonNumber().value_or(1), entry.episodeNumber()};
    }
    const QString& name = entry.name();
    const Expressions& e = expressions();
    for (const Expression& pattern : e.numberPatterns) {
        if (!pattern.precondition(name)) {
            continue;
        }
        const QRegularExpressionMatch match = pattern.expression.match(name);
        if (match.hasMatch()) {
            return {match.capturedView(1).toInt(), match.capturedView(2).toInt()};
        }
    }
    if (e.looseEpisode.precondition(name)) {
        const QRegularExpressionMatch loose = e.looseEpisode.expression.match(name);
        if (loose.hasMatch()) {
            return {1, loose.capturedView(1).toInt()};
        }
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
