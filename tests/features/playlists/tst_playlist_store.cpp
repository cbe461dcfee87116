/*
 * Checks how PlaylistStore turns the playlists file into a list and back. Each test points the
 * data folder at a temporary one, puts a file there by hand or through save, and then loads it.
 * The tests draw a line between a missing file or a wrong top-level value, which give the demo
 * playlist, an empty array, which stays empty, and a damaged file, which must fail and stay as it
 * is. Sealing is installed once before the tests, as saving depends on it.
 */
#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/storage/protected_json_file.h"
#include "features/playlists/data/playlist_store.h"
#include "support/await_task.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QTest>

using namespace solvanta;

namespace {

// Waits for the load and lets its exception through, which the tests of damaged files rely on.
QList<Playlist> load() {
    return test::awaitTask(PlaylistStore::load());
}

// The file as written by save, unsealed through the channel.
QString unsealedText(const QString& path) {
    return test::awaitTask(ProtectedJsonFile::read(path));
}

} // namespace

class PlaylistStoreTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this once before the other slots. Without it save could not seal the file, nor
    // load open it again.
    void initTestCase() { test::installKeyFileSealing(); }

    void missingFileGivesTheDemo() {
        // The object looks unused but must live to the end of the test: it supplies the empty data
        // folder in which no playlists file exists.
        test::TempDataDir dir;
        const QList<Playlist> playlists = load();
        QCOMPARE(playlists.size(), 1);
        QCOMPARE(playlists[0].id(), Playlist::demoId);
        QVERIFY(playlists[0].enabled());
        QVERIFY(playlists[0].verified());
        QCOMPARE(playlists[0].contentCounts(), (PlaylistContentCounts{1, 0, 0}));
    }

    void plainFileContents_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty array stays empty") << QByteArray("[]") << QStringList{};
        QTest::newRow("object at top gives the demo")
            << QByteArray("{\"id\":\"x\"}") << QStringList{Playlist::demoId};
        QTest::newRow("number at top gives the demo") << QByteArray("42") << QStringList{Playlist::demoId};
        // Of the five elements only the last is an object, so one playlist remains. Foreign values
        // cost neither the file nor their neighbours.
        QTest::newRow("non-objects skipped")
            << QByteArray("[1, \"two\", null, [], {\"id\":\"a\",\"name\":\"A\",\"source\":\"s\"}]")
            << QStringList{QStringLiteral("a")};
        QTest::newRow("file order kept") << QByteArray("[{\"id\":\"b\",\"name\":\"B\",\"source\":\"s\"},{"
                                                       "\"id\":\"a\",\"name\":\"A\",\"source\":\"s\"}]")
                                         << QStringList{QStringLiteral("b"), QStringLiteral("a")};
    }
    void plainFileContents() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, ids);
        test::TempDataDir dir;
        test::TempDataDir::writeFile(dir.file(PlaylistStore::fileName), text);
        QStringList loaded;
        for (const Playlist& p : load()) {
            loaded << p.id();
        }
        QCOMPARE(loaded, ids);
    }

    void badFilesFailWithoutFallback_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("truncated") << QByteArray("[{\"id\":\"a\",");
        // Here enabled is a number instead of a boolean. A malformed object fails the whole load,
        // unlike the non-objects above, because skipping it would silently lose a playlist at the
        // next save.
        QTest::newRow("invalid record")
            << QByteArray("[{\"id\":\"a\",\"name\":\"A\",\"source\":\"s\",\"enabled\":1}]");
        QTest::newRow("bad utf-8") << QByteArray("[\"\xff\"]");
        // The text after the prefix is well-formed base64, so the failure has to come from
        // unsealing. The next row already fails at the decoding.
        QTest::newRow("damaged seal") << QByteArray("Solvanta-DPAPI-v1:AAAA");
        QTest::newRow("bad base64") << QByteArray("Solvanta-DPAPI-v1:*not base64*");
    }
    void badFilesFailWithoutFallback() {
        QFETCH(QByteArray, text);
        test::TempDataDir dir;
        const QString path = dir.file(PlaylistStore::fileName);
        test::TempDataDir::writeFile(path, text);
        QVERIFY_THROWS_EXCEPTION(std::exception, load());
        // The failed load must leave the file byte for byte as it was, so the user's data can
        // still be rescued.
        QCOMPARE(test::TempDataDir::readFile(path), text);
    }

    void saveWritesASealedIndentedArray() {
        test::TempDataDir dir;
        const Playlist first = Playlist::demo();
        // The time of the last update has microseconds (.120001), and the comparison after loading
        // fails if saving rounds them to milliseconds.
        const Playlist second = Playlist::fromJson(json::parse(QByteArray(
            "{\"id\":\"x\",\"name\":\"X\",\"type\":\"xtream\",\"source\":\"http://h\",\"username\":\"u\","
            "\"password\":\"p\",\"lastUpdated\":\"2025-03-07T18:04:09.120001\",\"expiresAt\":\"2030-01-01T00:"
            "00:00.000Z\"}")));
        test::awaitTask(PlaylistStore::save({first, second}));

        const QString path = dir.file(PlaylistStore::fileName);
        QVERIFY(test::TempDataDir::readFile(path).startsWith("Solvanta-DPAPI-v1:"));
        // The prefix alone would not prove sealing, so the address of the second playlist must not
        // be readable in the file either.
        QVERIFY(!test::TempDataDir::readFile(path).contains("http://h"));
        const QString text = unsealedText(path);
        QCOMPARE(text.toUtf8(), PlaylistStore::encode({first, second}));
        QVERIFY(text.startsWith(
            QLatin1String("[\n  {\n    \"id\": \"demo-public-animation-tv\",\n    \"name\": ")));
        QVERIFY(text.contains(
            QLatin1String("\n    \"contentCounts\": {\n      \"live\": 1,\n      \"movies\": 0,")));
        // Fixes the seam between the two objects: an absent expiry is written as null, not left
        // out, and the order of the list is kept.
        QVERIFY(text.contains(QLatin1String("\n    \"expiresAt\": null\n  },\n  {\n    \"id\": \"x\"")));
        QVERIFY(text.endsWith(QLatin1String("\n  }\n]")));

        const QList<Playlist> loaded = load();
        QCOMPARE(loaded.size(), 2);
        QVERIFY(loaded[0] == first);
        QVERIFY(loaded[1] == second);
    }

    void savedEmptyListStaysEmpty() {
        test::TempDataDir dir;
        // Saving no playlists must still write a file, since a missing one would bring the demo
        // back.
        test::awaitTask(PlaylistStore::save({}));
        QVERIFY(load().isEmpty());
    }
};

QTEST_GUILESS_MAIN(PlaylistStoreTest)
#include "tst_playlist_store.moc"
