/*
 * Drives PlaylistsController through start-up, edits, re-tests and expiry lookups, with a real
 * store file and a loopback server. Most tests save a starting file first, create the controller,
 * which reads it on its own, and wait until it has loaded before acting. They then compare the
 * state in memory with what the store reads back. Two rules run through them: at most one playlist
 * is active, and a slow answer must not overwrite a newer edit or result.
 */
#include "core/storage/atomic_file_writer.h"
#include "features/playlists/data/playlist_store.h"
#include "features/playlists/presentation/playlists_controller.h"
#include "support/await_task.h"
#include "support/backup_fixtures.h"
#include "support/loopback_http_server.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>

using Operation = std::function<QCoro::Task<void>(solvanta::PlaylistsController&)>;
// Lets QTest store the operations in a data column. The macro has to stand outside any namespace,
// which is why it comes before the anonymous one.
Q_DECLARE_METATYPE(Operation)

using namespace solvanta;
using namespace solvanta::test;

namespace {

// Sets only what the tests vary; the rest keeps its default, so the result is unverified and has
// no expiry. The default source is a loopback address with no test server behind it, and only
// Xtream playlists get a user name.
Playlist makePlaylist(const QString& id, bool enabled, PlaylistType type = PlaylistType::m3uUrl,
                      const QString& source = QStringLiteral("http://127.0.0.1:9/list.m3u"),
                      const QString& password = {}) {
    return Playlist(
        Playlist::Fields{.id = id,
                         .name = id.toUpper(),
                         .type = type,
                         .source = source,
                         .username = type == PlaylistType::xtream ? QStringLiteral("u") : QString(),
                         .password = password,
                         .enabled = enabled});
}

// "a1,b0" for a list whose first playlist a is active.
QString flags(const QList<Playlist>& playlists) {
    QStringList parts;
    for (const Playlist& p : playlists) {
        parts << p.id() + (p.enabled() ? u'1' : u'0');
    }
    return parts.join(u',');
}

// Reverses flags(): "a0,b1" gives a inactive and b active. Empty parts are skipped, so an empty
// text gives an empty list and not one playlist without an id.
QList<Playlist> parseFlags(const QString& text) {
    QList<Playlist> playlists;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        playlists << makePlaylist(part.chopped(1), part.endsWith(u'1'));
    }
    return playlists;
}

// Reads the file anew instead of asking the controller, and throws if the file cannot be read.
QList<Playlist> stored() {
    return awaitTask(PlaylistStore::load());
}

// The controller reads its file after construction, so the event loop has to run until that is
// done. It also counts as loaded when the read failed.
void waitLoaded(PlaylistsController& controller) {
    QTRY_VERIFY_WITH_TIMEOUT(controller.loaded(), 10000);
}

} // namespace

