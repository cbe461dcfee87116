#include "app/route_table.h"

#include <QUrl>
#include <QUrlQuery>

namespace solvanta::routes {

namespace {

struct RouteInfo {
    RouteId id;
    const char* name;
    const char* pageFile;
};

// The page files follow the folder layout of the features; a page whose file does not exist yet
// is shown as an empty page area by the router.
constexpr RouteInfo routeInfos[] = {
    {RouteId::Home, "home", "features/home/presentation/HomePage.qml"},
    {RouteId::Movies, "movies", "features/catalog/presentation/ContentLibraryPage.qml"},
    {RouteId::MovieDetail, "movieDetail", "features/movies/presentation/MovieDetailPage.qml"},
    {RouteId::Series, "series", "features/catalog/presentation/ContentLibraryPage.qml"},
    {RouteId::SeriesDetail, "seriesDetail", "features/series/presentation/SeriesDetailPage.qml"},
    {RouteId::Live, "live", "features/live_tv/presentation/LiveTvPage.qml"},
    {RouteId::Player, "player", "features/player/presentation/EmbeddedPlayerPage.qml"},
    {RouteId::Favorites, "favorites", "features/favorites/presentation/FavoritesPage.qml"},
    {RouteId::Playlists, "playlists", "features/playlists/presentation/PlaylistsPage.qml"},
    {RouteId::AddPlaylist, "addPlaylist", "features/playlists/presentation/AddPlaylistPage.qml"},
    {RouteId::EditPlaylist, "editPlaylist", "features/playlists/presentation/AddPlaylistPage.qml"},
    {RouteId::Settings, "settings", "features/settings/presentation/SettingsPage.qml"},
};

const RouteInfo& infoOf(RouteId id) {
    return routeInfos[static_cast<int>(id)];
}

// Splits "/a/b%2Fc" into decoded segments {"a", "b/c"}; an empty segment inside the path makes
// the location unusable.
std::optional<QStringList> decodedSegments(const QString& path) {
    QStringList out;
    if (path == QLatin1String("/")) {
        return out;
    }
    const QStringList raw = path.mid(1).split(QLatin1Char('/'));
    for (const QString& segment : raw) {
        if (segment.isEmpty()) {
            return std::nullopt;
        }
        out << QUrl::fromPercentEncoding(segment.toUtf8());
    }
    return out;
}

RouteMatch make(RouteId id, const QString& location, const QString& path) {
    RouteMatch m;
    m.route = id;
    m.location = location;
    m.path = path;
    return m;
}

std::optional<RouteMatch> matchSegments(const QStringList& s, const QString& location, const QString& path,
                                        const QString& query) {
    if (s.isEmpty()) {
        return make(RouteId::Home, location, path);
    }
    const QString& first = s[0];
    if (s.size() == 1) {
        static const QList<std::pair<QString, RouteId>> single = {
            {QStringLiteral("movies"), RouteId::Movies},
            {QStringLiteral("series"), RouteId::Series},
            {QStringLiteral("live"), RouteId::Live},
            {QStringLiteral("player"), RouteId::Player},
            {QStringLiteral("favorites"), RouteId::Favorites},
            {QStringLiteral("playlists"), RouteId::Playlists},
            {QStringLiteral("settings"), RouteId::Settings},
        };
        for (const auto& [name, id] : single) {
            if (first == name) {
                return make(id, location, path);
            }
        }
        return std::nullopt;
    }
    if (s.size() == 2 && first == QLatin1String("movies")) {
        RouteMatch m = make(RouteId::MovieDetail, location, path);
        m.parameters.insert(QStringLiteral("movieId"), s[1]);
        return m;
    }
    if (s.size() == 2 && first == QLatin1String("series")) {
        RouteMatch m = make(RouteId::SeriesDetail, location, path);
        m.parameters.insert(QStringLiteral("seriesId"), s[1]);
        // Form-style decoding, so that "+" reads as a blank as browsers write it.
        QString q = query;
        q.replace(QLatin1Char('+'), QLatin1Char(' '));
        const QUrlQuery items(q);
        if (items.hasQueryItem(QStringLiteral("season"))) {
            m.season = parseDecimal(items.queryItemValue(QStringLiteral("season"), QUrl::FullyDecoded));
        }
        return m;
    }
    if (s.size() == 2 && first == QLatin1String("playlists") && s[1] == QLatin1String("add")) {
        return make(RouteId::AddPlaylist, location, path);
    }
    if (s.size() == 3 && first == QLatin1String("playlists") && s[1] == QLatin1String("edit")) {
        RouteMatch m = make(RouteId::EditPlaylist, location, path);
        m.parameters.insert(QStringLiteral("playlistId"), s[2]);
        return m;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> parseDecimal(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        ++i;
    }
    if (i == t.size()) {
        return std::nullopt;
    }
    for (qsizetype k = i; k < t.size(); ++k) {
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const int value = t.toInt(&ok, 10);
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
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const auto segments = decodedSegments(path);
    if (!segments) {
        return std::nullopt;
    }
    return matchSegments(*segments, location, path, query);
}

QList<RouteMatch> stackFor(const RouteMatch& target) {
    auto parent = [](RouteId id) -> std::optional<QString> {
        switch (id) {
        case RouteId::MovieDetail:
            return QStringLiteral("/movies");
        case RouteId::SeriesDetail:
            return QStringLiteral("/series");
        case RouteId::AddPlaylist:
        case RouteId::EditPlaylist:
            return QStringLiteral("/playlists");
        default:
            return std::nullopt;
        }
    };
    QList<RouteMatch> out;
    if (const auto p = parent(target.route)) {
        out << *match(*p);
    }
    out << target;
    return out;
}

bool isTopLevel(const QString& path) {
    static const QStringList paths = {
        QStringLiteral("/"),         QStringLiteral("/movies"),    QStringLiteral("/series"),
        QStringLiteral("/live"),     QStringLiteral("/favorites"), QStringLiteral("/playlists"),
        QStringLiteral("/settings"),
    };
    return paths.contains(path);
}

bool isPrimary(const QString& path) {
    static const QStringList paths = {
        QStringLiteral("/"),
        QStringLiteral("/movies"),
        QStringLiteral("/series"),
        QStringLiteral("/live"),
    };
    return paths.contains(path);
}

QString pageFile(RouteId route) {
    return QString::fromLatin1(infoOf(route).pageFile);
}

QString routeName(RouteId route) {
    return QString::fromLatin1(infoOf(route).name);
}

QVariantMap pageProperties(const RouteMatch& m) {
    QVariantMap props = m.parameters;
    switch (m.route) {
    case RouteId::Movies:
        props.insert(QStringLiteral("titleKey"), QStringLiteral("Filme"));
        props.insert(QStringLiteral("contentType"), QStringLiteral("movie"));
        break;
    case RouteId::Series:
        props.insert(QStringLiteral("titleKey"), QStringLiteral("Serien"));
        props.insert(QStringLiteral("contentType"), QStringLiteral("series"));
        break;
    case RouteId::SeriesDetail:
        // No season is handed over as undefined.
        props.insert(QStringLiteral("season"), m.season ? QVariant(*m.season) : QVariant());
        break;
    default:
        break;
    }
    return props;
}

} // namespace solvanta::routes
