#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace solvanta {

// Every page the application can show. Child routes (details, add, edit) lie under their parents.
enum class RouteId {
    Home,
    Movies,
    MovieDetail,
    Series,
    SeriesDetail,
    Live,
    Player,
    Favorites,
    Playlists,
    AddPlaylist,
    EditPlaylist,
    Settings,
};

// One location matched against the route table.
struct RouteMatch {
    RouteId route = RouteId::Home;
    // The location as it was asked for (path with query), and its path alone.
    QString location;
    QString path;
    // Path parameters, percent-decoded: "movieId", "seriesId" or "playlistId".
    QVariantMap parameters;
    // The "season" query parameter of a series detail location, read as a decimal integer.
    std::optional<int> season;

    bool operator==(const RouteMatch&) const = default;
};

namespace routes {

// Matches a location such as "/series/abc%20def?season=2" against the route table. A location
// that is not absolute or names no page gives nothing. One trailing slash is tolerated.
std::optional<RouteMatch> match(const QString& location);

// The pages a jump to this location shows, outermost first: a child route stands on its parent
// (a movie detail page on the movie library, the add page on the playlist list).
QList<RouteMatch> stackFor(const RouteMatch& target);

// A decimal integer with optional sign and surrounding white space; anything else gives nothing.
std::optional<int> parseDecimal(const QString& text);

// Pages reached from the sidebar, where the back request leads home instead of popping.
bool isTopLevel(const QString& path);
// Pages that carry their own menu button in their header on a narrow window.
bool isPrimary(const QString& path);

// The page file of a route inside the QML module ("features/home/presentation/HomePage.qml").
QString pageFile(RouteId route);
// The properties a route hands to its page: the path parameters and what the table fixes
// (title key and content type of the two library routes).
QVariantMap pageProperties(const RouteMatch& match);

QString routeName(RouteId route);

} // namespace routes
} // namespace solvanta
