/*
 * Resolves location strings to records of one compile-time table and derives from them what a page
 * needs. match cuts off fragment and query, decodes the path segments and takes the first record
 * whose pattern fits; stackFor, isTopLevel and isPrimary build on it, and pageProperties turns a
 * match into the values for the page. The table is constant and the functions keep no state, so
 * references and pointers to its records stay valid for the whole run.
 */
#include "app/route_table.h"

#include <QUrl>
#include <QUrlQuery>

namespace solvanta::routes {

namespace {

using enum RouteId;
constexpr RouteKind topLevel = RouteKind::TopLevel;
constexpr RouteKind pushed = RouteKind::Pushed;

// In the order of the sidebar; a location is matched against the patterns in this order.
// clang-format off
constexpr RouteRecord routeTable[] = {
    {.id = Home, .name = "home", .pattern = "/",
     .page = "features/home/presentation/HomePage.qml",
     .kind = topLevel, .primary = true, .sidebar = {"home", "home"}},
    {.id = Movies, .name = "movies", .pattern = "/movies",
     .page = "features/catalog/presentation/ContentLibraryPage.qml",
     .kind = topLevel, .primary = true, .sidebar = {"movies", "film"},
     .fixed = {{"titleKey", "Filme"}, {"contentType", "movie"}}},
    {.id = MovieDetail, .name = "movieDetail", .pattern = "/movies/:movieId", .parent = Movies,
     .page = "features/movies/presentation/MovieDetailPage.qml",
     .kind = pushed},
    {.id = Series, .name = "series", .pattern = "/series",
     .page = "features/catalog/presentation/ContentLibraryPage.qml",
     .kind = topLevel, .primary = true, .sidebar = {"series", "television"},
     .fixed = {{"titleKey", "Serien"}, {"contentType", "series"}}},
    {.id = SeriesDetail, .name = "seriesDetail", .pattern = "/series/:seriesId", .parent = Series,
     .page = "features/series/presentation/SeriesDetailPage.qml",
     .kind = pushed, .decimalQuery = "season"},
    {.id = Live, .name = "live", .pattern = "/live",
     .page = "features/live_tv/presentation/LiveTvPage.qml",
     .kind = topLevel, .primary = true, .sidebar = {"liveTv", "broadcast"}},
    {.id = Player, .name = "player", .pattern = "/player",
     .page = "features/player/presentation/EmbeddedPlayerPage.qml",
     .kind = pushed},
    {.id = Favorites, .name = "favorites", .pattern = "/favorites",
     .page = "features/favorites/presentation/FavoritesPage.qml",
     .kind = topLevel, .sidebar = {"favorites", "starOutline"}},
    {.id = Playlists, .name = "playlists", .pattern = "/playlists",
     .page = "features/playlists/presentation/PlaylistsPage.qml",
     .kind = topLevel, .sidebar = {"playlists", "playlist"}},
    {.id = AddPlaylist, .name = "addPlaylist", .pattern = "/playlists/add", .parent = Playlists,
     .page = "features/playlists/presentation/AddPlaylistPage.qml",
     .kind = pushed},
    {.id = EditPlaylist, .name = "editPlaylist", .pattern = "/playlists/edit/:playlistId", .parent = Playlists,
     .page = "features/playlists/presentation/AddPlaylistPage.qml",
     .kind = pushed},
    {.id = Settings, .name = "settings", .pattern = "/settings",
     .page = "features/settings/presentation/SettingsPage.qml",
     .kind = topLevel, .sidebar = {"settings", "gear"}},
};
// clang-format on

// Records are looked up by id as an index.
constexpr bool tableFollowsIds() {
    for (int i = 0; i < int(std::size(routeTable)); ++i) {
        if (static_cast<int>(routeTable[i].id) != i) {
            return false;
        }
    }
    return true;
}
// record indexes the table with the id unchecked, so a record out of order would silently yield
// the wrong page; here it stops the build.
static_assert(tableFollowsIds(), "route records must stand in the order of RouteId");

// Splits "/a/b%2Fc" into decoded segments {"a", "b/c"}; an empty segment inside the path makes
// the location unusable.
std::optional<QStringList> decodedSegments(const QString& path) {
    QStringList out;
    // The root needs its own case: splitting the empty rest after the slash would give one empty
    // segment, which the loop rejects.
    if (path == QLatin1String("/")) {
        return out;
    }
    const QStringList raw = path.mid(1).split(QLatin1Char('/'));
    for (const QString& segment : raw) {
        if (segment.isEmpty()) {
            return std::nullopt;
        }
        // Decoding comes after the split, so an encoded slash stays inside its segment.
        out << QUrl::fromPercentEncoding(segment.toUtf8());
    }
    return out;
}

QStringList patternSegments(const RouteRecord& r) {
    const QString pattern = QString::fromLatin1(r.pattern);
    return pattern == QLatin1String("/") ? QStringList() : pattern.mid(1).split(QLatin1Char('/'));
}

// The path parameters of `segments` under the record's pattern; none when the pattern does not fit.
std::optional<QVariantMap> parametersFor(const RouteRecord& r, const QStringList& segments) {
    const QStringList pattern = patternSegments(r);
    // Equal lengths also keep segments[i] in range below.
    if (pattern.size() != segments.size()) {
        return std::nullopt;
    }
    QVariantMap parameters;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // A ":name" segment accepts whatever stands in its place; literals must be equal, case
        // included. A pattern of literals alone gives an empty map, which still counts as a fit.
        if (pattern[i].startsWith(QLatin1Char(':'))) {
            parameters.insert(pattern[i].mid(1), segments[i]);
        } else if (pattern[i] != segments[i]) {
            return std::nullopt;
        }
    }
    return parameters;
}

std::optional<int> decimalQueryValue(const QString& query, const QString& name) {
    // Form-style decoding, so that "+" reads as a blank as browsers write it.
    QString q = query;
    q.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QUrlQuery items(q);
    if (!items.hasQueryItem(name)) {
        return std::nullopt;
    }
    // A "+2" in the query arrives here as " 2" and gives 2; "%2B2" is decoded to "+2" and gives 2
    // as well.
    return parseDecimal(items.queryItemValue(name, QUrl::FullyDecoded));
}

const RouteRecord* recordOfPath(const QString& path) {
    const auto m = match(path);
    return m ? &record(m->route) : nullptr;
}

} // namespace

