/*
 * Checks the reading, writing and migration of JSON data files that lie on disk sealed, as the
 * text "Solvanta-DPAPI-v1:" followed by base64. A test makes a temporary folder, sets up sealing,
 * runs the asynchronous ProtectedJsonFile calls through test::awaitTask, and compares both the raw
 * bytes on disk and the text read back. Sealing has to be set up before the calls that depend on
 * it, so each test sets up its own. The tests of failing calls also check that the file keeps its
 * old bytes.
 */
#include "core/app_error.h"
#include "core/channels/method_channel.h"
#include "core/storage/protected_json_file.h"
#include "support/await_task.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QDir>
#include <QTest>

using namespace solvanta;

namespace {

// Goes by the prefix alone. Whether the rest can be unsealed shows only when the file is read
// back.
bool isSealed(const QString& path) {
    return test::TempDataDir::readFile(path).startsWith("Solvanta-DPAPI-v1:");
}

// Hands the caught AppError out by value so that a test can inspect it after the catch block. A
// read that succeeds yields an error with the message "no error"; exceptions of other types pass
// through and fail the test.
AppError readError(const QString& path) {
    try {
        test::awaitTask(ProtectedJsonFile::read(path));
    } catch (const AppError& e) {
        return e;
    }
    return AppError::format(QStringLiteral("no error"));
}

} // namespace

class ProtectedJsonFileTest : public QObject {
    Q_OBJECT
private slots:
    void writeSealsAndReadUnseals() {
        test::TempDataDir dir;
        test::installKeyFileSealingAt(dir.root() + QStringLiteral("/key"));
        const QString path = dir.file(QStringLiteral("playlists.json"));
        const QString json = QStringLiteral("[{\"name\":\"Ärger \\u00e4 مرحبا\"}]");
        test::awaitTask(ProtectedJsonFile::write(path, json));
        const QByteArray raw = test::TempDataDir::readFile(path);
        QVERIFY(raw.startsWith("Solvanta-DPAPI-v1:"));
        QVERIFY(!raw.endsWith('\n'));
        // The prefix is 18 bytes long, so mid(18) is the sealed part. The strict option refuses
        // line breaks and foreign characters, which a lenient decoder would skip.
        QVERIFY(QByteArray::fromBase64Encoding(raw.mid(18), QByteArray::AbortOnBase64DecodingErrors));
        QCOMPARE(test::awaitTask(ProtectedJsonFile::read(path)), json);
    }

    void oneTextForSeveralFilesIsSealedOnce() {
        test::TempDataDir dir;
        test::installKeyFileSealingAt(dir.root() + QStringLiteral("/key"));
        const QStringList files{dir.file(QStringLiteral("catalog_p1.json")),
                                dir.file(QStringLiteral("catalog.json"))};
        test::awaitTask(ProtectedJsonFile::writeUtf8(files, QByteArray("[{\"id\":\"p1:1\"}]")));
        // Every seal has a nonce of its own: equal files were sealed once.
        QVERIFY(isSealed(files[0]));
        QCOMPARE(test::TempDataDir::readFile(files[1]), test::TempDataDir::readFile(files[0]));
        // Equal bytes would also hold for two equally broken copies, so both files are read back.
        for (const QString& file : files) {
            QCOMPARE(test::awaitTask(ProtectedJsonFile::read(file)), QStringLiteral("[{\"id\":\"p1:1\"}]"));
        }
    }

    void plainFilesAreReadUnchangedAndNotSealed() {
        test::TempDataDir dir;
        test::installKeyFileSealingAt(dir.root() + QStringLiteral("/key"));
        const QString path = dir.file(QStringLiteral("preferences.json"));
        test::TempDataDir::writeFile(path, QByteArray("{ \"a\" : 1 }\n"));
        // The odd spacing and the final newline would be lost if reading parsed the text and wrote
        // it out again.
        QCOMPARE(test::awaitTask(ProtectedJsonFile::read(path)), QStringLiteral("{ \"a\" : 1 }\n"));
        // Reading leaves a plain file plain; sealing existing files is the work of migrate.
        QVERIFY(!isSealed(path));
    }

