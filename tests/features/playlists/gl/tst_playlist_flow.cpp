/*
 * Plays one user journey through the real window, with a loopback server answering as the
 * account's provider. The helpers look items up by object name and send genuine mouse and key
 * events, so layout, focus and enabled state all take part. The results are then checked at
 * several levels: the form's text, the controller's saved playlist, the catalog and the finished
 * card. Data directory, sealing and an empty saved list have to be in place before the window is
 * made, because the application context works on them.
 */
#include "app/app_context.h"
#include "app/app_router.h"
#include "app/app_theme.h"
#include "features/playlists/data/playlist_store.h"

#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace solvanta;
using test::HttpRequest;
using test::HttpResponse;

namespace {

// A directory of captured answers, one JSON file for each action, found through a path set at
// build time.
const QString kAccount = QStringLiteral(SOLVANTA_CORPUS_DIR "/xtream/tellytv__go.xtream-codes/hellraiser");

// Answers player_api.php with the account's captured answers; the login answer's server address is
// rewritten to the loopback server.
void serveAccount(test::LoopbackHttpServer& server) {
    // The port is copied into the handler below, which runs later for each request, long after
    // this function has returned.
    const QByteArray port = QByteArray::number(server.port());
    server.setRoute("/player_api.php", [port](const HttpRequest& request) {
        const QUrlQuery query(QString::fromUtf8(request.query));
        if (query.queryItemValue(QStringLiteral("username")) != QLatin1String("anna") ||
            query.queryItemValue(QStringLiteral("password")) != QLatin1String("geheim")) {
            // A failed login is answered with HTTP 200 and auth 0 in the body, so a client has to
            // read the body to notice it.
            return HttpResponse::ok("{\"user_info\":{\"auth\":0}}", "application/json");
        }
        const QString action = query.queryItemValue(QStringLiteral("action"));
        // The login request carries no action and reads auth.json. Any other action reads the file
        // of the same name, and an action without a captured file gets a 404.
        QFile file(kAccount + u'/' + (action.isEmpty() ? QStringLiteral("auth") : action) +
                   QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly)) {
            return HttpResponse::withStatus(404, "no such action");
        }
        QString body = QString::fromUtf8(file.readAll());
        if (action.isEmpty()) {
            // The quotes belong to the pattern, so only a key that is exactly url matches and
            // longer keys ending in it stay as captured.
            body.replace(QRegularExpression(QStringLiteral("\"url\":\"[^\"]*\"")),
                         QStringLiteral("\"url\":\"127.0.0.1\""));
            // The quotes around the number are optional, because the value may be captured as text
            // or as a bare number. It is written back as text in both cases. Without these two
            // replacements a client that follows the login answer would leave the loopback server.
            body.replace(QRegularExpression(QStringLiteral("\"port\":\"?[0-9]*\"?")),
                         QStringLiteral("\"port\":\"%1\"").arg(QString::fromLatin1(port)));
        }
        return HttpResponse::ok(body.toUtf8(), "application/json");
    });
}

} // namespace

