/*
 * Tests how locations become routes and pages, and how the router's stack changes. The cases work
 * on the one AppRouter of the process, which init() brings back to "/" before each of them. The
 * route functions are checked on their own first: matching, parameters, the season query and page
 * groups. The stack rules for go, push, pop and back are checked through the router, and finally
 * each route's QML page is created with the properties the router would give it.
 */
#include "app/app_router.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace solvanta;

// Lets an optional season be a column of test data, which is passed around in QVariants.
Q_DECLARE_METATYPE(std::optional<int>)

class AppRouterTest : public QObject {
    Q_OBJECT

    static QStringList paths(const AppRouter& r) {
        // Bottom of the stack first, so the last location is the page on top.
        QStringList out;
        for (const RouteMatch& m : r.stack()) {
            out << m.location;
        }
        return out;
    }

private slots:
    // Runs before every data row too, so each row starts from a stack of just "/".
    void init() { AppRouter::instance().go(QStringLiteral("/")); }

    // `stack` is what tryGo() must leave behind. Detail and form pages get their parent page below
    // them: "/movies/m1" gives "/movies", then "/movies/m1". The player has no parent and stands
    // alone.
    void everyRouteMatches_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QStringList>("stack");
        const QVariantMap none;
        QTest::newRow("home") << "/"
                              << "home" << none << QStringList{"/"};
        QTest::newRow("movies") << "/movies"
                                << "movies" << none << QStringList{"/movies"};
        QTest::newRow("movie detail")
            << "/movies/m1"
            << "movieDetail" << QVariantMap{{"movieId", "m1"}} << QStringList{"/movies", "/movies/m1"};
        QTest::newRow("series") << "/series"
                                << "series" << none << QStringList{"/series"};
        // The query stays in the location but does not show up among the path parameters.
        QTest::newRow("series detail") << "/series/s1?season=2"
                                       << "seriesDetail" << QVariantMap{{"seriesId", "s1"}}
                                       << QStringList{"/series", "/series/s1?season=2"};
        QTest::newRow("live") << "/live"
                              << "live" << none << QStringList{"/live"};
        QTest::newRow("player") << "/player"
                                << "player" << none << QStringList{"/player"};
        QTest::newRow("favorites") << "/favorites"
                                   << "favorites" << none << QStringList{"/favorites"};
        QTest::newRow("playlists") << "/playlists"
                                   << "playlists" << none << QStringList{"/playlists"};
        QTest::newRow("add playlist") << "/playlists/add"
                                      << "addPlaylist" << none << QStringList{"/playlists", "/playlists/add"};
        // The parameter is decoded to "p 1", while the stack keeps the location as it was written.
        QTest::newRow("edit playlist") << "/playlists/edit/p%201"
                                       << "editPlaylist" << QVariantMap{{"playlistId", "p 1"}}
                                       << QStringList{"/playlists", "/playlists/edit/p%201"};
        QTest::newRow("settings") << "/settings"
                                  << "settings" << none << QStringList{"/settings"};
        // "%2F" must not split the path. It becomes a slash only inside the id, whereas a plain
        // "/movies/a/b" is refused below.
        QTest::newRow("escaped slash and unicode in an id")
            << "/movies/a%2Fb%C3%A4"
            << "movieDetail" << QVariantMap{{"movieId", QString::fromUtf8("a/bä")}}
            << QStringList{"/movies", "/movies/a%2Fb%C3%A4"};
        // One trailing slash is accepted and kept in the location, though it never counts as an
        // empty id: "/playlists/edit/" is refused.
        QTest::newRow("trailing slash") << "/settings/"
                                        << "settings" << none << QStringList{"/settings/"};
        QTest::newRow("fragment ignored") << "/live#x"
                                          << "live" << none << QStringList{"/live#x"};
    }
    void everyRouteMatches() {
        QFETCH(QString, location);
        QFETCH(QString, route);
        QFETCH(QVariantMap, parameters);
        QFETCH(QStringList, stack);
        const auto m = routes::match(location);
        QVERIFY(m);
        QCOMPARE(routes::routeName(m->route), route);
        QCOMPARE(m->parameters, parameters);
        QCOMPARE(m->location, location);

        // Matching alone is checked above; from here the router must reach the same route and
        // build the stack.
        AppRouter& r = AppRouter::instance();
        QVERIFY(r.tryGo(location));
        QCOMPARE(paths(r), stack);
        QCOMPARE(r.routeName(), route);
    }

    // Locations without a leading slash, with a missing id, with too many segments or with a
    // scheme. Each row is named after its location.
    void unknownLocationsAreRefused_data() {
        QTest::addColumn<QString>("location");
        for (const char* l :
             {"", "movies", "/film", "/movies/a/b", "/movies//", "/playlists/edit", "/playlists/edit/",
              "/playlists/remove/1", "/series/a/b", "/player/x", "http://x/"}) {
            QTest::newRow(l) << QString::fromUtf8(l);
        }
    }
    void unknownLocationsAreRefused() {
        QFETCH(QString, location);
        QVERIFY(!routes::match(location));
        AppRouter& r = AppRouter::instance();
        // Pushed before the spy is created, so this change is not counted. It also gives the
        // refused calls a stack of two pages that they must leave alone.
        r.push(QStringLiteral("/movies"));
        QSignalSpy spy(&r, &AppRouter::locationChanged);
        QVERIFY(!r.tryGo(location));
        QVERIFY(!r.tryPush(location));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(paths(r), (QStringList{"/", "/movies"}));
    }

    // Only a whole decimal number counts as a season. Anything else gives no season, but the
    // location still matches.
    void seasonQueryParameter_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<std::optional<int>>("season");
        QTest::newRow("absent") << "/series/s" << std::optional<int>();
        QTest::newRow("three") << "/series/s?season=3" << std::optional<int>(3);
        QTest::newRow("leading zero") << "/series/s?season=007" << std::optional<int>(7);
        QTest::newRow("among others") << "/series/s?x=1&season=12&y" << std::optional<int>(12);
        // Decoded to " 4 ", and the blanks around the number are dropped.
        QTest::newRow("blanks around") << "/series/s?season=%204%20" << std::optional<int>(4);
        QTest::newRow("plus as blank") << "/series/s?season=+5" << std::optional<int>(5);
        // "%2B" decodes to a plus sign, which is allowed in front of the digits.
        QTest::newRow("signed") << "/series/s?season=%2B6" << std::optional<int>(6);
        QTest::newRow("empty") << "/series/s?season=" << std::optional<int>();
        QTest::newRow("word") << "/series/s?season=two" << std::optional<int>();
        QTest::newRow("digits then letters") << "/series/s?season=3a" << std::optional<int>();
        QTest::newRow("real") << "/series/s?season=2.0" << std::optional<int>();
        QTest::newRow("hex") << "/series/s?season=0x10" << std::optional<int>();
        // Larger than an int can hold (2147483647), so it must come out as absent and not as a
        // wrapped number.
        QTest::newRow("too large") << "/series/s?season=99999999999" << std::optional<int>();
        QTest::newRow("sign only") << "/series/s?season=-" << std::optional<int>();
    }
    void seasonQueryParameter() {
        QFETCH(QString, location);
        QFETCH(std::optional<int>, season);
        const auto m = routes::match(location);
        QVERIFY(m);
        QCOMPARE(m->route, RouteId::SeriesDetail);
        QCOMPARE(m->season, season);
        // The page gets a `season` property only when there is one; for a missing key value()
        // returns an invalid QVariant.
        const QVariant handed = routes::pageProperties(*m).value(QStringLiteral("season"));
        QCOMPARE(handed.isValid(), season.has_value());
        if (season) {
            QCOMPARE(handed.toInt(), *season);
        }
    }

    // Compares the whole maps, so an additional property would fail as well. The title is handed
    // over as its German text, which serves as the key for translation.
    void libraryRoutesFixTitleAndType() {
        const QVariantMap movies = routes::pageProperties(*routes::match(QStringLiteral("/movies")));
        QCOMPARE(movies, (QVariantMap{{"titleKey", "Filme"}, {"contentType", "movie"}}));
        const QVariantMap series = routes::pageProperties(*routes::match(QStringLiteral("/series")));
        QCOMPARE(series, (QVariantMap{{"titleKey", "Serien"}, {"contentType", "series"}}));
    }

    void pushPopGo() {
        AppRouter& r = AppRouter::instance();
        QSignalSpy changes(&r, &AppRouter::stackChanged);
        QVERIFY(!r.canPop());
        r.pop(); // nothing below: stays
        QCOMPARE(changes.count(), 0);

        // Unlike tryGo(), push() puts nothing in between: the page lands directly on "/", without
        // "/movies" below it.
        r.push(QStringLiteral("/movies/7"));
        QCOMPARE(paths(r), (QStringList{"/", "/movies/7"}));
        QVERIFY(r.canPop());
        r.push(QStringLiteral("/player"));
        QCOMPARE(r.depth(), 3);
        r.pop();
        QCOMPARE(r.location(), QStringLiteral("/movies/7"));
        // Drops all pages of the stack, not only the top one.
        r.go(QStringLiteral("/live"));
        QCOMPARE(paths(r), QStringList{"/live"});
        QVERIFY(!r.canPop());

        // Two pushes, one pop and one go make four changes, at indexes 0 to 3. The pop refused at
        // the start must not be among them.
        QCOMPARE(changes.count(), 4);
        QCOMPARE(changes.at(0).at(0).value<AppRouter::Change>(), AppRouter::Change::Push);
        QCOMPARE(changes.at(2).at(0).value<AppRouter::Change>(), AppRouter::Change::Pop);
        QCOMPARE(changes.at(3).at(0).value<AppRouter::Change>(), AppRouter::Change::Replace);

        Navigator& nav = r; // the player logic reaches the router through this interface
        nav.push(QStringLiteral("/player"));
        QVERIFY(nav.canPop());
        nav.pop();
        QVERIFY(!nav.canPop());
    }

    // The pages in `pushed` are laid on the "/" that init() leaves. A top-level page other than
    // home goes back to "/" at once, and the others pop a single page.
    void backRules_data() {
        QTest::addColumn<QStringList>("pushed");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("settings goes home") << QStringList{"/settings"} << true << QStringList{"/"};
        // Going home clears the whole stack, so "/movies/1" is not shown again.
        QTest::newRow("top-level pushed on a stack still goes home")
            << QStringList{"/movies/1", "/favorites"} << true << QStringList{"/"};
        QTest::newRow("movie detail pops")
            << QStringList{"/movies", "/movies/1"} << true << QStringList{"/", "/movies"};
        QTest::newRow("player pops") << QStringList{"/player"} << true << QStringList{"/"};
        // Home is top-level too, but with a page below it there is somewhere to go back to, so it
        // pops to the player.
        QTest::newRow("home with a page below pops")
            << QStringList{"/player", "/"} << true << QStringList{"/", "/player"};
        // back() returns false and leaves the stack as it is, so the caller can tell that nothing
        // was done.
        QTest::newRow("home alone is left to the platform") << QStringList{} << false << QStringList{"/"};
    }
    void backRules() {
        QFETCH(QStringList, pushed);
        QFETCH(bool, handled);
        QFETCH(QStringList, after);
        AppRouter& r = AppRouter::instance();
        for (const QString& l : pushed) {
            r.push(l);
        }
        QCOMPARE(r.back(), handled);
        QCOMPARE(paths(r), after);
    }

    // The primary pages are a part of the top-level ones: favorites, playlists and settings are
    // top-level without being primary.
    void pageGroups() {
        for (const char* p : {"/", "/movies", "/series", "/live", "/favorites", "/playlists", "/settings"}) {
            QVERIFY2(routes::isTopLevel(QString::fromLatin1(p)), p);
        }
        for (const char* p : {"/movies/1", "/player", "/playlists/add", "/series/x"}) {
            QVERIFY2(!routes::isTopLevel(QString::fromLatin1(p)), p);
        }
        for (const char* p : {"/", "/movies", "/series", "/live"}) {
            QVERIFY2(routes::isPrimary(QString::fromLatin1(p)), p);
        }
        for (const char* p : {"/favorites", "/playlists", "/settings", "/player", "/movies/1"}) {
            QVERIFY2(!routes::isPrimary(QString::fromLatin1(p)), p);
        }
    }

    // Every route's page is part of the module and takes exactly the properties the router hands
    // it: a required property left unset or a handed property the page lacks fails to create.
    void everyPageLoadsWithWhatTheRouterHandsIt_data() {
        QTest::addColumn<QString>("location");
        // Rows come from the route table itself, so a new route is covered without a change here.
        for (const RouteRecord& r : routes::table()) {
            QString location = QString::fromLatin1(r.pattern);
            // Fills each placeholder with an escaped id: "/movies/:movieId" becomes
            // "/movies/id%201". The page must then receive the decoded "id 1".
            location.replace(QRegularExpression(QStringLiteral(":[A-Za-z]+")), QStringLiteral("id%201"));
            QTest::newRow(r.name) << location;
            // Routes that read a number from the query get a second row with it set, so the page
            // is created both without and with that property.
            if (r.decimalQuery) {
                QTest::newRow(QByteArray(r.name) + " with query")
                    << location + QLatin1Char('?') + QLatin1String(r.decimalQuery) + QLatin1String("=2");
            }
        }
    }
    void everyPageLoadsWithWhatTheRouterHandsIt() {
        QFETCH(QString, location);
        const auto m = routes::match(location);
        QVERIFY(m);
        const QVariantMap page = AppRouter::pageDescription(*m);
        QCOMPARE(page.value("location").toString(), location);
        QCOMPARE(page.value("route").toString(), routes::routeName(m->route));
        const QVariantMap properties = page.value("properties").toMap();
        QCOMPARE(properties, routes::pageProperties(*m));

        // A new engine for each row, declared before the item so that it outlives it.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, page.value("url").toUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> item(component.createWithInitialProperties(properties));
        // Both are checked, as an item can come back while the component still reports errors.
        QVERIFY2(item && component.errors().isEmpty(), qPrintable(component.errorString()));
        // Reads every property back, which shows that the page took the value and did not replace
        // it while being created.
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            QCOMPARE(item->property(qPrintable(it.key())), it.value());
        }
    }
};

// The pages are Qt Quick items and need a GUI application, not just the core one.
QTEST_MAIN(AppRouterTest)
#include "tst_app_router.moc"