    void unreadableContentFails_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("code");
        QTest::newRow("prefix only") << QByteArray("Solvanta-DPAPI-v1:") << "invalid_data";
        // The 64 bytes are valid base64, so decoding succeeds and the failure comes from the
        // unsealing step, which has a code of its own.
        QTest::newRow("foreign sealed bytes")
            << QByteArray("Solvanta-DPAPI-v1:") + QByteArray(64, 'x').toBase64() << "data_protection_failed";
        QTest::newRow("bad base64") << QByteArray("Solvanta-DPAPI-v1:@@@") << "";
        // This row has no prefix and takes the path for plain files. The byte 0xff cannot occur in
        // UTF-8.
        QTest::newRow("bad utf-8") << QByteArray("[\"\xff\"]") << "";
    }
    void unreadableContentFails() {
        QFETCH(QByteArray, content);
        QFETCH(QString, code);
        test::TempDataDir dir;
        test::installKeyFileSealingAt(dir.root() + QStringLiteral("/key"));
        const QString path = dir.file(QStringLiteral("playlists.json"));
        test::TempDataDir::writeFile(path, content);
        const AppError error = readError(path);
        // Must come before the code check: it rules out that the read succeeded and readError
        // returned its "no error" value, whose code could be mistaken for an expected one.
        QVERIFY(error.message() != QStringLiteral("no error"));
        QCOMPARE(error.code(), code);
        QCOMPARE(test::TempDataDir::readFile(path), content);
    }

    void fileSealedUnderAnotherKeyFailsAndStaysUntouched() {
        test::TempDataDir dir;
        test::installKeyFileSealingAt(dir.root() + QStringLiteral("/user-a"));
        const QString path = dir.file(QStringLiteral("preferences.json"));
        test::awaitTask(ProtectedJsonFile::write(path, QStringLiteral("{}")));
        const QByteArray before = test::TempDataDir::readFile(path);
        // From here on another key file is in use, while the data file still holds a seal made
        // with the first.
        test::installKeyFileSealingAt(dir.root() + QStringLiteral("/user-b"));
        QCOMPARE(readError(path).code(), QStringLiteral("data_protection_failed"));
        QCOMPARE(test::TempDataDir::readFile(path), before);
    }

    void migrateSealsOnlyTheDataFiles() {
        test::TempDataDir dir;
        test::installKeyFileSealingAt(dir.root() + QStringLiteral("/key"));
        // Maps each file name to whether migrate has to seal it. The names marked false show that
        // both ends of the name count: "catalog.json.1.2.tmp" begins correctly but does not end
        // with ".json".
        const QMap<QString, bool> files{
            {QStringLiteral("playlists.json"), true},        {QStringLiteral("preferences.json"), true},
            {QStringLiteral("catalog.json"), true},          {QStringLiteral("catalog_abc_123.json"), true},
            {QStringLiteral("catalogue.json"), true}, // begins with "catalog", ends with ".json"
            {QStringLiteral("pending_restore.json"), false}, {QStringLiteral("other.json"), false},
            {QStringLiteral("catalog.json.1.2.tmp"), false},
        };
        for (auto it = files.begin(); it != files.end(); ++it) {
            test::TempDataDir::writeFile(dir.file(it.key()), QByteArray("[1]"));
        }
        // The content would be fit for sealing; the file has to stay plain because it lies in a
        // subfolder.
        test::TempDataDir::writeFile(dir.file(QStringLiteral("playback/progress_x.json")), QByteArray("[1]"));
        // A folder whose name fits the catalog pattern. Migration must pass over it instead of
        // failing when it tries to read it as a file.
        QDir().mkpath(dir.file(QStringLiteral("catalog_folder.json")));
        test::awaitTask(ProtectedJsonFile::migrate(dir.dataDir()));
        for (auto it = files.begin(); it != files.end(); ++it) {
            // Compares with the expected flag in both directions and prints the file name on
            // failure, since one loop covers all entries.
            QVERIFY2(isSealed(dir.file(it.key())) == it.value(), qPrintable(it.key()));
        }
        QVERIFY(!isSealed(dir.file(QStringLiteral("playback/progress_x.json"))));
        QCOMPARE(test::awaitTask(ProtectedJsonFile::read(dir.file(QStringLiteral("catalog.json")))),
                 QStringLiteral("[1]"));
    }

    void migrateHandlesShortFilesAndCutCharacters() {
        test::TempDataDir dir;
        test::installKeyFileSealingAt(dir.root() + QStringLiteral("/key"));
        // 17 ASCII bytes then a two-byte character: the 18-byte check cuts it in half.
        const QByteArray cut = QByteArray("[\"Solvanta-DPAPI-") + "\xc3\xa4" + "\"]";
        test::TempDataDir::writeFile(dir.file(QStringLiteral("playlists.json")), cut);
        // Two bytes are fewer than the 18 of the prefix, so a check that expects a full prefix to
        // be there would go wrong.
        test::TempDataDir::writeFile(dir.file(QStringLiteral("preferences.json")), QByteArray("{}"));
        test::awaitTask(ProtectedJsonFile::migrate(dir.dataDir()));
        QVERIFY(isSealed(dir.file(QStringLiteral("playlists.json"))));
        QVERIFY(isSealed(dir.file(QStringLiteral("preferences.json"))));
        QCOMPARE(test::awaitTask(ProtectedJsonFile::read(dir.file(QStringLiteral("playlists.json")))),
                 QString::fromUtf8(cut));
        // Already sealed files are left as they are.
        const QByteArray sealed = test::TempDataDir::readFile(dir.file(QStringLiteral("playlists.json")));
        test::awaitTask(ProtectedJsonFile::migrate(dir.dataDir()));
        // A fresh seal would carry a new nonce and so differ, which means equal bytes prove that
        // the second run did not seal the file again.
        QCOMPARE(test::TempDataDir::readFile(dir.file(QStringLiteral("playlists.json"))), sealed);
    }

    void migrateStopsAtAPlainFileThatIsNotJson() {
        test::TempDataDir dir;
        test::installKeyFileSealingAt(dir.root() + QStringLiteral("/key"));
        test::TempDataDir::writeFile(dir.file(QStringLiteral("playlists.json")), QByteArray("not json"));
        try {
            test::awaitTask(ProtectedJsonFile::migrate(dir.dataDir()));
            // Reached only when no exception came; without it the test would pass if migrate
            // sealed the file or ignored it.
            QFAIL("migrate accepted a file that is not JSON");
        } catch (const AppError& e) {
            QCOMPARE(e.kind(), AppError::Kind::Format);
        }
        // The content must survive the failed run, as sealing it would hide the bad text behind
        // the prefix.
        QCOMPARE(test::TempDataDir::readFile(dir.file(QStringLiteral("playlists.json"))),
                 QByteArray("not json"));
        test::awaitTask(
            ProtectedJsonFile::migrate(dir.root() + QStringLiteral("/missing"))); // no folder: done
    }

    void writeFailsWhenSealingIsRefusedAndKeepsTheOldFile() {
        test::TempDataDir dir;
        const QString path = dir.file(QStringLiteral("playlists.json"));
        test::TempDataDir::writeFile(path, QByteArray("[]"));
        // Takes the place of the key file sealing used in the other tests. The handler answers at
        // once and reports success, but with no bytes.
        channels::MethodChannelRegistry::setHandler(
            QStringLiteral("solvanta/data_protection"),
            [](const QString&, const QVariant&, channels::Responder r) {
                // An empty result has to count as a refusal. Were it accepted, the file would hold
                // the bare prefix, which the "prefix only" row above shows to be unreadable.
                r(channels::MethodReply::success(QByteArray()));
            });
        try {
            test::awaitTask(ProtectedJsonFile::write(path, QStringLiteral("[1]")));
            QFAIL("an empty seal was written");
        } catch (const AppError& e) {
            QCOMPARE(e.kind(), AppError::Kind::FileSystem);
            QCOMPARE(e.message(), QStringLiteral("Unable to protect data"));
        }
        // Sealing has to succeed before the target is touched, otherwise a refusal would cost the
        // user the previous content.
        QCOMPARE(test::TempDataDir::readFile(path), QByteArray("[]"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(ProtectedJsonFileTest)
#include "tst_protected_json_file.moc"