// A person with no playlists adds an Xtream account through the form, tests it, saves it, and
// watches the catalog import on the list, all in the application's window.
class PlaylistFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> m_dir;
    // Declared before the window, so the engine is destroyed after the items that were created
    // with it.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    // Searches the visual tree level by level, so of several items with the same name the one
    // nearest the root wins. Hidden items are passed over, which lets the tests use a null result
    // as a sign that something is not on screen.
    QQuickItem* find(const QString& name) const {
        QList<QQuickItem*> todo{m_window->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem* item = todo.takeFirst();
            if (item->objectName() == name && item->isVisible()) {
                return item;
            }
            todo << item->childItems();
        }
        return nullptr;
    }
    // Searches below one item only, which tells the parts of one card from those of another.
    // Visibility is not checked here, and a null parent gives an empty search and a null result.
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
    // Returns false when the item is missing or disabled, or when the page view stays busy for
    // five seconds. True means only that the click was sent, not that the item reacted, so callers
    // check the effect themselves.
    bool click(const QString& name) {
        QQuickItem* item = find(name);
        // The page view takes no input while a page slides in.
        QQuickItem* pageView = find(QStringLiteral("pageView"));
        if (!item || !item->isEnabled() || !pageView ||
            !QTest::qWaitFor([&] { return !pageView->property("busy").toBool(); }, 5000)) {
            return false;
        }
        // Mouse events are given in window coordinates, so the centre of the item has to be mapped
        // out of its own coordinate system.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }
    bool typeInto(const QString& name, const QString& text) {
        // A click that lands while the form is still laying itself out after the previous field's
        // change can miss the field; it is tried again until the field holds the focus.
        bool focused = false;
        for (int attempt = 0; attempt < 3 && !focused; ++attempt) {
            if (!click(name)) {
                return false;
            }
            // The item is looked up again on each poll instead of being kept, since the form may
            // change while the event loop runs.
            focused = QTest::qWaitFor([&] { return find(name)->hasActiveFocus(); }, 500);
        }
        if (!focused) {
            return false;
        }
        for (const QChar c : text) {
            // Each character goes out as a single Latin-1 key, so this helper can only type text
            // within that range.
            QTest::keyClick(m_window.get(), c.toLatin1());
        }
        // Comparing the whole text catches both a lost key and content that was in the field
        // before.
        return find(name)->property("text").toString() == text;
    }

private slots:
    void initTestCase() {
        // The temporary directory comes first, so that everything stored later lands there and not
        // in the user's own data.
        m_dir = std::make_unique<test::TempDataDir>();
        test::installKeyFileSealing();
        // Saving an empty list gives the flow its starting point, the screen for a person without
        // playlists.
        test::awaitTask(PlaylistStore::save({}));
        AppTheme::install();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }
    void cleanupTestCase() { m_window.reset(); }

    void addTestSaveAndImportAnXtreamAccount() {
        test::LoopbackHttpServer server;
        serveAccount(server);
        // The route is set before the window exists, so the first page shown is already the list.
        AppRouter::instance().go(QStringLiteral("/playlists"));
        QQmlComponent component(m_engine.get(), QUrl::fromLocalFile(QStringLiteral(
                                                    SOLVANTA_TEST_DATA_DIR "/frame/ShellHarness.qml")));
        // The cast gives null both when the component fails to load and when its root is not a
        // window. The next line then reports the component's errors.
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        m_window->resize(1280, 900);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        CatalogController* catalog = AppContext::instance().catalog();
        PlaylistsController* playlists = AppContext::instance().playlists();
        // The list is loaded asynchronously. Waiting for it first means that the empty screen
        // checked next comes from a finished load.
        QTRY_VERIFY(playlists->loaded());
        QTRY_VERIFY(find("emptyPlaylists"));

        QVERIFY(click("add-playlist"));
        QTRY_VERIFY(find("type-xtream"));
        QVERIFY(click("type-xtream"));
        QVERIFY(typeInto("playlist-name", QStringLiteral("Hellraiser")));
        QVERIFY(typeInto("playlist-source", server.baseUrl()));
        QVERIFY(typeInto("playlist-username", QStringLiteral("anna")));
        QVERIFY(typeInto("playlist-password", QStringLiteral("geheim")));
        QVERIFY(click("test-source"));
        // The source test talks to the server and reads the large captured lists, hence more time
        // than the default of the polling check.
        QTRY_VERIFY_WITH_TIMEOUT(find("testResult"), 30000);
        QCOMPARE(find("testResultText")->property("text").toString(), QStringLiteral("Quelle bestätigt"));
        QCOMPARE(find("testResultCounts")->property("text").toString(),
                 QStringLiteral("4950 Live TV · 1 Filme · 52 Serien"));

        // The list shows the import's progress while the catalog loads.
        bool sawProgress = false;
        // Connected before the save click, because the progress is only there for a while and
        // could be gone by the time a later check looks for it.
        QMetaObject::Connection watch = connect(catalog, &CatalogController::stateChanged, this, [&] {
            // Both have to hold at the same moment: the catalog is loading and the progress item
            // is visible on the list.
            if (catalog->loading() && find("importProgress")) {
                sawProgress = true;
            }
        });
        server.clearRequests();
        QVERIFY(click("save-playlist"));
        // Returning to the list is the sign that saving has ended, so the controller's state may
        // be read from here on.
        QTRY_COMPARE_WITH_TIMEOUT(AppRouter::instance().path(), QStringLiteral("/playlists"), 30000);
        // Saved with the test's result: no second test before saving.
        QCOMPARE(playlists->state().size(), 1);
        const Playlist saved = playlists->state().first();
        QVERIFY(saved.enabled());
        // Carries over from the source test made in the form, which is also where the movie count
        // checked next comes from.
        QVERIFY(saved.verified());
        QCOMPARE(saved.contentCounts().movies, 1);
        // Not loading is also true before an import starts, so the entry count is needed as well
        // to know that it has finished.
        QTRY_VERIFY_WITH_TIMEOUT(!catalog->loading() && catalog->entryCount() > 0, 60000);
        // The handler writes to a local variable by reference and must not run once this function
        // has returned.
        disconnect(watch);
        QVERIFY(sawProgress);
        QCOMPARE(catalog->errorText(), QString());
        QCOMPARE(catalog->movieEntries().size(), 1);
        QTRY_VERIFY(!find("importProgress"));

        // The object name contains the playlist's id, which is known only after saving.
        QQuickItem* card = find(QStringLiteral("playlistCard-") + saved.id());
        QVERIFY(card);
        // The same counts as in the form's test result, now read from the card of the saved
        // playlist.
        QCOMPARE(inside(card, "cardCounts")->property("text").toString(),
                 QStringLiteral("4950 Live TV · 1 Filme · 52 Serien"));
        QCOMPARE(inside(card, "activeBadge")->property("text").toString(), QStringLiteral("AKTIV"));
        QCOMPARE(inside(card, "testBadge")->property("text").toString(), QStringLiteral("GETESTET"));
        // The password typed into the form must not show up in the source line of the card.
        QVERIFY(!inside(card, "cardSource")->property("text").toString().contains(QStringLiteral("geheim")));
    }
};

QTEST_MAIN(PlaylistFlowTest)
#include "tst_playlist_flow.moc"