std::span<const RouteRecord> table() {
    return routeTable;
}

const RouteRecord& record(RouteId route) {
    return routeTable[static_cast<int>(route)];
}

std::optional<int> parseDecimal(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        ++i;
    }
    if (i == t.size()) {
        return std::nullopt;
    }
    // Only the ASCII digits pass, so digits of other scripts and blanks inside the number give
    // nothing.
    for (qsizetype k = i; k < t.size(); ++k) {
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const int value = t.toInt(&ok, 10);
    // The digits are known to be fine here, so this catches values outside the int range, such as
    // 2147483648.
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

std::optional<RouteMatch> match(const QString& location) {
    if (!location.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    QString rest = location;
    // The fragment goes first, so that a "?" inside it is not taken for the start of the query.
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        rest.truncate(hash);
    }
    QString query;
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        query = rest.mid(question + 1);
        rest.truncate(question);
    }
    QString path = rest;
    // The root keeps its slash. "/movies/" becomes "/movies", while "/movies//" still ends in an
    // empty segment and is refused.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const auto segments = decodedSegments(path);
    if (!segments) {
        return std::nullopt;
    }
    // For "/series/abc%20def?season=2" the segments are "series" and "abc def"; the series detail
    // record fits, with seriesId "abc def" and season 2.
    for (const RouteRecord& r : routeTable) {
        auto parameters = parametersFor(r, *segments);
        if (!parameters) {
            continue;
        }
        RouteMatch m;
        m.route = r.id;
        m.location = location;
        m.path = path;
        m.parameters = std::move(*parameters);
        if (r.decimalQuery) {
            m.season = decimalQueryValue(query, QString::fromLatin1(r.decimalQuery));
        }
        return m;
    }
    return std::nullopt;
}

QList<RouteMatch> stackFor(const RouteMatch& target) {
    QList<RouteMatch> out{target};
    // Each parent is put in front, so "/playlists/edit/7" gives "/playlists" and then itself. The
    // chain of parents must end in a route without one, or the loop would not stop.
    for (auto parent = record(target.route).parent; parent; parent = record(*parent).parent) {
        // Parents are routes without parameters, so their pattern is their location.
        out.prepend(*match(QString::fromLatin1(record(*parent).pattern)));
    }
    return out;
}

bool isTopLevel(const QString& path) {
    // A path that matches no route has no record and counts as not top level.
    const RouteRecord* r = recordOfPath(path);
    return r && r->kind == RouteKind::TopLevel;
}

bool isPrimary(const QString& path) {
    const RouteRecord* r = recordOfPath(path);
    return r && r->primary;
}

QString pageFile(RouteId route) {
    return QString::fromLatin1(record(route).page);
}

QString routeName(RouteId route) {
    return QString::fromLatin1(record(route).name);
}

QVariantMap pageProperties(const RouteMatch& m) {
    const RouteRecord& r = record(m.route);
    // Later inserts replace earlier ones of the same name, so a fixed value wins over a path
    // parameter.
    QVariantMap props = m.parameters;
    for (const FixedPageProperty& p : r.fixed) {
        // Unused slots of the fixed array have a null name.
        if (p.name) {
            props.insert(QString::fromLatin1(p.name), QString::fromLatin1(p.value));
        }
    }
    if (r.decimalQuery) {
        // No value is handed over as undefined.
        props.insert(QString::fromLatin1(r.decimalQuery), m.season ? QVariant(*m.season) : QVariant());
    }
    return props;
}

} // namespace solvanta::routes
