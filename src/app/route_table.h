#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <span>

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

// How a route's page is reached: from the sidebar (its back request leads home), or pushed over
// another page (its back request pops).
enum class RouteKind { TopLevel, Pushed };

// One property value the table fixes for a route's page, whatever the location says.
struct FixedPageProperty {
    const char* name = nullptr;
    const char* value = nullptr;
};

// The route's entry in the navigation sidebar; a route without one has no label.
struct SidebarEntry {
    const char* label = nullptr; // the name of its text
    const char* icon = nullptr;
};

// One route of the application. The router, the back rules and the sidebar read these records
// and nothing else.
struct RouteRecord {
    RouteId id;
    const char* name;
    // The path, one segment per "/": a literal, or ":name" for a path parameter the page receives.
    const char* pattern;
    // The route whose page stands below this one after a jump here.
    std::optional<RouteId> parent = std::nullopt;
    // The page's QML file inside the application's QML module.
    const char* page;
    RouteKind kind = RouteKind::Pushed;
    // The page carries its own menu button in its header when the frame has a slide-in menu.
    bool primary = false;
    SidebarEntry sidebar = {};
    FixedPageProperty fixed[2] = {};
    // The name of a query parameter read as a decimal integer and handed to the page under the same
    // name (undefined when absent or unparsable).
    const char* decimalQuery = nullptr;
};

// One location matched against the route table.
struct RouteMatch {
    RouteId route = RouteId::Home;
    // The location as it was asked for (path with query), and its path alone.
    QString location;
    QString path;
    // Path parameters, percent-decoded: "movieId", "seriesId" or "playlistId".
    QVariantMap parameters;
    // The decimal query parameter of the route ("season" of a series detail location).
    std::optional<int> season;

    bool operator==(const RouteMatch&) const = default;
};

namespace routes {

// The route table, in sidebar order.
std::span<const RouteRecord> table();
const RouteRecord& record(RouteId route);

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
// The properties a route hands to its page: the path parameters, the decimal query parameter and
// what the table fixes (title key and content type of the two library routes).
QVariantMap pageProperties(const RouteMatch& match);

QString routeName(RouteId route);

} // namespace routes
} // namespace solvanta
