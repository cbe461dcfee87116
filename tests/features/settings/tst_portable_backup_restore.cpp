/*
 * Checks how a portable backup is validated and how a staged restore journal is replayed into the
 * data directory. The validation tests build a JSON payload with the helpers below and look at the
 * AppError message or at the rewritten value. The replay tests put data files and a journal named
 * pending_restore.json in place, run PortableBackup::applyPending() and read the directory again.
 * Each of them declares its TempDataDir before it asks AppDataDirectory for a path, and that order
 * has to stay. Journals that should succeed go through ProtectedJsonFile, which relies on the
 * sealing that initTestCase() installs.
 */
#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/protected_json_file.h"
#include "features/playlists/data/playlist_store.h"
#include "features/settings/data/portable_backup.h"
#include "support/await_task.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace solvanta;

// The table of validationFailures has a json::Value column, and QTest::addColumn needs that type
// known to the meta-type system. The macro specialises a Qt template, so it has to stand at global
// scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(solvanta::json::Value)

namespace {

// Puts the id into the name and the source as well, so playlists with different ids differ in
// these too. It sets just six members; validation adds the rest, as validPayloadIsRewritten()
// shows.
json::Value playlistJson(const QString& id, bool enabled = false,
                         const QString& type = QStringLiteral("m3uUrl")) {
    return json::Value::Object{{"id", id},           {"name", "Name " + id},
                               {"type", type},       {"source", "http://host/" + id + ".m3u"},
                               {"enabled", enabled}, {"lastUpdated", "2025-03-07T18:04:09.120"}};
}

// The version is a json::Value and not an int, which lets a test pass 2, the text "1" or the
// double 1.0 in place of the usual integer 1.
json::Value payload(json::Value::Array playlists, json::Value preferences = json::Value::Object{},
                    json::Value version = 1) {
    return json::Value::Object{
        {"version", version}, {"playlists", std::move(playlists)}, {"preferences", std::move(preferences)}};
}

// The ids run from "0" to count - 1 and are distinct, so a long list can fail on its length but
// not on a repeated identifier.
json::Value::Array manyPlaylists(int count) {
    json::Value::Array list;
    for (int i = 0; i < count; ++i) {
        list.push_back(playlistJson(QString::number(i)));
    }
    return list;
}

// An empty result means that validation passed. Exceptions other than AppError are not caught here
// and fail the test that called.
QString failureOf(const json::Value& value) {
    try {
        PortableBackup::validate(value);
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

// Writes a sealed journal of the payload with a restore id as its last member.
void stageJournal(const json::Value& body, const json::Value& restoreId) {
    // The body is const, so its members are copied before the id is added. Objects keep the order
    // of their members, which is why emplace_back makes the id the last one.
    json::Value::Object members = body.object();
    members.emplace_back("restoreId", restoreId);
    test::awaitTask(
        ProtectedJsonFile::write(AppDataDirectory::file("pending_restore.json"),
                                 QString::fromUtf8(json::write(json::Value(std::move(members))))));
}

// Gives the plain text behind the sealing. Tests that care about the bytes on disk use
// TempDataDir::readFile instead.
QString unsealed(const QString& path) {
    return test::awaitTask(ProtectedJsonFile::read(path));
}

QString journalPath() {
    return AppDataDirectory::file("pending_restore.json");
}

} // namespace

class PortableBackupRestoreTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the test functions, so the sealing is in place when the first
    // journal is written.
    void initTestCase() { test::installKeyFileSealing(); }

    // The expected messages also fix which check reports a fault: the outer shape, the playlist
    // count, a playlist, its identifier or the preferences.
    void validationFailures_data() {
        QTest::addColumn<json::Value>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("not an object") << json::Value(json::Value::Array{}) << "Invalid backup";
        QTest::newRow("version 2") << payload({}, json::Value::Object{}, 2) << "Invalid backup";
        QTest::newRow("version text") << payload({}, json::Value::Object{}, "1") << "Invalid backup";
        QTest::newRow("playlists object")
            << json::Value(json::Value::Object{{"version", 1},
                                               {"playlists", json::Value::Object{}},
                                               {"preferences", json::Value::Object{}}})
            << "Invalid backup";
        QTest::newRow("preferences missing")
            << json::Value(json::Value::Object{{"version", 1}, {"playlists", json::Value::Array{}}})
            << "Invalid backup";
        // One more than the limit; validPayloadIsRewritten() shows that 1000 still pass.
        QTest::newRow("1001 playlists") << payload(manyPlaylists(1001)) << "Too many playlists";
        // The inner braces make an array whose single entry is the number 1.
        QTest::newRow("playlist not an object") << payload({1}) << "Invalid playlist";
        QTest::newRow("unknown type") << payload({playlistJson("a", false, "rtsp")}) << "Invalid playlist";
        // Both entries are valid by themselves and equal in every member, so the repeated id is
        // what gets refused.
        QTest::newRow("same id twice")
            << payload({playlistJson("a"), playlistJson("a")}) << "Invalid playlist identifier";
        QTest::newRow("empty id") << payload({playlistJson("")}) << "Invalid playlist identifier";
        // Cut to an integer this would be 100 and pass, so the row requires the range check to see
        // the fraction.
        QTest::newRow("volume above 100")
            << payload({}, json::Value::Object{{"defaultVolume", 100.5}}) << "Invalid preferences";
        QTest::newRow("negative volume")
            << payload({}, json::Value::Object{{"defaultVolume", -1}}) << "Invalid preferences";
        QTest::newRow("french") << payload({}, json::Value::Object{{"appLanguage", "fr"}})
                                << "Invalid preferences";
        // The code has to match as a whole: a region is not cut off to reach a bare language.
        QTest::newRow("language with region")
            << payload({}, json::Value::Object{{"appLanguage", "de-DE"}}) << "Invalid preferences";
    }
    void validationFailures() {
        QFETCH(json::Value, value);
        QFETCH(QString, message);
        QCOMPARE(failureOf(value), message);
    }

    // A text in the verified member fails while the field is read. That error must reach the
    // caller with its own message and not be replaced by "Invalid playlist"; the exact wording is
    // left open.
    void fieldTypeErrorsPassThrough() {
        json::Value::Object bad = playlistJson("a").object();
        bad.emplace_back("verified", "yes");
        QVERIFY(!failureOf(payload({json::Value(bad)})).isEmpty());
        QVERIFY(failureOf(payload({json::Value(bad)})) != QStringLiteral("Invalid playlist"));
    }

    void validPayloadIsRewritten() {
        // The accepted ends of the ranges: 1000 playlists, volume 100 given as an integer and
        // volume 0 given as a double.
        QCOMPARE(failureOf(payload(manyPlaylists(1000))), QString());
        QCOMPARE(failureOf(payload({}, json::Value::Object{{"defaultVolume", 100}})), QString());
        QCOMPARE(failureOf(payload({}, json::Value::Object{{"defaultVolume", 0.0}})), QString());

        // The input bends several rules at once: two playlists are enabled, the version is a
        // double, the volume is an integer and one preference is unknown. None of this is an
        // error; the returned value is brought into one form.
        const json::Value result = PortableBackup::validate(
            payload({playlistJson("a"), playlistJson("b", true), playlistJson("c", true)},
                    json::Value::Object{{"defaultVolume", 55}, {"extra", 1}}, 1.0));
        QCOMPARE(result.object().size(), size_t(3));
        QCOMPARE(result.object()[0].first, QStringLiteral("version"));
        // The version went in as 1.0 and has to come out as an integer.
        QVERIFY(result["version"].isInt());
        QCOMPARE(result.object()[1].first, QStringLiteral("playlists"));
        QCOMPARE(result.object()[2].first, QStringLiteral("preferences"));
        const auto& list = result["playlists"].array();
        // At most one playlist stays enabled, and the first one wins: false, true, true becomes
        // false, true, false.
        QCOMPARE(list[0]["enabled"].toBool(true), false);
        QCOMPARE(list[1]["enabled"].toBool(), true);
        QCOMPARE(list[2]["enabled"].toBool(true), false);
        // Six members went in and fourteen come out, so members absent from the backup are written
        // out too.
        QCOMPARE(list[0].object().size(), size_t(14));
        // The volume 55 went in as an integer and is stored as a double, while the unknown member
        // "extra" is dropped.
        QVERIFY(result["preferences"]["defaultVolume"].isDouble());
        QVERIFY(!result["preferences"].contains(u"extra"));
    }

    void replayInstallsThePayload() {
        test::TempDataDir dir;
        // The old files are written as plain text, without sealing. Replay has to read them in
        // this form as well to make its recovery copies.
        test::TempDataDir::writeFile(AppDataDirectory::file("playlists.json"), "[]");
        test::TempDataDir::writeFile(AppDataDirectory::file("preferences.json"),
                                     "{\"favoriteIds\":[\"old\"]}");
        stageJournal(payload({playlistJson("a"), playlistJson("b"), playlistJson("c")},
                             json::Value::Object{{"favoriteIds", json::Value::Array{"new"}}}),
                     "1700000000000000-42");

        test::awaitTask(PortableBackup::applyPending());

        QVERIFY(!QFile::exists(journalPath()));
        const QList<Playlist> playlists = test::awaitTask(PlaylistStore::load());
        QCOMPARE(playlists.size(), 3);
        // All three playlists were staged with enabled set to false, yet the first is enabled once
        // the list has been replayed and loaded.
        QVERIFY(playlists[0].enabled());
        QVERIFY(!playlists[1].enabled());
        QVERIFY(!playlists[2].enabled());
        // The restored file is indented by two spaces and starts each playlist with its id. A
        // change of the member order or of the layout shows up here.
        QVERIFY(unsealed(AppDataDirectory::file("playlists.json"))
                    .startsWith(QLatin1String("[\n  {\n    \"id\": \"a\"")));
        // The preferences are replaced and not merged: "old" is gone.
        QCOMPARE(json::parse(unsealed(AppDataDirectory::file("preferences.json")))["favoriteIds"],
                 json::Value(json::Value::Array{"new"}));

        // The folder name is "recovery-" followed by the restore id of the journal. The copies
        // hold the former text character for character.
        const QString recovery = AppDataDirectory::childDirectory("recovery-1700000000000000-42");
        QCOMPARE(unsealed(recovery + "/playlists.json"), QStringLiteral("[]"));
        QCOMPARE(unsealed(recovery + "/preferences.json"), QStringLiteral("{\"favoriteIds\":[\"old\"]}"));
        // Read as raw bytes: the original was plain, but its copy has to be sealed.
        QVERIFY(test::TempDataDir::readFile(recovery + "/playlists.json").startsWith("Solvanta-DPAPI-v1:"));
    }

    // Plays a restore that stopped halfway: the recovery copy exists and playlists.json already
    // has new content. A second copy would overwrite the user's original with restored data, so an
    // existing copy must be left alone.
    void recoveryCopiesAreMadeOnce() {
        test::TempDataDir dir;
        const QString recovery = AppDataDirectory::childDirectory("recovery-1-2");
        test::awaitTask(ProtectedJsonFile::write(recovery + "/playlists.json", "[\"first original\"]"));
        test::TempDataDir::writeFile(AppDataDirectory::file("playlists.json"), "[\"already restored\"]");
        stageJournal(payload({playlistJson("a")}), "1-2");

        test::awaitTask(PortableBackup::applyPending());

        QCOMPARE(unsealed(recovery + "/playlists.json"), QStringLiteral("[\"first original\"]"));
        // No preferences file existed, so there is nothing to keep a copy of.
        QVERIFY(!QFile::exists(recovery + "/preferences.json"));
        // The file is written even though there was none before and the payload's preferences are
        // empty.
        QVERIFY(QFile::exists(AppDataDirectory::file("preferences.json")));
    }

    void badJournalsChangeNothing_data() {
        QTest::addColumn<QByteArray>("journal"); // plain text, written as it is
        QTest::addColumn<QString>("message");
        // The closing brace is left out on purpose, so that each row can add its own restore id
        // and then close the object.
        const QByteArray body = "{\"version\":1,\"playlists\":[],\"preferences\":{}";
        QTest::newRow("letters after the dash") << body + ",\"restoreId\":\"12-3a\"}"
                                                << "Invalid restore journal";
        QTest::newRow("number id") << body + ",\"restoreId\":12}"
                                   << "Invalid restore journal";
        QTest::newRow("missing id") << body + "}"
                                    << "Invalid restore journal";
        // The id becomes part of a folder name, so separators and dots in it could lead out of the
        // data directory.
        QTest::newRow("path in id") << body + ",\"restoreId\":\"1-2/../../x\"}"
                                    << "Invalid restore journal";
        // The doubled backslash puts a JSON escape into the journal, and the parsed id ends in a
        // real newline. A pattern that ends in a plain $ can still match before such a newline.
        QTest::newRow("trailing newline in id") << body + ",\"restoreId\":\"1-2\\n\"}"
                                                << "Invalid restore journal";
        // The restore id is valid here, so the refusal comes from the payload: replay validates
        // the content again and does not rely on a check made when the journal was staged.
        QTest::newRow("duplicate ids")
            << QByteArray(
                   "{\"version\":1,\"playlists\":[{\"id\":\"a\",\"name\":\"A\",\"type\":\"xtream\","
                   "\"source\":\"s\"},"
                   "{\"id\":\"a\",\"name\":\"B\",\"type\":\"xtream\",\"source\":\"s\"}],\"preferences\":{},"
                   "\"restoreId\":\"1-2\"}")
            << "Invalid playlist identifier";
        // An empty message means that any AppError will do; badJournalsChangeNothing() then skips
        // the comparison.
        QTest::newRow("not json") << QByteArray("{\"version\":") << "";
        QTest::newRow("sealed elsewhere") << QByteArray("Solvanta-DPAPI-v1:AAAA") << "";
    }
    void badJournalsChangeNothing() {
        QFETCH(QByteArray, journal);
        QFETCH(QString, message);
        test::TempDataDir dir;
        // Written directly and not through stageJournal(), so the bytes can be malformed and can
        // be compared exactly afterwards.
        test::TempDataDir::writeFile(journalPath(), journal);
        test::TempDataDir::writeFile(AppDataDirectory::file("playlists.json"), "[]");
        test::TempDataDir::writeFile(AppDataDirectory::file("catalog.json"), "{}");
        try {
            test::awaitTask(PortableBackup::applyPending());
            QFAIL("no error");
        } catch (const AppError& e) {
            if (!message.isEmpty()) {
                QCOMPARE(e.message(), message);
            }
        }
        // A refused journal stays in place byte for byte, the playlists keep their content and the
        // catalog cache is not deleted.
        QCOMPARE(test::TempDataDir::readFile(journalPath()), journal);
        QCOMPARE(test::TempDataDir::readFile(AppDataDirectory::file("playlists.json")), QByteArray("[]"));
        QVERIFY(QFile::exists(AppDataDirectory::file("catalog.json")));
        // No subfolder at all, which means that no recovery folder was made before the journal was
        // refused.
        QCOMPARE(QDir(dir.dataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    void failedReplayKeepsTheJournalForTheNextAttempt() {
        test::TempDataDir dir;
        // A folder where the preferences file belongs makes its write fail after the playlists.
        QVERIFY(QDir().mkpath(AppDataDirectory::file("preferences.json")));
        stageJournal(payload({playlistJson("a")}), "5-6");
        // Any std::exception is accepted, since the point is not the kind of error but that the
        // journal outlives it.
        QVERIFY_THROWS_EXCEPTION(std::exception, test::awaitTask(PortableBackup::applyPending()));
        QVERIFY(QFile::exists(journalPath()));

        // With the obstacle gone, the same journal is replayed from the start over the playlists
        // of the first attempt. Only a complete replay removes it.
        QVERIFY(QDir(AppDataDirectory::file("preferences.json")).removeRecursively());
        test::awaitTask(PortableBackup::applyPending());
        QVERIFY(!QFile::exists(journalPath()));
        QCOMPARE(test::awaitTask(PlaylistStore::load()).size(), 1);
    }

    void catalogCachesAreDeletedByName() {
        test::TempDataDir dir;
        // The names that count as caches are "catalog.json" and anything that starts with
        // "catalog_" and ends in ".json", even with nothing in between.
        const QStringList deleted{"catalog.json", "catalog_.json", "catalog_abc_123.json",
                                  "catalog_x.y.json"};
        // Near misses: another separator, something after the extension, something before the
        // name, or different case. "Catalog.json" stands beside "catalog.json", so the test needs
        // a file system that tells upper and lower case apart.
        const QStringList kept{"catalogx.json", "catalog.json.bak", "catalog-1.json",
                               "Catalog.json",  "my_catalog.json",  "catalog_a.JSON"};
        for (const QString& name : deleted + kept) {
            test::TempDataDir::writeFile(AppDataDirectory::file(name), "{}");
        }
        // The folder and the link below both have a matching name but must stay, as deletion is
        // for regular files. The link's target lies outside the data directory and must survive as
        // well.
        QVERIFY(QDir().mkpath(AppDataDirectory::file("catalog_folder.json")));
        const QString outside = dir.root() + "/outside.json";
        test::TempDataDir::writeFile(outside, "{}");
        QVERIFY(QFile::link(outside, AppDataDirectory::file("catalog_link.json")));
        stageJournal(payload({}), "1-1");

        test::awaitTask(PortableBackup::applyPending());

        for (const QString& name : deleted) {
            QVERIFY2(!QFile::exists(AppDataDirectory::file(name)), qPrintable(name));
        }
        for (const QString& name : kept) {
            QVERIFY2(QFile::exists(AppDataDirectory::file(name)), qPrintable(name));
        }
        QVERIFY(QFileInfo(AppDataDirectory::file("catalog_folder.json")).isDir());
        QVERIFY(QFileInfo(AppDataDirectory::file("catalog_link.json")).isSymLink());
        QVERIFY(QFile::exists(outside));
    }

    void noJournalDoesNothing() {
        test::TempDataDir dir;
        test::awaitTask(PortableBackup::applyPending());
        // Not even the data directory is created when there is nothing to replay.
        QVERIFY(!QFileInfo::exists(dir.dataDir()));
    }
};

// Starts the tests with a QCoreApplication, without a GUI. The class with Q_OBJECT is defined in a
// .cpp file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(PortableBackupRestoreTest)
#include "tst_portable_backup_restore.moc"
