/*
 * Checks how the stored JSON files are made ready at start-up, through prepareStorage() directly
 * and through the status of a StartupController. Each test constructs its own TempDataDir before
 * it touches a file, places files there in a chosen state, runs the preparation and then looks at
 * the result. Raw bytes from disk show whether a file was sealed or left alone, while a read
 * through ProtectedJsonFile shows the text that comes back out.
 */
#include "app/startup_controller.h"
#include "app/storage_preparation.h"
#include "core/app_error.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/protected_json_file.h"
#include "support/await_task.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace solvanta;

namespace {

// Carries the prefix of a sealed file and well-formed base64, so it gets past a check of the form
// and fails only when the content is opened.
const QByteArray damagedSeal = "Solvanta-DPAPI-v1:" + QByteArray("not sealed by anyone").toBase64();

QString file(const char* name) {
    return AppDataDirectory::file(QString::fromLatin1(name));
}

} // namespace

class StoragePreparationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::installKeyFileSealing(); }

    // Preparation with nothing stored must reach Ready without creating the data directory as a
    // side effect.
    void emptyDataDirectoryIsReadyAtOnce() {
        test::TempDataDir dir;
        StartupController startup;
        QTRY_COMPARE(startup.status(), StartupController::Status::Ready);
        QVERIFY(!QFileInfo::exists(dir.dataDir()));
    }

    void plainFilesAreSealedAndProven() {
        test::TempDataDir dir;
        test::TempDataDir::writeFile(file("playlists.json"), "[]");
        test::TempDataDir::writeFile(file("preferences.json"), "{}");
        test::TempDataDir::writeFile(file("catalog_x.json"), "{\"entries\":[]}");
        test::awaitTask(prepareStorage());
        for (const char* name : {"playlists.json", "preferences.json", "catalog_x.json"}) {
            QVERIFY2(test::TempDataDir::readFile(file(name)).startsWith("Solvanta-DPAPI-v1:"), name);
        }
        // The prefix alone would not show that the content survived, so one file is opened again
        // and must give back its original text.
        QCOMPARE(test::awaitTask(ProtectedJsonFile::read(file("playlists.json"))), QStringLiteral("[]"));
    }

    void unreadableFilesFailAndStayUntouched_data() {
        QTest::addColumn<QByteArray>("playlists");
        QTest::addColumn<QByteArray>("preferences");
        QTest::newRow("playlists damaged") << damagedSeal << QByteArray("{}");
        QTest::newRow("preferences damaged") << QByteArray("[]") << damagedSeal;
        // Both values are null here, which marks the row for the test: a sealed file cannot be
        // written as a literal, so the test builds it itself.
        QTest::newRow("sealed text that is no json") << QByteArray() << QByteArray();
        QTest::newRow("plain file that is no json") << QByteArray("[1,") << QByteArray("{}");
        // An empty but non-null array. With QByteArray() the playlists value would be null, like
        // the marker of the row that seals its own text.
        QTest::newRow("empty plain file") << QByteArray("") << QByteArray("{}");
    }
    void unreadableFilesFailAndStayUntouched() {
        QFETCH(QByteArray, playlists);
        QFETCH(QByteArray, preferences);
        test::TempDataDir dir;
        if (playlists.isNull() && preferences.isNull()) {
            test::awaitTask(ProtectedJsonFile::write(file("playlists.json"), QStringLiteral("not json")));
            // Fetches the sealed bytes from disk so that the comparison at the end has the same
            // meaning as in the other rows.
            playlists = test::TempDataDir::readFile(file("playlists.json"));
        } else {
            test::TempDataDir::writeFile(file("playlists.json"), playlists);
            test::TempDataDir::writeFile(file("preferences.json"), preferences);
        }
        QVERIFY_THROWS_EXCEPTION(std::exception, test::awaitTask(prepareStorage()));
        // The unreadable file stays as it is (a readable plain one may have been sealed meanwhile).
        if (playlists != "[]") {
            QCOMPARE(test::TempDataDir::readFile(file("playlists.json")), playlists);
        } else {
            QCOMPARE(test::TempDataDir::readFile(file("preferences.json")), damagedSeal);
        }
    }

    // A restore left in pending_restore.json is carried out by the preparation, and the journal is
    // gone afterwards. The journal has "id" without a space after the colon and the playlist file
    // is searched for one with a space, so the match needs text that was written anew, not copied.
    void journalIsReplayedFirst() {
        test::TempDataDir dir;
        test::awaitTask(ProtectedJsonFile::write(
            file("pending_restore.json"),
            QStringLiteral("{\"version\":1,\"playlists\":[{\"id\":\"r\",\"name\":\"R\",\"type\":\"m3uFile\","
                           "\"source\":\"/x.m3u\"}],\"preferences\":{},\"restoreId\":\"9-9\"}")));
        test::awaitTask(prepareStorage());
        QVERIFY(!QFile::exists(file("pending_restore.json")));
        QVERIFY(test::awaitTask(ProtectedJsonFile::read(file("playlists.json")))
                    .contains(QLatin1String("\"id\": \"r\"")));
    }

    void failedStartCanBeRetried() {
        // Declared before the controller and therefore destroyed after it.
        test::TempDataDir dir;
        test::writeSealedUnderAnotherKey(file("playlists.json"), QStringLiteral("[]"));
        const QByteArray foreignSeal = test::TempDataDir::readFile(file("playlists.json"));
        StartupController startup;
        QSignalSpy changes(&startup, &StartupController::statusChanged);
        QTRY_COMPARE(startup.status(), StartupController::Status::Failed);
        QCOMPARE(test::TempDataDir::readFile(file("playlists.json")), foreignSeal);

        startup.retry(); // still unreadable
        QTRY_COMPARE(startup.status(), StartupController::Status::Failed);
        // Failed is the status before and after this retry, so the number of status changes is
        // checked as well.
        QVERIFY(changes.count() >= 2);

        // Removing the file clears the cause of the failure, as an empty data directory counts as
        // ready.
        QVERIFY(QFile::remove(file("playlists.json")));
        startup.retry();
        QTRY_COMPARE(startup.status(), StartupController::Status::Ready);
        startup.retry(); // nothing to retry once ready
        QCOMPARE(startup.status(), StartupController::Status::Ready);
    }
};

QTEST_GUILESS_MAIN(StoragePreparationTest)
#include "tst_storage_preparation.moc"
