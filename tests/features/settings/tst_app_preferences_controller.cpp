/*
 * Runs the preferences store and the controller above it against real files, with a temporary data
 * folder for each test. The first three tests use the store alone and look at what loading and
 * saving do to the file. The others drive the controller, which loads asynchronously, changes its
 * state at once and writes later. They therefore wait for loaded(), change something, flush the
 * writer and then compare a fresh load with the controller's state. Key file sealing is installed
 * once, before the first of them.
 */
#include "core/json/json_reader.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/atomic_file_writer.h"
#include "core/storage/protected_json_file.h"
#include "features/settings/data/app_preferences_store.h"
#include "features/settings/presentation/app_preferences_controller.h"
#include "support/await_task.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace solvanta;

namespace {

// Goes to the store afresh instead of asking the controller, so comparing it with
// controller.state() checks what really reached the disk.
AppPreferences stored() {
    return test::awaitTask(AppPreferencesStore::load());
}

QString preferencesFile() {
    return AppDataDirectory::file(AppPreferencesStore::fileName);
}

// Unseals the file before parsing it, for checks on a member as written, without the store's
// defaults in between.
json::Value storedJson() {
    return json::parse(test::awaitTask(ProtectedJsonFile::read(preferencesFile())));
}

// The controller's setters hand back nothing to wait for, so a test calls this before it reads the
// file; otherwise it could see the record from before the change.
void flushWrites() {
    test::awaitTask(AtomicFileWriter::flush());
}

} // namespace

class AppPreferencesControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once ahead of the other slots, so the sealing is in place before the first
    // file is read or written.
    void initTestCase() { test::installKeyFileSealing(); }

    void newFileTakesTheInstalledLanguage() {
        test::TempDataDir dir;
        const QString config = AppPreferencesStore::installConfigFile();
        // The folder of this file is deleted with its contents further down, so the test stops
        // here if a config already exists.
        QVERIFY(!QFileInfo::exists(config));
        test::TempDataDir::writeFile(config, "{\"defaultLanguage\":\"AR-EG\"}");
        const AppPreferences p = stored();
        // Removed before the first comparison: a failing QCOMPARE returns from the function at
        // once and would leave the config behind for later tests.
        QDir(QFileInfo(config).absolutePath()).removeRecursively();
        // The region is dropped and the case lowered: "AR-EG" is stored as "ar".
        QCOMPARE(p.appLanguage(), QStringLiteral("ar"));
        // Nothing was saved explicitly, so the load itself must have created the file, already
        // sealed and with the language in it.
        QVERIFY(test::TempDataDir::readFile(preferencesFile()).startsWith("Solvanta-DPAPI-v1:"));
        QCOMPARE(storedJson()["appLanguage"].toString(), QStringLiteral("ar"));
    }

    void nonObjectFileGivesGermanDefaultsAndStaysUnchanged() {
        test::TempDataDir dir;
        // Valid JSON of the wrong kind: it parses, but has no members to take. Unlike a missing
        // file, it must not be written over by the load.
        test::TempDataDir::writeFile(preferencesFile(), "[1,2]");
        QVERIFY(stored() == AppPreferences());
        QCOMPARE(test::TempDataDir::readFile(preferencesFile()), QByteArray("[1,2]"));
    }

    void integerVolumeIsWrittenBackWithAFraction() {
        test::TempDataDir dir;
        test::TempDataDir::writeFile(preferencesFile(), "{\"defaultVolume\":55}");
        const AppPreferences p = stored();
        QCOMPARE(p.defaultVolume(), 55.0);
        test::awaitTask(AppPreferencesStore::save(p));
        // Looks at the text, because once parsed 55 and 55.0 could no longer be told apart.
        QVERIFY(test::awaitTask(ProtectedJsonFile::read(preferencesFile()))
                    .contains(QLatin1String("\"defaultVolume\":55.0")));
    }

    void favoritesAndHistory() {
        test::TempDataDir dir;
        test::TempDataDir::writeFile(preferencesFile(), "{\"favoriteIds\":[\"a\",\"b\",\"c\"]}");
        // Declared after dir and so destroyed before it, while the data folder still exists.
        AppPreferencesController controller;
        QTRY_VERIFY(controller.loaded());
        // Attached after the load, so the count below covers just the two toggles.
        QSignalSpy changes(&controller, &AppPreferencesController::stateChanged);

        controller.toggleFavorite("b");
        QCOMPARE(controller.favoriteIds(), (QStringList{"a", "c"}));
        QVERIFY(!controller.isFavorite("b"));
        // Adding appends: "b" stood second in the file but comes back last, giving a, c, b.
        controller.toggleFavorite("b");
        QCOMPARE(controller.favoriteIds(), (QStringList{"a", "c", "b"}));
        QCOMPARE(changes.count(), 2);

        // The entries go in as 0 to 59 with the newest first, so "59" leads and the oldest fall
        // off the end once the limit is reached.
        for (int i = 0; i < 60; ++i) {
            controller.addHistory(QString::number(i));
        }
        QCOMPARE(controller.historyIds().size(), AppPreferencesController::historyLimit);
        QCOMPARE(controller.historyIds().first(), QStringLiteral("59"));
        // The list starts 59, 58, 57. A repeated entry moves to the front instead of being added
        // twice, which gives 57, 59, 58 and leaves the length at the limit.
        controller.addHistory("57"); // third in the list
        QCOMPARE(controller.historyIds().mid(0, 3), (QStringList{"57", "59", "58"}));
        QCOMPARE(controller.historyIds().count("57"), 1);
        QCOMPARE(controller.historyIds().size(), AppPreferencesController::historyLimit);

        flushWrites();
        QVERIFY(stored() == controller.state());

        controller.clearFavorites();
        controller.clearHistory();
        QVERIFY(controller.favoriteIds().isEmpty());
        QVERIFY(controller.historyIds().isEmpty());
        // Empty lists must be stored as well; without this second round trip a clear that stayed
        // in memory would go unnoticed.
        flushWrites();
        QVERIFY(stored() == controller.state());
    }

    void playerSettingsAndLanguage() {
        test::TempDataDir dir;
        test::TempDataDir::writeFile(preferencesFile(),
                                     "{\"epgUrl\":\"http://guide\",\"playerAspect\":\"fill\"}");
        AppPreferencesController controller;
        QTRY_VERIFY(controller.loaded());

        controller.setAutoPlay(false);
        controller.setAutoStartLastLive(true);
        controller.setHardwareAcceleration(false);
        controller.setResumeBehavior(ResumeBehavior::automatic);
        controller.setPreferredAudioLanguage("deu");
        controller.setPreferredSubtitleLanguage("eng");
        controller.setAppLanguage("en");
        // Both rejected values follow an accepted one, so the checks below expect "en" and
        // "automatic" to survive, not a default.
        controller.setAppLanguage("fr");           // no supported language: ignored
        controller.setResumeBehaviorName("never"); // no behaviour: ignored
        QVERIFY(!controller.autoPlay());
        QVERIFY(controller.autoStartLastLive());
        QVERIFY(!controller.hardwareAcceleration());
        QCOMPARE(controller.resumeBehaviorName(), QStringLiteral("automatic"));
        QCOMPARE(controller.preferredAudioLanguage(), QStringLiteral("deu"));
        QCOMPARE(controller.preferredSubtitleLanguage(), QStringLiteral("eng"));
        QCOMPARE(controller.appLanguage(), QStringLiteral("en"));
        // Carried through, never changed by an operation.
        QCOMPARE(controller.epgUrl(), QStringLiteral("http://guide"));
        QCOMPARE(controller.playerAspect(), QStringLiteral("fill"));

        flushWrites();
        QVERIFY(stored() == controller.state());
    }

    void volumeStaysWithinItsLimits_data() {
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("kept");
        QTest::newRow("inside") << 42.5 << 42.5;
        QTest::newRow("upper limit") << 100.0 << 100.0;
        QTest::newRow("above") << 100.5 << 100.0;
        QTest::newRow("negative") << -3.0 << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 100.0;
        // NaN compares false with both limits, so plain clamping would not catch it; it has to
        // come out as 80.
        QTest::newRow("not a number") << std::nan("") << 80.0;
    }
    void volumeStaysWithinItsLimits() {
        QFETCH(double, requested);
        QFETCH(double, kept);
        test::TempDataDir dir;
        AppPreferencesController controller;
        QTRY_VERIFY(controller.loaded());
        controller.setDefaultVolume(requested);
        QCOMPARE(controller.defaultVolume(), kept);
        flushWrites();
        // Checked on disk too, so that the limited value is stored and not the requested one.
        QCOMPARE(stored().defaultVolume(), kept);
    }

    void changesBeforeTheLoadAreKeptOnTheStoredRecord() {
        test::TempDataDir dir;
        // Sealed, so reading it waits for the channel's answer and the controller starts unloaded.
        test::awaitTask(ProtectedJsonFile::write(
            preferencesFile(),
            QStringLiteral("{\"favoriteIds\":[\"kept\"],\"historyIds\":[\"h\"],\"appLanguage\":\"ar\"}")));
        AppPreferencesController controller;
        // From the constructor to the QTRY_VERIFY below nothing may run the event loop, or the
        // load could finish and the early changes would no longer be early.
        QVERIFY(!controller.loaded());
        QVERIFY(controller.state() == AppPreferences());
        controller.toggleFavorite("new");
        controller.setAutoPlay(false);
        // Before the load the toggle works on the defaults, so "new" stands alone.
        QCOMPARE(controller.favoriteIds(), QStringList{"new"});

        QTRY_VERIFY(controller.loaded());
        // The early changes are applied again to the loaded record: "new" joins "kept", while the
        // history and language, which nobody touched, come from the file. Keeping the early state
        // as a whole would lose them.
        QCOMPARE(controller.favoriteIds(), (QStringList{"kept", "new"}));
        QCOMPARE(controller.historyIds(), QStringList{"h"});
        QCOMPARE(controller.appLanguage(), QStringLiteral("ar"));
        QVERIFY(!controller.autoPlay());
        flushWrites();
        QVERIFY(stored() == controller.state());
    }

    void unreadableFileIsNeverReplaced() {
        test::TempDataDir dir;
        test::writeSealedUnderAnotherKey(preferencesFile(), QStringLiteral("{\"favoriteIds\":[\"mine\"]}"));
        const QByteArray foreign = test::TempDataDir::readFile(preferencesFile());
        AppPreferencesController controller;
        // The load counts as finished even when the file cannot be opened; the controller then
        // works on defaults.
        QTRY_VERIFY(controller.loaded());
        QVERIFY(controller.state() == AppPreferences());
        controller.toggleFavorite("x");
        QCOMPARE(controller.favoriteIds(), QStringList{"x"});
        flushWrites();
        // The change lives in memory only. Writing it would destroy favourites that the other key
        // can still open, so the bytes must be exactly the same after the flush.
        QCOMPARE(test::TempDataDir::readFile(preferencesFile()), foreign);
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The moc include below it is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(AppPreferencesControllerTest)
#include "tst_app_preferences_controller.moc"