class TestPlaylistsController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installKeyFileSealing(); }

    void startNormalisesAndRewritesTheFile_data() {
        QTest::addColumn<QString>("file"); // "-": no file
        QTest::addColumn<QString>("state");
        // With no active playlist the first one becomes active. With several, as in the next rows,
        // the first active one stays and the others are switched off.
        QTest::newRow("none enabled") << "a0,b0,c0"
                                      << "a1,b0,c0";
        QTest::newRow("two enabled") << "a0,b1,c1"
                                     << "a0,b1,c0";
        QTest::newRow("all enabled") << "a1,b1"
                                     << "a1,b0";
        QTest::newRow("empty list") << ""
                                    << "";
        // Without a file the start yields the demo playlist as the active one, and it is written
        // to disk as well.
        QTest::newRow("no file") << "-" << Playlist::demoId + u'1';
    }
    void startNormalisesAndRewritesTheFile() {
        QFETCH(QString, file);
        QFETCH(QString, state);
        TempDataDir dir;
        const QString path = dir.file(PlaylistStore::fileName);
        if (file != u"-") {
            // Stored plain, as before sealing: only a rewrite by the start seals it.
            TempDataDir::writeFile(path, PlaylistStore::encode(parseFlags(file)));
        }
        // Created only after the file is in place, because the controller starts reading by
        // itself.
        PlaylistsController controller;
        waitLoaded(controller);
        QCOMPARE(flags(controller.state()), state);
        // Nothing but the start writes the file here.
        QTRY_VERIFY_WITH_TIMEOUT(TempDataDir::readFile(path).startsWith("Solvanta-DPAPI-v1:"), 10000);
        // Lets pending writes finish before the content is read back.
        awaitTask(AtomicFileWriter::flush());
        QCOMPARE(flags(stored()), state);
    }

    void operations_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("after");
        // The new playlist is passed as inactive and becomes active all the same, and b loses the
        // flag.
        QTest::newRow("add is last and the only active")
            << "a0,b1" << Operation([](PlaylistsController& c) { return c.add(makePlaylist("d", false)); })
            << "a0,b0,d1";
        // The flag passed to update is ignored in both directions: here false does not switch a
        // off, and in the next row true does not switch b on.
        QTest::newRow("update keeps the active flag")
            << "a1,b0" << Operation([](PlaylistsController& c) { return c.update(makePlaylist("a", false)); })
            << "a1,b0";
        QTest::newRow("update keeps an inactive one inactive")
            << "a1,b0" << Operation([](PlaylistsController& c) { return c.update(makePlaylist("b", true)); })
            << "a1,b0";
        // When the active playlist goes, the first one left takes over: without b, a becomes
        // active and c stays off.
        QTest::newRow("remove the active of three")
            << "a0,b1,c0" << Operation([](PlaylistsController& c) { return c.remove("b"); }) << "a1,c0";
        QTest::newRow("remove an inactive one")
            << "a0,b1,c0" << Operation([](PlaylistsController& c) { return c.remove("c"); }) << "a0,b1";
        // The list may become empty; the demo does not take the place of the last playlist.
        QTest::newRow("remove the last")
            << "a1" << Operation([](PlaylistsController& c) { return c.remove("a"); }) << "";
        QTest::newRow("set active") << "a1,b0,c0"
                                    << Operation([](PlaylistsController& c) { return c.setActive("c"); })
                                    << "a0,b0,c1";
    }
    void operations() {
        QFETCH(QString, before);
        QFETCH(Operation, operation);
        QFETCH(QString, after);
        TempDataDir dir;
        // The starting lists already have exactly one active playlist, so the start has no flags
        // to correct before the operation.
        awaitTask(PlaylistStore::save(parseFlags(before)));
        PlaylistsController controller;
        waitLoaded(controller);
        // The spy is set up after loading, so the notification of the start does not count.
        QSignalSpy changes(&controller, &PlaylistsController::stateChanged);
        awaitTask(operation(controller));
        QCOMPARE(changes.size(), 1); // one new list, one notification
        QCOMPARE(flags(controller.state()), after);
        // The file is read right after the operation without a flush, so the task may only finish
        // once its change is saved.
        QCOMPARE(stored(), controller.state());
        // The demo playlist does not come back while the file exists.
        PlaylistsController restarted;
        waitLoaded(restarted);
        QCOMPARE(flags(restarted.state()), after);
    }

    void updateReplacesEveryOtherField() {
        TempDataDir dir;
        awaitTask(PlaylistStore::save({makePlaylist("a", true)}));
        PlaylistsController controller;
        waitLoaded(controller);
        // Type, source, user name, password and name all differ from the stored playlist; only the
        // id matches, by which update finds it.
        Playlist::Fields edited =
            makePlaylist("a", false, PlaylistType::xtream, "http://127.0.0.1:1", "new").fields();
        edited.name = QStringLiteral("Edited");
        awaitTask(controller.update(Playlist(edited)));
        // The edit was passed as inactive, but update keeps the stored flag, so the expected
        // playlist is active.
        edited.enabled = true;
        QCOMPARE(controller.state(), (QList<Playlist>{Playlist(edited)}));
    }

    void savesFollowTheCallOrder() {
        TempDataDir dir;
        awaitTask(PlaylistStore::save(parseFlags("a1")));
        PlaylistsController controller;
        // Started at once, before the file was even read: each waits for the start and none is lost.
        std::vector<QCoro::Task<void>> running;
        // Applied in call order the list goes from a1 to a0,b1, then a0,b0,c1, then a1,b0,c0 and
        // finally a1,c0. Another order gives another result or acts on a playlist that is not
        // there yet.
        running.push_back(controller.add(makePlaylist("b", false)));
        running.push_back(controller.add(makePlaylist("c", false)));
        running.push_back(controller.setActive("a"));
        running.push_back(controller.remove("b"));
        for (auto& task : running) {
            // Moving hands each task over to awaitTask. The vector keeps the others alive while
            // they run.
            awaitTask(std::move(task));
        }
        QCOMPARE(flags(controller.state()), QStringLiteral("a1,c0"));
        QCOMPARE(flags(stored()), QStringLiteral("a1,c0"));
    }

    void unreadableFileIsNeverReplaced_data() {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("add") << Operation(
            [](PlaylistsController& c) { return c.add(makePlaylist("n", true)); });
        // The id "7" resembles the numeric id in the file, but no playlist was loaded. The
        // operation must report the read error and not treat the id as unknown.
        QTest::newRow("update") << Operation(
            [](PlaylistsController& c) { return c.update(makePlaylist("7", true)); });
        QTest::newRow("remove") << Operation([](PlaylistsController& c) { return c.remove("7"); });
        QTest::newRow("set active") << Operation([](PlaylistsController& c) { return c.setActive("7"); });
    }
    // A change after a failed start-up read fails with the read's error: saved, it would replace
    // the user's playlists; kept in memory, it would vanish at the next start without a word.
    void unreadableFileIsNeverReplaced() {
        QFETCH(Operation, operation);
        TempDataDir dir;
        const QString path = dir.file(PlaylistStore::fileName);
        // The id is a number where text is required, so the record is invalid and the whole load
        // fails.
        const QByteArray unreadable("[{\"id\": 7}]");
        TempDataDir::writeFile(path, unreadable);
        // Takes the expected message from the store itself, so the test does not depend on its
        // wording.
        const QString loadError = appErrorMessage([] { stored(); });
        QVERIFY(!loadError.isEmpty());
        PlaylistsController controller;
        waitLoaded(controller);
        QVERIFY(controller.state().isEmpty());
        QSignalSpy changes(&controller, &PlaylistsController::stateChanged);
        QCOMPARE(appErrorMessage([&] { awaitTask(operation(controller)); }), loadError);
        QVERIFY(controller.state().isEmpty());
        QCOMPARE(changes.size(), 0);
        // A write still under way would otherwise reach the file after the comparison and go
        // unnoticed.
        awaitTask(AtomicFileWriter::flush());
        QCOMPARE(TempDataDir::readFile(path), unreadable);
    }

    void staleRetestIsDropped() {
        TempDataDir dir;
        LoopbackHttpServer server;
        // The count is shared with the handler, whose copy of the pointer keeps it alive until the
        // server is destroyed, which happens after this variable is gone.
        auto calls = std::make_shared<std::atomic<int>>(0);
        server.setRoute("/list.m3u", [calls](const HttpRequest&) {
            // fetch_add returns the value before the increment, so only the first request sees 0
            // and gets the slow answer.
            if (calls->fetch_add(1) == 0) {
                // The first test answers last, with a single entry.
                return HttpResponse::ok("#EXTM3U\n#EXTINF:-1,A\nhttp://h/1\n").withHeaderDelay(1500);
            }
            return HttpResponse::ok("#EXTM3U\n#EXTINF:-1,A\nhttp://h/1\n#EXTINF:-1,B\nhttp://h/2\n");
        });
        awaitTask(
            PlaylistStore::save({makePlaylist("a", true, PlaylistType::m3uUrl, server.url("/list.m3u"))}));
        PlaylistsController controller;
        waitLoaded(controller);
        QSignalSpy busy(&controller, &PlaylistsController::retestingChanged);
        QVERIFY(!controller.retesting("a"));
        QCoro::Task<void> first = controller.retest("a");
        // The second re-test may start only after the first request has reached the server.
        // Otherwise it could be the one that gets the slow answer.
        QVERIFY(server.waitForRequests(1));
        QVERIFY(controller.retesting("a"));
        QCoro::Task<void> second = controller.retest("a");
        awaitTask(std::move(second));
        // The older re-test still runs: the playlist is still being tested.
        QVERIFY(controller.retesting("a"));
        awaitTask(std::move(first));
        QVERIFY(!controller.retesting("a"));
        // One signal as the first re-test starts and one as the last one ends. The overlapping
        // start and end change nothing about the playlist being tested and must stay silent.
        QCOMPARE(busy.count(), 2);
        QCOMPARE(calls->load(), 2);
        const Playlist tested = controller.state().constFirst();
        // The newer test found two entries. A count of 1 would mean that the older answer,
        // arriving later, had overwritten it.
        QCOMPARE(tested.channelCount(), 2);
        QVERIFY(tested.verified());
        QCOMPARE(tested.statusMessage(),
                 QStringLiteral("Playlist gueltig: 2 Inhalte (2 Live, 0 Filme, 0 Serien)."));
        QCOMPARE(stored(), controller.state());
    }

    void passwordEditedDuringRetestKeepsTheEdit() {
        TempDataDir dir;
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", [](const HttpRequest& request) {
            // Only the login is held back, for 1000 ms, which leaves time for the edit. The
            // re-test itself would succeed with one entry in each list, so its result must be
            // dropped because of the edit and not because of an error.
            return HttpResponse::ok(request.query.contains("action=")
                                        ? QByteArray("[{}]")
                                        : QByteArray("{\"user_info\":{\"auth\":1}}"))
                .withHeaderDelay(request.query.contains("action=") ? 0 : 1000);
        });
        const Playlist original = makePlaylist("x", true, PlaylistType::xtream, server.url("/"), "old");
        awaitTask(PlaylistStore::save({original}));
        PlaylistsController controller;
        waitLoaded(controller);
        QCoro::Task<void> retest = controller.retest("x");
        QVERIFY(server.waitForRequests(1));
        // Same id and address, only the password differs. That alone must make the running re-test
        // out of date.
        const Playlist edited = makePlaylist("x", true, PlaylistType::xtream, server.url("/"), "new");
        awaitTask(controller.update(edited));
        awaitTask(std::move(retest));
        // The whole playlist is compared, so counts, message or expiry from the re-test would also
        // show up here.
        QCOMPARE(controller.state(), (QList<Playlist>{edited}));
        QVERIFY(!controller.state()[0].verified());
        QCOMPARE(stored(), controller.state());
    }

    void retestThroughTheExportClearsTheExpiry() {
        TempDataDir dir;
        LoopbackHttpServer server;
        // The failing login sends the re-test to the export, which knows no expiry.
        server.setRoute("/player_api.php", HttpResponse::withStatus(500));
        server.setRoute("/get.php", HttpResponse::ok("#EXTM3U\n#EXTINF:-1,A\nhttp://h/1\n"));
        Playlist::Fields fields =
            makePlaylist("x", true, PlaylistType::xtream, server.url("/"), "p").fields();
        // An expiry from an earlier login is already stored. It has to disappear, as it no longer
        // belongs to the result now shown.
        fields.expiresAt = DateTime::now();
        awaitTask(PlaylistStore::save({Playlist(fields)}));
        PlaylistsController controller;
        waitLoaded(controller);
        awaitTask(controller.retest("x"));
        const Playlist tested = controller.state().constFirst();
        QVERIFY(tested.verified());
        QCOMPARE(tested.statusMessage(), QStringLiteral("Xtream-M3U erfolgreich: 1 Inhalte gefunden."));
        QVERIFY(!tested.expiresAt());
    }

    void expiryOfAnEditedAccountIsDropped() {
        TempDataDir dir;
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", [](const HttpRequest& request) {
            // The first account answers late; the second at once, after the first.
            return HttpResponse::ok("{\"user_info\":{\"auth\":1,\"exp_date\":\"1735689600\"}}")
                .withHeaderDelay(request.query.startsWith("username=u&") ? 1000 : 0);
        });
        Playlist::Fields second =
            makePlaylist("y", false, PlaylistType::xtream, server.url("/"), "p").fields();
        second.username = QStringLiteral("v");
        awaitTask(PlaylistStore::save(
            {makePlaylist("x", true, PlaylistType::xtream, server.url("/"), "old"), Playlist(second)}));
        PlaylistsController controller;
        waitLoaded(controller);
        // The lookup for x must already be under way with the old password before the edit, or
        // there would be no outdated answer to drop.
        QVERIFY(server.waitForRequests(1));
        const Playlist edited = makePlaylist("x", true, PlaylistType::xtream, server.url("/"), "new");
        awaitTask(controller.update(edited));
        // Account y is asked after x, so once its expiry is there the answer for x has been
        // handled too, and the comparison below is final.
        QTRY_VERIFY_WITH_TIMEOUT(controller.state()[1].expiresAt(), 15000);
        // The expiry read for the old password is not given to the edited account.
        QCOMPARE(controller.state()[0], edited);
    }

    void missingExpiryIsFilledInAfterStart() {
        TempDataDir dir;
        LoopbackHttpServer server;
        server.setRoute("/player_api.php",
                        HttpResponse::ok("{\"user_info\":{\"auth\":1,\"exp_date\":\"1735689600\"}}"));
        awaitTask(PlaylistStore::save(
            {makePlaylist("m", true), makePlaylist("x", false, PlaylistType::xtream, server.url("/"), "p")}));
        PlaylistsController controller;
        // The size is checked first, because until loading ends the list may be empty and index 1
        // would be out of bounds.
        QTRY_VERIFY_WITH_TIMEOUT(controller.state().size() == 2 && controller.state()[1].expiresAt(), 15000);
        // The server gives seconds while DateTime counts microseconds. The LL suffix makes the
        // product 64 bits wide, as it would not fit into 32.
        const DateTime expected = DateTime::fromMicrosecondsSinceEpoch(1735689600LL * 1000000);
        QCOMPARE(*controller.state()[1].expiresAt(), expected);
        QVERIFY(!controller.state()[0].expiresAt());
        // The state changes before the file is written, so the file needs some time to catch up.
        QTRY_VERIFY_WITH_TIMEOUT(stored() == controller.state(), 10000);
        // Playlist m is a plain list address without an account and causes no request. For x the
        // login answer alone is enough, with no lists fetched.
        QCOMPARE(server.requestsTo("/player_api.php").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPlaylistsController)
#include "tst_playlists_controller.moc"
