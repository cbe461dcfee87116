/*
 * Drives the playlist list and the add/edit form with real mouse and key events in a window built
 * from a QML harness, then checks both what the pages show and what the controller holds. open()
 * sets the route and builds the window on its first use in a test; find(), inside() and card()
 * look items up by object name, and click() and typeInto() act on them. Pages react after the
 * event has been delivered, so effects are mostly polled with the QTRY macros, while fixed waits
 * stand before checks that nothing has happened. Data directory, server, engine and controller
 * last for the whole run; init() empties the list and the request log and cleanup() drops the
 * window, which keeps the tests apart.
 */
#include "app/app_context.h"
#include "app/app_router.h"
#include "app/app_theme.h"
#include "core/channels/method_channel.h"
#include "features/playlists/data/playlist_source_service.h"
#include "features/playlists/data/playlist_store.h"

#include "support/await_task.h"
#include "support/item_places.h"
#include "support/loopback_http_server.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace solvanta;
using test::HttpResponse;

namespace {

// Six bullets, whatever the length of the hidden text: "anna" and "s3cret" are both expected as
// this same string.
const QString kMask = QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022");
// One entry that the tests expect to be counted as one live channel, no films and no series. The
// server's routes and the file of the dialog test both use it, so a change here also changes the
// expected counts.
const QByteArray kOneChannel =
    "#EXTM3U\n#EXTINF:-1 group-title=\"News\",Kanal Eins\nhttp://127.0.0.1:9/eins.ts\n";

// Builds a playlist as it would look after an earlier source test, without asking the server. A
// verified one carries one channel and the counts 1/0/0, an unverified one zeros throughout. It is
// created disabled, so a test that needs an active playlist names it in setPlaylists().
Playlist stored(const QString& id, const QString& name, const QString& source, bool verified = true) {
    return Playlist({.id = id,
                     .name = name,
                     .type = PlaylistType::m3uUrl,
                     .source = source,
                     .channelCount = verified ? 1 : 0,
                     .lastUpdated = DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 7), QTime(18, 4, 9))),
                     .enabled = false,
                     .verified = verified,
                     .contentCounts = verified ? PlaylistContentCounts{1, 0, 0} : PlaylistContentCounts{}});
}

} // namespace

// The two playlist pages in the application frame, clicked and typed into as a user does. The
// playlists live in the application's controller over a temporary data directory; sources are
// served by the loopback server.
class PlaylistPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> m_dir;
    std::unique_ptr<test::LoopbackHttpServer> m_server;
    std::unique_ptr<QQmlEngine> m_engine;
    // Declared after the engine and so destroyed before it: the items in the window need the
    // engine that created them for as long as they live.
    std::unique_ptr<QQuickWindow> m_window;

    PlaylistsController& playlists() { return *AppContext::instance().playlists(); }

    // The controller's list replaced by `list`; `activeId` names the active one.
    void setPlaylists(const QList<Playlist>& list, const QString& activeId = {}) {
        // Takes the first id anew in each round and waits for the removal to finish, so the next
        // round sees the shortened list. No reference into the list is held while it changes.
        while (!playlists().state().isEmpty()) {
            test::awaitTask(playlists().remove(playlists().state().first().id()));
        }
        // Added one after the other, which lets tests address the playlists by index: the first of
        // `list` is expected at state().at(0).
        for (const Playlist& p : list) {
            test::awaitTask(playlists().add(p));
        }
        if (!activeId.isEmpty()) {
            test::awaitTask(playlists().setActive(activeId));
        }
    }

    // Returns a copy of the first playlist with exactly this name, or nullopt. The copy stays
    // usable when the controller's list changes afterwards.
    std::optional<Playlist> playlistNamed(const QString& name) {
        for (const Playlist& p : playlists().state()) {
            if (p.name() == name) {
                return p;
            }
        }
        return std::nullopt;
    }

    // Goes to the location before the window exists, so that a new frame starts on the wanted
    // page. The result is true only once the window is exposed and the page of the current route
    // is visible; each of the two waits has its own time limit.
    bool open(const QString& location, int width = 1280) {
        AppRouter::instance().go(location);
        if (!m_window) {
            QQmlComponent component(m_engine.get(), QUrl::fromLocalFile(QStringLiteral(
                                                        SOLVANTA_TEST_DATA_DIR "/frame/ShellHarness.qml")));
            // The cast gives null both when the component failed to load and when its root is not
            // a window, so one check covers both cases and the component's errors are printed.
            m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
            if (!m_window) {
                qWarning() << component.errors();
                return false;
            }
        }
        // Outside the branch above, so a window that is already open takes the requested width
        // too.
        m_window->resize(width, 900);
        return QTest::qWaitForWindowExposed(m_window.get()) &&
               QTest::qWaitFor([&] { return page() != nullptr; }, 5000);
    }

    // Walks the visual tree breadth first, from the window's content item down. Visual children
    // are followed rather than QObject children, because an item's place on screen depends on its
    // parent item and not on its owner.
    QList<QQuickItem*> allItems() const {
        QList<QQuickItem*> out;
        QList<QQuickItem*> todo{m_window->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem* item = todo.takeFirst();
            out << item;
            todo << item->childItems();
        }
        return out;
    }
    // The visible item of that name on the current page or in a dialog over it.
    QQuickItem* find(const QString& name) const {
        // isVisible() also takes the ancestors into account, so an item in a hidden part counts as
        // absent. That is why `!find(...)` serves as the check that something is not shown. With
        // equal names the item nearest the root wins.
        for (QQuickItem* item : allItems()) {
            if (item->objectName() == name && item->isVisible()) {
                return item;
            }
        }
        return nullptr;
    }
    QQuickItem* page() const { return find(QStringLiteral("page-") + AppRouter::instance().routeName()); }
    // Searches below `parent` only, which is needed for the cards, as they repeat the same child
    // names. Unlike find() it returns hidden items as well, so a test can ask a spinner for its
    // visibility. A null parent gives null.
    static QQuickItem* inside(QQuickItem* parent, const QString& name) {
        QList<QQuickItem*> todo = parent ? parent->childItems() : QList<QQuickItem*>();
        while (!todo.isEmpty()) {
            QQuickItem* item = todo.takeFirst();
            if (item->objectName() == name) {
                return item;
            }
            todo << item->childItems();
        }
        return nullptr;
    }
    QQuickItem* card(const QString& id) const { return find(QStringLiteral("playlistCard-") + id); }
    // A missing item reads as an empty string. A comparison with "" therefore does not show that
    // the item exists, while a comparison with real text does.
    QString textOf(QQuickItem* item) const { return item ? item->property("text").toString() : QString(); }
    // The message under the input of that name.
    QString errorUnder(const QString& fieldName) const {
        // Climbs from the input through its ancestors to the first one that holds a "fieldError"
        // and reads that one. A message found while `box` is still the input itself is passed
        // over. A hidden message gives "", and a missing input or message gives "<no field>", so a
        // check for "no error" fails if the input cannot be found.
        QQuickItem* field = find(fieldName);
        for (QQuickItem* box = field; box; box = box->parentItem()) {
            if (QQuickItem* error = inside(box, QStringLiteral("fieldError")); error && box != field) {
                return error->isVisible() ? textOf(error) : QString();
            }
        }
        return QStringLiteral("<no field>");
    }

    // The window has drawn twice more since now: every layout pending now has been done.
    bool drawn() {
        QQuickItem* pageView = find(QStringLiteral("pageView"));
        if (!pageView || !QTest::qWaitFor([&] { return !pageView->property("busy").toBool(); }, 5000)) {
            return false;
        }
        // The spy is set up only after the page view has come to rest, so frames of the slide are
        // not counted.
        QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
        for (int i = 0; i < 2; ++i) {
            // An idle window draws nothing by itself, so each round asks for a frame and then
            // waits for it to be swapped.
            m_window->update();
            if (!frames.wait(5000)) {
                return false;
            }
        }
        return true;
    }
    // The scene places of the current page's visible named items.
    QMap<QString, QPointF> placesOnPage() const { return test::visibleNamedItemPlaces(page()); }

    // Returns whether the click was sent, not whether it had an effect; callers check the effect
    // themselves. A null, hidden or disabled item gives false, so the result of find() or inside()
    // can be passed in unchecked.
    bool click(QQuickItem* item) {
        if (!item || !item->isVisible() || !item->isEnabled()) {
            return false;
        }
        // The page view takes no input while a page slides in.
        QQuickItem* pageView = find(QStringLiteral("pageView"));
        if (!pageView || !QTest::qWaitFor([&] { return !pageView->property("busy").toBool(); }, 5000)) {
            return false;
        }
        // The middle is taken in the item's own coordinates and then mapped to the scene: an
        // unscaled item of 100 x 40 at scene position (20, 10) is clicked at (70, 30).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }
    bool click(const QString& name) { return click(find(name)); }
    // Appends to what the input already holds. The click gives it the focus and End moves the
    // cursor behind the text, so typing " neu" into "Zweite" leaves "Zweite neu".
    bool typeInto(const QString& name, const QString& text) {
        QQuickItem* field = find(name);
        if (!click(field)) {
            return false;
        }
        QTest::keyClick(m_window.get(), Qt::Key_End);
        for (const QChar c : text) {
            // Keys are sent as Latin-1 characters, so `text` has to stay within that set; a
            // character outside it would become 0.
            QTest::keyClick(m_window.get(), c.toLatin1());
        }
        // Only the end is compared because older text may stand in front. This catches lost keys
        // here instead of in a later check that would be harder to read.
        if (!field->property("text").toString().endsWith(text)) {
            qWarning() << "typed" << text << "into" << name << "which shows" << field->property("text")
                       << m_window->activeFocusItem() << field->mapToScene({0, 0}) << field->isEnabled()
                       << field->property("readOnly");
            return false;
        }
        return true;
    }

private slots:
    // The order matters: the data directory and the sealing are in place before the first save,
    // and the empty list is written before playlists() is first used. Waiting for loaded() keeps
    // the tests from changing a list that is still being read.
    void initTestCase() {
        m_dir = std::make_unique<test::TempDataDir>();
        test::installKeyFileSealing();
        // No file would give the demo playlist: the run starts with none.
        test::awaitTask(PlaylistStore::save({}));
        m_server = std::make_unique<test::LoopbackHttpServer>();
        m_server->setRoute("/eins.m3u", HttpResponse::ok(kOneChannel, "audio/x-mpegurl"));
        m_server->setRoute("/zwei.m3u", HttpResponse::ok(kOneChannel, "audio/x-mpegurl"));
        // Any path without a route answers 404; the test of the failing source relies on this for
        // "/fehlt.m3u".
        m_server->setFallback(HttpResponse::withStatus(404, "not here"));
        QVERIFY(QTest::qWaitFor([&] { return playlists().loaded(); }, 10000));
        // The theme is installed before the engine exists, and so before any QML is loaded.
        AppTheme::install();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }
    // Runs before each test and each data row. Qt Test forgets the patterns given to
    // failOnWarning() when a test function ends, so the call belongs here and not in
    // initTestCase().
    void init() {
        // A binding loop means a layout computed twice with different results: a fault of the page.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop detected")));
        setPlaylists({});
        // Cleared last, so that requestCount() and requestsTo() count only what the test itself
        // sets off.
        m_server->clearRequests();
    }
    // Runs after a failed test too, so no dialog or half-filled form reaches the next one; open()
    // then builds a new window in the same engine.
    void cleanup() { m_window.reset(); }
    void cleanupTestCase() {
        channels::MethodChannelRegistry::removeHandler(PlaylistSourceService::fileDialogChannel);
    }

    void typeSwitchEmptiesTheSourceAndShowsTheAccountInputs() {
        QVERIFY(open(QStringLiteral("/playlists/add")));
        QCOMPARE(textOf(find("playlistFormTitle")), QStringLiteral("Playlist hinzufügen"));
        QVERIFY(!find("playlist-username"));
        // The source is filled first, as otherwise the emptying by the switch of type could not be
        // seen.
        QVERIFY(typeInto("playlist-source", m_server->url("/eins.m3u")));
        QVERIFY(click("type-xtream"));
        QTRY_COMPARE(textOf(find("playlist-source")), QString());
        QVERIFY(find("playlist-username"));
        QVERIFY(find("playlist-password"));
        QVERIFY(!find("choose-m3u-file"));
        QVERIFY(click("type-m3uFile"));
        QTRY_VERIFY(find("choose-m3u-file"));
        // For a file the input is expected to be read-only, so its path comes from the dialog and
        // not from the keyboard.
        QVERIFY(find("playlist-source")->property("readOnly").toBool());
        QVERIFY(!find("playlist-username"));
    }

    void xtreamWithoutPasswordIsRefusedWithoutATest() {
        QVERIFY(open(QStringLiteral("/playlists/add")));
        QVERIFY(click("type-xtream"));
        QVERIFY(typeInto("playlist-name", QStringLiteral("Konto")));
        QVERIFY(typeInto("playlist-source", m_server->baseUrl()));
        QVERIFY(typeInto("playlist-username", QStringLiteral("anna")));
        QVERIFY(click("save-playlist"));
        QTRY_COMPARE(errorUnder("playlist-password"), QStringLiteral("Erforderlich"));
        // An empty result also shows that these inputs have a message item of their own reach,
        // since errorUnder() would otherwise return "<no field>".
        QCOMPARE(errorUnder("playlist-username"), QString());
        QCOMPARE(errorUnder("playlist-name"), QString());
        // Gives a request that should not have been sent time to arrive before zero is checked;
        // polling would succeed at once and prove nothing.
        QTest::qWait(200);
        QCOMPARE(m_server->requestCount(), 0);
        QVERIFY(find("save-playlist")->isEnabled());
        QCOMPARE(AppRouter::instance().path(), QStringLiteral("/playlists/add"));
        QVERIFY(playlists().state().isEmpty());
    }

    void emptyInputsShowTheirMessages() {
        QVERIFY(open(QStringLiteral("/playlists/add")));
        // Three blanks count as no name: the same message is expected as for an empty input.
        QVERIFY(typeInto("playlist-name", QStringLiteral("   ")));
        QVERIFY(click("test-source"));
        QTRY_COMPARE(errorUnder("playlist-name"), QStringLiteral("Bitte einen Namen eingeben."));
        QCOMPARE(errorUnder("playlist-source"), QStringLiteral("Bitte eine Quelle angeben."));
        QVERIFY(!find("testResult"));
    }

    // `answer` is the object name of the button to click; an empty one stands for the Escape key,
    // which has to act like "Abbrechen".
    void failedTestAsksBeforeSaving_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Abbrechen") << "cancel-save-playlist" << false;
        QTest::newRow("Trotzdem speichern") << "save-playlist-anyway" << true;
        QTest::newRow("closed with Escape") << "" << false;
    }
    void failedTestAsksBeforeSaving() {
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        // The existing active playlist serves both outcomes: after a refusal it must still be the
        // only one, and after saving anyway it must have given up being active to the new one.
        setPlaylists({stored("1", "Alt", m_server->url("/zwei.m3u"))}, "1");
        QVERIFY(open(QStringLiteral("/playlists/add")));
        QVERIFY(typeInto("playlist-name", QStringLiteral("Kaputt")));
        QVERIFY(typeInto("playlist-source", m_server->url("/fehlt.m3u")));
        QVERIFY(click("save-playlist"));
        // Allows more than the five seconds QTRY macros wait by default, since the source test has
        // to run and fail before the question appears.
        QTRY_VERIFY_WITH_TIMEOUT(find("save-playlist-anyway"), 15000);
        QVERIFY(m_server->requestsTo("/fehlt.m3u").size() > 0);
        // The failed test is shown behind the question.
        QCOMPARE(
            textOf(find("testResultText")),
            QStringLiteral(
                "Die Quelle konnte nicht bestätigt werden. Prüfe Adresse, Zugangsdaten und Verbindung."));
        QCOMPARE(
            textOf(find("unconfirmedQuestion")),
            QStringLiteral("Die Quelle konnte nicht bestätigt werden. Prüfe Adresse, Zugangsdaten und "
                           "Verbindung.\n\nDu kannst die Playlist trotzdem speichern und die Daten später "
                           "erneut prüfen."));
        if (answer.isEmpty()) {
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        } else {
            QVERIFY(click(answer));
        }
        QTRY_VERIFY(!find("save-playlist-anyway"));
        if (!saved) {
            QTest::qWait(200);
            QCOMPARE(AppRouter::instance().path(), QStringLiteral("/playlists/add"));
            QCOMPARE(playlists().state().size(), 1);
            QVERIFY(find("save-playlist")->isEnabled());
            return;
        }
        QTRY_COMPARE(AppRouter::instance().path(), QStringLiteral("/playlists"));
        const auto added = playlistNamed(QStringLiteral("Kaputt"));
        QVERIFY(added);
        QVERIFY(!added->verified());
        QVERIFY(added->enabled());
        // The reason for the failed test is stored with the playlist. Only the start is compared,
        // so the wording after it may vary.
        QVERIFY(added->statusMessage().startsWith(QStringLiteral("Serverfehler: ")));
        QVERIFY(!playlistNamed(QStringLiteral("Alt"))->enabled());
        QTRY_VERIFY(card(added->id()));
        QCOMPARE(textOf(inside(card(added->id()), "testBadge")), QStringLiteral("UNBESTÄTIGT"));
        QCOMPARE(textOf(inside(card(added->id()), "activeBadge")), QStringLiteral("AKTIV"));
    }

    void savingWithoutATestTestsFirst() {
        QVERIFY(open(QStringLiteral("/playlists/add")));
        // Typed with blanks on both sides and looked up below as "Eins", so the form has to trim
        // the name before it is saved.
        QVERIFY(typeInto("playlist-name", QStringLiteral("  Eins  ")));
        QVERIFY(typeInto("playlist-source", m_server->url("/eins.m3u")));
        QVERIFY(click("save-playlist"));
        QTRY_COMPARE_WITH_TIMEOUT(AppRouter::instance().path(), QStringLiteral("/playlists"), 15000);
        QVERIFY(!m_server->requestsTo("/eins.m3u").isEmpty());
        const auto added = playlistNamed(QStringLiteral("Eins"));
        QVERIFY(added);
        QVERIFY(added->verified());
        QCOMPARE(added->contentCounts().live, 1);
        QCOMPARE(added->source(), m_server->url("/eins.m3u"));
        QTRY_VERIFY(card(added->id()));
        QCOMPARE(textOf(inside(card(added->id()), "testBadge")), QStringLiteral("GETESTET"));
        QCOMPARE(textOf(inside(card(added->id()), "cardCounts")),
                 QStringLiteral("1 Live TV · 0 Filme · 0 Serien"));
        // The summary carries today's date because the playlist was saved just now, unlike those
        // from stored(), which have a fixed one.
        QCOMPARE(textOf(inside(card(added->id()), "cardSummary")),
                 QStringLiteral("M3U-URL · 1 Inhalte · aktualisiert %1")
                     .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    }

    void aFailedSaveKeepsTheFormOpenWithItsReason() {
        // A folder where the list's file belongs: the save cannot replace it.
        const QString file = m_dir->file(QStringLiteral("playlists.json"));
        // remove() fails if there is no file, so this relies on the list having been saved before;
        // initTestCase() has already done that.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));
        QVERIFY(open(QStringLiteral("/playlists/add")));
        QVERIFY(typeInto("playlist-name", QStringLiteral("Eins")));
        QVERIFY(typeInto("playlist-source", m_server->url("/eins.m3u")));
        QVERIFY(click("save-playlist"));
        QTRY_VERIFY_WITH_TIMEOUT(find("playlistFormError"), 15000);
        QVERIFY2(textOf(find("playlistFormError"))
                     .startsWith(QStringLiteral("Die Playlist konnte nicht gespeichert werden: ")),
                 qPrintable(textOf(find("playlistFormError"))));
        // Staying on the form with the button enabled lets the user try again without typing the
        // entries anew.
        QCOMPARE(AppRouter::instance().path(), QStringLiteral("/playlists/add"));
        QVERIFY(find("save-playlist")->isEnabled());
        // The later tests save to the same path, so the folder has to make way for a file again.
        QVERIFY(QDir(file).removeRecursively());
    }

    void aSuccessfulResultLastsUntilTheSourceChanges() {
        QVERIFY(open(QStringLiteral("/playlists/add")));
        QVERIFY(typeInto("playlist-name", QStringLiteral("Eins")));
        QVERIFY(typeInto("playlist-source", m_server->url("/eins.m3u")));
        QVERIFY(click("test-source"));
        QTRY_VERIFY_WITH_TIMEOUT(find("testResult"), 15000);
        QCOMPARE(textOf(find("testResultText")), QStringLiteral("Quelle bestätigt"));
        QCOMPARE(textOf(find("testResultCounts")), QStringLiteral("1 Live TV · 0 Filme · 0 Serien"));
        // Name and EPG address have no part in the source test, so changing them must keep the
        // result. One more character in the source makes it a different source, and the result has
        // to go.
        QVERIFY(typeInto("playlist-name", QStringLiteral("x")));
        QVERIFY(typeInto("playlist-epg", QStringLiteral("http://h/epg.xml")));
        QVERIFY(find("testResult"));
        QVERIFY(typeInto("playlist-source", QStringLiteral("x")));
        QTRY_VERIFY(!find("testResult"));
    }

    void editingAnInactivePlaylistKeepsItInactive() {
        setPlaylists({stored("1", "Erste", m_server->url("/eins.m3u")),
                      stored("2", "Zweite", m_server->url("/zwei.m3u"))},
                     "1");
        QVERIFY(open(QStringLiteral("/playlists")));
        QTRY_VERIFY(card("2"));
        // Each card has its own "editPlaylist", so the button is looked up inside card 2; find()
        // would return the first one on the page.
        QVERIFY(click(inside(card("2"), "editPlaylist")));
        QTRY_COMPARE(AppRouter::instance().path(), QStringLiteral("/playlists/edit/2"));
        QTRY_COMPARE(textOf(find("playlist-name")), QStringLiteral("Zweite"));
        QCOMPARE(textOf(find("playlistFormTitle")), QStringLiteral("Playlist bearbeiten"));
        QCOMPARE(textOf(find("playlist-source")), m_server->url("/zwei.m3u"));
        // The stored test result is shown, and reused: saving asks the server nothing.
        QCOMPARE(textOf(find("testResultText")), QStringLiteral("Quelle bestätigt"));
        QVERIFY(typeInto("playlist-name", QStringLiteral(" neu")));
        QVERIFY(click("save-playlist"));
        QTRY_COMPARE(AppRouter::instance().path(), QStringLiteral("/playlists"));
        // init() cleared the log, so zero means that neither opening the form nor saving has
        // fetched the source.
        QCOMPARE(m_server->requestsTo("/zwei.m3u").size(), 0);
        QCOMPARE(playlists().state().size(), 2);
        // Index 1 as before the edit: the entry is changed in place, neither moved to the end nor
        // added a second time.
        QCOMPARE(playlists().state().at(1).name(), QStringLiteral("Zweite neu"));
        QVERIFY(!playlists().state().at(1).enabled());
        QVERIFY(playlists().state().at(0).enabled());
        QTRY_COMPARE(textOf(inside(card("2"), "cardName")), QStringLiteral("Zweite neu"));
        QCOMPARE(textOf(inside(card("2"), "activeBadge")), QStringLiteral("INAKTIV"));
    }

    void cardsMaskCredentials_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        // Both %1 are replaced by the single arg(kMask), so user name and password show the same
        // six bullets, while host, port and the type parameter stay readable.
        QTest::newRow("get.php")
            << "http://h:8080/get.php?username=anna&password=s3cret&type=m3u_plus"
            << QStringLiteral("http://h:8080/get.php?username=%1&password=%1&type=m3u_plus").arg(kMask);
        // Here the credentials have no parameter names: the two path parts after "live" are masked
        // and the file name is kept.
        QTest::newRow("stream path") << "http://h/live/anna/s3cret/1.m3u8"
                                     << QStringLiteral("http://h/live/%1/%1/1.m3u8").arg(kMask);
    }
    void cardsMaskCredentials() {
        QFETCH(QString, source);
        QFETCH(QString, shown);
        setPlaylists({stored("1", "Konto", source)});
        QVERIFY(open(QStringLiteral("/playlists")));
        QTRY_VERIFY(card("1"));
        QCOMPARE(textOf(inside(card("1"), "cardSource")), shown);
    }

    void theSwitchMakesAPlaylistActiveAndNeverNone() {
        setPlaylists({stored("1", "Erste", m_server->url("/eins.m3u")),
                      stored("2", "Zweite", m_server->url("/zwei.m3u"))},
                     "1");
        QVERIFY(open(QStringLiteral("/playlists")));
        QTRY_VERIFY(card("2"));
        QVERIFY(click(inside(card("2"), "activeSwitch")));
        // Exactly one of the two may be enabled, so switching on the second must switch off the
        // first in the controller as well as on the cards.
        QTRY_VERIFY(playlists().state().at(1).enabled());
        QVERIFY(!playlists().state().at(0).enabled());
        QTRY_COMPARE(textOf(inside(card("2"), "activeBadge")), QStringLiteral("AKTIV"));
        QTRY_COMPARE(textOf(inside(card("1"), "activeBadge")), QStringLiteral("INAKTIV"));
        // Switching the active one off keeps it active.
        QVERIFY(click(inside(card("2"), "activeSwitch")));
        // The state should not change, so there is nothing to poll for; the wait gives a wrong
        // change time to show.
        QTest::qWait(300);
        QVERIFY(playlists().state().at(1).enabled());
        // A click can flip the control's own `checked` even though the list stays as it was, so
        // the switch is checked in addition to the controller.
        QVERIFY(inside(card("2"), "activeSwitch")->property("checked").toBool());
        QVERIFY(!inside(card("1"), "activeSwitch")->property("checked").toBool());
    }

    // The card shows a spinner instead of its re-test button until the new result is in.
    void aRetestShowsItsCardBusy() {
        // Starts with no permits, so the answer is held until release() below. It is shared
        // because the route keeps its copy on the server after this test function has returned.
        auto answer = std::make_shared<QSemaphore>();
        m_server->setRoute("/gehalten.m3u", [answer](const test::HttpRequest&) {
            // Held until the test has seen the busy card (bounded, should the test fail first).
            answer->tryAcquire(1, 30000);
            return HttpResponse::ok(kOneChannel, "audio/x-mpegurl");
        });
        // The second playlist starts out unverified, so the badge "GETESTET" at the end can only
        // come from the new test.
        setPlaylists({stored("1", "Erste", m_server->url("/eins.m3u")),
                      stored("2", "Gehalten", m_server->url("/gehalten.m3u"), false)},
                     "1");
        QVERIFY(open(QStringLiteral("/playlists")));
        QTRY_VERIFY(card("2"));
        QVERIFY(!inside(card("2"), "retestBusy")->isVisible());
        QVERIFY(click(inside(card("2"), "retestPlaylist")));
        // Once the request has arrived, the test is under way and its answer is held, so the busy
        // state can be examined without a race.
        QVERIFY(m_server->waitForRequests(1));
        QTRY_VERIFY(inside(card("2"), "retestBusy")->isVisible());
        QVERIFY(!inside(card("2"), "retestPlaylist")->isVisible());
        // Busy is shown per playlist: the other card must not change while this one is tested.
        QVERIFY(!inside(card("1"), "retestBusy")->isVisible());
        answer->release();
        QTRY_VERIFY_WITH_TIMEOUT(inside(card("2"), "retestPlaylist")->isVisible(), 15000);
        QVERIFY(!inside(card("2"), "retestBusy")->isVisible());
        QCOMPARE(textOf(inside(card("2"), "testBadge")), QStringLiteral("GETESTET"));
    }

    void deletingTheLastPlaylistShowsTheEmptyView() {
        setPlaylists({stored("1", "Einzige", m_server->url("/eins.m3u"))}, "1");
        QVERIFY(open(QStringLiteral("/playlists")));
        QTRY_VERIFY(card("1"));
        // Checked before the deletion too, so the view found afterwards is known to have appeared
        // because of it.
        QVERIFY(!find("emptyPlaylists"));
        QVERIFY(click(inside(card("1"), "deletePlaylist")));
        QTRY_VERIFY(find("emptyPlaylists"));
        QVERIFY(playlists().state().isEmpty());
        QVERIFY(!find("playlistCards"));
        QVERIFY(click("add-playlist-empty"));
        QTRY_COMPARE(AppRouter::instance().path(), QStringLiteral("/playlists/add"));
    }

    void theFileDialogChoosesTheSource_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("chosen") << false;
        QTest::newRow("cancelled") << true;
    }
    void theFileDialogChoosesTheSource() {
        QFETCH(bool, cancelled);
        const QString path = m_dir->file(QStringLiteral("liste.m3u"));
        test::TempDataDir::writeFile(path, kOneChannel);
        channels::MethodChannelRegistry::setHandler(
            PlaylistSourceService::fileDialogChannel,
            [&](const QString&, const QVariant&, channels::Responder respond) {
                // An empty QVariant is the reply for a dialog that was closed without a choice;
                // otherwise the reply is the path.
                respond(channels::MethodReply::success(cancelled ? QVariant() : QVariant(path)));
            });
        QVERIFY(open(QStringLiteral("/playlists/add")));
        QVERIFY(click("type-m3uFile"));
        QVERIFY(typeInto("playlist-name", QStringLiteral("Datei")));
        QVERIFY(click("test-source"));
        // Testing before a file is chosen has to report the missing source, which also shows that
        // the switch of type brought no path with it.
        QTRY_COMPARE(errorUnder("playlist-source"), QStringLiteral("Bitte eine Quelle angeben."));
        QVERIFY(click("choose-m3u-file"));
        // A fixed wait suits both rows: after a cancelled dialog the input stays empty, so there
        // would be no change to poll for.
        QTest::qWait(200);
        QCOMPARE(textOf(find("playlist-source")), cancelled ? QString() : path);
        if (cancelled) {
            return;
        }
        QVERIFY(click("save-playlist"));
        QTRY_COMPARE(AppRouter::instance().path(), QStringLiteral("/playlists"));
        // The file holds one valid entry, so the source test made while saving succeeds and no
        // question gets in the way.
        QVERIFY(playlistNamed(QStringLiteral("Datei"))->verified());
        QCOMPARE(playlistNamed(QStringLiteral("Datei"))->type(), PlaylistType::m3uFile);
    }

    // Switched while a page is open, the language lays the page out as if it had been opened in
    // that language: every named item of it stands as far across as it would then.
    void aLanguageSwitchLaysTheOpenPageOutAgain_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("width");
        QTest::newRow("list") << "/playlists" << 1280;
        QTest::newRow("form") << "/playlists/add" << 1280;
        QTest::newRow("list, slide-in menu") << "/playlists" << 900;
        QTest::newRow("form, slide-in menu") << "/playlists/add" << 900;
    }
    void aLanguageSwitchLaysTheOpenPageOutAgain() {
        QFETCH(QString, location);
        QFETCH(int, width);
        setPlaylists({stored("1", "Erste", m_server->url("/eins.m3u"))}, "1");
        QVERIFY(open(location, width));
        QObject* app = m_window->findChild<QObject*>(QStringLiteral("app"));
        app->setProperty("languageCode", QStringLiteral("ar"));
        QVERIFY(drawn());
        const QMap<QString, QPointF> switched = placesOnPage();
        // Leaving for another page and coming back has the page opened again, this time with
        // Arabic already set; these places are the yardstick for the ones taken after the switch.
        AppRouter::instance().go(QStringLiteral("/settings"));
        QTRY_VERIFY(page() && AppRouter::instance().routeName() == QStringLiteral("settings"));
        AppRouter::instance().go(location);
        QTRY_VERIFY(page());
        QVERIFY(drawn());
        const QMap<QString, QPointF> opened = placesOnPage();
        // Set back before the places are compared, so a failed comparison does not leave the
        // language changed.
        app->setProperty("languageCode", QStringLiteral("de"));
        // Without a minimum, a page with no named items would pass, as the loop below would have
        // nothing to compare.
        QVERIFY(opened.size() > 5);
        // Across: the catalog's import may show its progress above the cards on one of the two.
        QStringList moved;
        for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
            // Only items present in both maps are compared, and only by x: one at x 40 when opened
            // and 60 after the switch is reported, one that merely stands lower is not.
            if (switched.contains(it.key()) && switched.value(it.key()).x() != it.value().x()) {
                moved << QStringLiteral("%1 at %2 opened, %3 switched")
                             .arg(it.key())
                             .arg(it.value().x())
                             .arg(switched.value(it.key()).x());
            }
        }
        // The differences are collected first, so that one failure names all the moved items and
        // not just the first.
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QStringLiteral("; "))));
    }

    void arabicMirrorsTheForm() {
        QVERIFY(open(QStringLiteral("/playlists/add")));
        m_window->findChild<QObject*>(QStringLiteral("app"))
            ->setProperty("languageCode", QStringLiteral("ar"));
        // The caption no longer being the German one shows that the new language has reached the
        // page; positions are compared only after that.
        QTRY_VERIFY(textOf(find("save-playlist")) != QStringLiteral("Speichern"));
        QQuickItem* name = find("playlist-name");
        QQuickItem* save = find("save-playlist");
        QQuickItem* test = find("test-source");
        // The actions' row runs from the right: save, the last button, stands leftmost.
        QTRY_VERIFY(save->mapToScene({0, 0}).x() < test->mapToScene({0, 0}).x());
        // Guards against a mirrored layout that has the right order but squeezes the input.
        QVERIFY(name->width() > 200);
        m_window->findChild<QObject*>(QStringLiteral("app"))
            ->setProperty("languageCode", QStringLiteral("de"));
    }
};

// Q_OBJECT is used in a .cpp here, so the code that moc generates for the class has to be included
// below, after its definition.
QTEST_MAIN(PlaylistPagesTest)
#include "tst_playlist_pages.moc"
