/*
 * Exercises the playback data controller end to end, against real files in a temporary data
 * directory. A typical test prepares files through a separate store or by hand, constructs the
 * controller, which starts loading at once, waits for its tasks, then compares the published state
 * with the JSON on disk. Order matters throughout: files have to be in place before construction
 * if the load is to meet them, and a signal spy counts only what happens after it is attached.
 * Progress saves report a write error to their caller by exception, while channel recording
 * swallows it and reports through a signal and an error text.
 */
#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/storage/app_data_directory.h"
#include "features/player/presentation/playback_data_controller.h"

#include "support/await_task.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace solvanta;
using namespace std::chrono_literals;
using std::chrono::microseconds;
using test::TempDataDir;

namespace {

// Only yields the path. It must not create the folder, because one test calls it to prove that
// nothing was written.
QString playbackDir() {
    return AppDataDirectory::childDirectory(QStringLiteral("playback"));
}

// The default id doubles as the key under which tests look the record up, so changing it here
// means changing those lookups too.
PlayerSession movieSession(QString id = "pl1:movie:7") {
    PlayerSession session;
    session.mediaId = std::move(id);
    session.mediaType = PlaybackMediaType::Movie;
    session.title = "Film";
    return session;
}

// Fills in the series fields as well, so that the round trip through disk can show that they
// survive.
PlayerSession episodeSession() {
    PlayerSession session;
    session.mediaId = "pl1:ep:3";
    session.mediaType = PlaybackMediaType::Episode;
    session.title = "Folge 3";
    session.seriesId = "series:9";
    session.seasonNumber = 1;
    session.episodeNumber = 3;
    return session;
}

// A channel started 50 times and watched for an hour, written before any controller exists.
void storeFiftyStarts(const QString& channelId) {
    // Goes through a store of its own, so a controller built later can learn of these counts only
    // by reading the file. The time of the last start stays unset. The temporary store lives until
    // the end of the full expression, which covers the wait.
    ChannelUsage stored;
    stored.channelId = channelId;
    stored.playCount = 50;
    stored.totalWatchTime = 3600s;
    test::awaitTask(PlaybackDataStore().saveUsage(stored));
}

// A regular file whose reading fails even for root: the process's own memory at address 0.
bool makeUnreadable(const QString& path) {
    // Creates a symbolic link at the given path, so this needs a Linux style /proc. Linking fails
    // if something already exists there, hence an existing file has to be removed first. Removing
    // read permission instead would not stop root.
    return QFile::link(QStringLiteral("/proc/self/mem"), path);
}

json::Value readJson(const QString& path) {
    return json::parse(TempDataDir::readFile(path));
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Every test builds its own temporary directory, so none relies on files left by
// another. That directory is declared before the controller and is therefore destroyed after it.
class TestPlaybackDataController : public QObject {
    Q_OBJECT
private slots:
    void completion_data() {
        QTest::addColumn<qint64>("positionMin");
        QTest::addColumn<qint64>("positionSec");
        QTest::addColumn<qint64>("durationMin");
        QTest::addColumn<bool>("completed");
        // Two separate rules meet in these rows. Reaching a ratio of 0.9 completes any length: 9
        // of 10 min does, 8:59 of 10 min is 539/600, about 0.898, and does not.
        QTest::newRow("95 of 100 min") << qint64(95) << qint64(0) << qint64(100) << true;
        QTest::newRow("ratio exactly 0.9") << qint64(9) << qint64(0) << qint64(10) << true;
        QTest::newRow("just below 0.9") << qint64(8) << qint64(59) << qint64(10) << false;
        QTest::newRow("52 of 60 min, 8 left") << qint64(52) << qint64(0) << qint64(60) << false;
        QTest::newRow("56 of 60 min, 4 left") << qint64(56) << qint64(0) << qint64(60) << true;
        // Here the ratio is only 25/30, about 0.83, so it is the remaining time of exactly 5 min
        // that completes the title. One second more left, in the next row, is too much. The 25 min
        // title also has 5 min left but is too short for this rule, and its ratio of 0.8 is not
        // enough either.
        QTest::newRow("30 min long, 5 left") << qint64(25) << qint64(0) << qint64(30) << true;
        QTest::newRow("30 min long, 5 min 1 s left") << qint64(24) << qint64(59) << qint64(30) << false;
        QTest::newRow("20 of 25 min: short title") << qint64(20) << qint64(0) << qint64(25) << false;
        QTest::newRow("beyond the end") << qint64(70) << qint64(0) << qint64(60) << true;
        QTest::newRow("at the start") << qint64(0) << qint64(0) << qint64(90) << false;
    }
    void completion() {
        QFETCH(qint64, positionMin);
        QFETCH(qint64, positionSec);
        QFETCH(qint64, durationMin);
        QFETCH(bool, completed);
        const microseconds position = std::chrono::minutes(positionMin) + std::chrono::seconds(positionSec);
        const microseconds duration = std::chrono::minutes(durationMin);
        QCOMPARE(PlaybackDataController::isCompleted(position, duration), completed);

        // And as stored: a completed title keeps its real position.
        TempDataDir dir;
        PlaybackDataController controller;
        // The load is not awaited first, so saving has to work whether or not it has finished.
        test::awaitTask(controller.saveProgress(movieSession(), position, duration));
        const PlaybackProgress record = controller.state().progress.value("pl1:movie:7");
        QCOMPARE(record.completed, completed);
        QCOMPARE(record.position, position);
        const auto file = readJson(PlaybackDataStore().progressFile("pl1:movie:7"));
        QCOMPARE(file["completed"].toBool(), completed);
    }

    void liveSessionsAndUnknownLengthsStoreNothing() {
        TempDataDir dir;
        PlaybackDataController controller;
        test::awaitTask(controller.whenLoaded());
        // Attached after the load, so the count below covers only the four calls.
        QSignalSpy changes(&controller, &PlaybackDataController::stateChanged);
        PlayerSession live = movieSession("pl1:live:1");
        live.isLive = true;
        live.mediaType = PlaybackMediaType::LiveChannel;
        // Position and length would be fine for a film, so being live is the only reason to store
        // nothing. The next three calls vary the other reasons: a zero length, a negative length
        // and no time watched.
        test::awaitTask(controller.saveProgress(live, 600s, 3600s));
        test::awaitTask(controller.saveProgress(movieSession(), 600s, 0s));
        test::awaitTask(controller.saveProgress(movieSession(), 600s, -1s));
        test::awaitTask(controller.addChannelWatchTime("pl1:live:1", 0s));
        QCOMPARE(changes.count(), 0);
        QVERIFY(controller.state().progress.isEmpty());
        QVERIFY(controller.state().channelUsage.isEmpty());
        QVERIFY(!QFileInfo::exists(playbackDir()));
    }

    void stateIsPublishedBeforeTheWriteAndReadBackByANewController() {
        TempDataDir dir;
        PlaybackDataState written;
        {
            // The inner scope destroys this controller before the second one is built, which
            // leaves the files as the only way for state to pass between them.
            PlaybackDataController controller;
            test::awaitTask(controller.whenLoaded());
            QVERIFY(controller.isLoaded());
            QSignalSpy changes(&controller, &PlaybackDataController::stateChanged);

            // The task is kept rather than awaited, so the checks that follow run before control
            // returns to the event loop. This works only because the call publishes before it
            // hands back its task.
            auto saving = controller.saveProgress(episodeSession(), 100s, 1500s);
            // The screens see the change at once, while the file is still being written.
            QCOMPARE(changes.count(), 1);
            QVERIFY(controller.state().progress.contains("pl1:ep:3"));
            test::awaitTask(std::move(saving));

            test::awaitTask(controller.recordChannelStart("pl1:live:1", QString("News")));
            test::awaitTask(controller.addChannelWatchTime("pl1:live:1", 90'500'000us));
            test::awaitTask(controller.recordChannelStart("pl1:live:1", QString("Sport")));
            test::awaitTask(controller.addChannelWatchTime("pl1:live:2", 30s));
            // One signal per operation: the progress save plus four channel calls. A channel start
            // changes both the usage and the last live selection, yet publishes once.
            QCOMPARE(changes.count(), 5);

            // A copy, since it has to outlive the controller.
            written = controller.state();
            const ChannelUsage usage = written.channelUsage.value("pl1:live:1");
            QCOMPARE(usage.playCount, 2);
            QCOMPARE(usage.totalWatchTime, microseconds(90'500'000));
            QVERIFY(usage.lastPlayedAt.has_value());
            // Watching the second channel came last but did not move the selection; only a start
            // does. The group is the one from the latest start, "Sport" instead of "News".
            QCOMPARE(written.lastLive->channelId, QStringLiteral("pl1:live:1"));
            QCOMPARE(written.lastLive->groupId, std::optional<QString>("Sport"));
            const ChannelUsage onlyWatched = written.channelUsage.value("pl1:live:2");
            QCOMPARE(onlyWatched.playCount, 0);
            QVERIFY(!onlyWatched.lastPlayedAt.has_value());
        }

        PlaybackDataController reopened;
        test::awaitTask(reopened.whenLoaded());
        const PlaybackDataState& read = reopened.state();
        QVERIFY(read.loaded);
        // Whole records can be compared here because 100 s and 1500 s lose nothing on disk. Usage
        // is compared field by field below, as 90.5 s comes back as 90 s.
        QCOMPARE(read.progress, written.progress);
        QCOMPARE(read.lastLive, written.lastLive);
        QCOMPARE(read.channelUsage.size(), 2);
        // Watch time is kept in whole seconds on disk.
        QCOMPARE(read.channelUsage.value("pl1:live:1").totalWatchTime, microseconds(90s));
        QCOMPARE(read.channelUsage.value("pl1:live:1").playCount, 2);
        QCOMPARE(read.channelUsage.value("pl1:live:1").lastPlayedAt,
                 written.channelUsage.value("pl1:live:1").lastPlayedAt);
        const PlaybackProgress episode = read.progress.value("pl1:ep:3");
        QCOMPARE(episode.mediaType, PlaybackMediaType::Episode);
        QCOMPARE(episode.seriesId, std::optional<QString>("series:9"));
        QCOMPARE(episode.episodeNumber, std::optional<int>(3));
        QVERIFY(episode.canResume());
    }

    void operationsBeforeTheLoadBuildOnStoredCounts() {
        TempDataDir dir;
        storeFiftyStarts("pl1:live:1");

        // Called right after construction: the load usually still runs on its worker (it may win
        // the race, so that is not asserted); either way the count builds on the stored one.
        PlaybackDataController controller;
        // The expected 51 is the stored 50 plus this start. Counting from an empty state would
        // give 1 and overwrite the stored file with it.
        test::awaitTask(controller.recordChannelStart("pl1:live:1", std::nullopt));
        QCOMPARE(controller.state().channelUsage.value("pl1:live:1").playCount, 51);
        QCOMPARE(controller.state().channelUsage.value("pl1:live:1").totalWatchTime, microseconds(3600s));
        const auto file = readJson(PlaybackDataStore().usageFile("pl1:live:1"));
        QCOMPARE(file["playCount"].toInt(), 51);
        QCOMPARE(file["totalWatchSeconds"].toInt(), 3600);
    }

    void brokenLastLiveFileCostsOnlyTheSelection() {
        TempDataDir dir;
        PlaybackProgress progress;
        progress.mediaId = "m";
        progress.duration = 100s;
        // Written by the store before the controller exists, so finding "m" afterwards proves that
        // the load carried on past the broken file.
        test::awaitTask(PlaybackDataStore().saveProgress(progress));
        TempDataDir::writeFile(playbackDir() + "/last_live.json", "{broken");

        PlaybackDataController controller;
        test::awaitTask(controller.whenLoaded());
        QVERIFY(controller.isLoaded());
        QVERIFY(controller.state().progress.contains("m"));
        QVERIFY(!controller.state().lastLive.has_value());
        // The file itself is left for the next channel start to replace.
        QCOMPARE(TempDataDir::readFile(playbackDir() + "/last_live.json"), QByteArray("{broken"));
    }

    // Each row makes one part of the stored data unreadable. Recording a channel never fails its
    // caller; counts whose stored form was read keep saving, the others stay in memory only so that
    // a count started from zero never replaces a stored one.
    void recordingGoesOnAfterAFailedRead_data() {
        QTest::addColumn<QString>("blocked");  // made unreadable below the playback folder
        QTest::addColumn<bool>("loaded");      // everything was read
        QTest::addColumn<bool>("storedKnown"); // the stored counts of "stored" are in memory
        QTest::addColumn<bool>("storedSaved"); // "stored" reaches its file
        QTest::addColumn<bool>("newSaved");    // a channel without a file gets one
        QTest::newRow("progress folder") << "progress" << false << true << true << true;
        QTest::newRow("channels folder") << "channels" << false << false << false << false;
        // One unreadable channel file does not make the load as a whole fail, so it counts as
        // loaded although this channel's counts are missing. A blocked folder does make it fail.
        QTest::newRow("the channel's own file") << "own file" << true << false << false << true;
        QTest::newRow("last live file") << "last_live.json" << true << true << true << true;
    }
    void recordingGoesOnAfterAFailedRead() {
        QFETCH(QString, blocked);
        QFETCH(bool, loaded);
        QFETCH(bool, storedKnown);
        QFETCH(bool, storedSaved);
        QFETCH(bool, newSaved);
        TempDataDir dir;
        PlaybackDataStore store;
        // Also creates the channels folder, which one of the cases below then swaps for a plain
        // file.
        storeFiftyStarts("stored");
        const QString storedFile = store.usageFile("stored");
        if (blocked == "own file") {
            QVERIFY(QFile::remove(storedFile));
            QVERIFY(makeUnreadable(storedFile));
        } else if (blocked == "last_live.json") {
            QVERIFY(makeUnreadable(store.lastLiveFile()));
        } else if (blocked == "channels") {
            QVERIFY(QDir(playbackDir() + "/channels").removeRecursively());
            TempDataDir::writeFile(playbackDir() + "/channels", "a file where the folder belongs");
        } else if (blocked == "progress") {
            TempDataDir::writeFile(playbackDir() + "/progress", "a file where the folder belongs");
        }

        // Built only after the damage is done, because the load begins with construction.
        PlaybackDataController controller;
        QSignalSpy failures(&controller, &PlaybackDataController::recordingFailed);
        // Some rows make the load throw and others do not. The outcome is checked through
        // isLoaded() below, so the exception itself is of no interest, but any other exception
        // type still fails the test.
        try {
            test::awaitTask(controller.whenLoaded());
        } catch (const AppError&) {
        }
        QCOMPARE(controller.isLoaded(), loaded);
        // Neither operation fails, whatever could not be read.
        test::awaitTask(controller.recordChannelStart("stored", QString("News")));
        test::awaitTask(controller.addChannelWatchTime("stored", 60s));
        test::awaitTask(controller.recordChannelStart("new", std::nullopt));

        const ChannelUsage stored = controller.state().channelUsage.value("stored");
        // With the stored counts read, 50 + 1 starts and 3600 + 60 s; without them, counting
        // begins at zero and gives 1 and 60 s.
        QCOMPARE(stored.playCount, storedKnown ? 51 : 1);
        QCOMPARE(stored.totalWatchTime, microseconds(storedKnown ? 3660s : 60s));
        QCOMPARE(controller.state().channelUsage.value("new").playCount, 1);
        if (storedSaved) {
            QCOMPARE(readJson(storedFile)["playCount"].toInt(), 51);
            QCOMPARE(readJson(storedFile)["totalWatchSeconds"].toInt(), 3660);
        } else if (blocked == "own file") {
            // The link still being there shows that the count of 1 was not written over a file
            // whose content is unknown.
            QVERIFY(QFileInfo(storedFile).isSymLink());
        }
        QCOMPARE(QFileInfo::exists(store.usageFile("new")), newSaved);
        if (blocked == "channels") {
            QCOMPARE(TempDataDir::readFile(playbackDir() + "/channels"),
                     QByteArray("a file where the folder belongs"));
        }
        // A count kept in memory is reported, never silently dropped.
        QCOMPARE(failures.isEmpty(), storedSaved && newSaved);
        QCOMPARE(controller.recordingError().isEmpty(), storedSaved && newSaved);
        // The selection replaces no count and reaches the disk.
        QCOMPARE(readJson(store.lastLiveFile())["channelId"].toString(), QStringLiteral("new"));
    }

    void failedLoadOfEverythingPublishesNothing() {
        TempDataDir dir;
        TempDataDir::writeFile(playbackDir() + "/progress", "a file where the folder belongs");
        TempDataDir::writeFile(playbackDir() + "/channels", "a file where the folder belongs");
        PlaybackDataController controller;
        QSignalSpy changes(&controller, &PlaybackDataController::stateChanged);
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(controller.whenLoaded()));
        // Finished and loaded are different answers: a failed load is finished, so nobody waits
        // for it forever, but it never counts as loaded.
        QVERIFY(controller.isLoadFinished());
        QVERIFY(!controller.isLoaded());
        QCOMPARE(changes.count(), 0);
        QCOMPARE(TempDataDir::readFile(playbackDir() + "/progress"),
                 QByteArray("a file where the folder belongs"));
    }

    void failedWriteKeepsThePublishedState() {
        TempDataDir dir;
        PlaybackDataController controller;
        // The load has to be over before the folder is blocked, so that the errors below come from
        // writing and not from reading.
        test::awaitTask(controller.whenLoaded());
        TempDataDir::writeFile(playbackDir() + "/progress", "blocks the folder");
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 test::awaitTask(controller.saveProgress(movieSession(), 60s, 600s)));
        QVERIFY(controller.state().progress.contains("pl1:movie:7"));
        TempDataDir::writeFile(playbackDir() + "/channels", "blocks the folder");
        // Attached after the failed progress save, so the single failure counted belongs to the
        // channel start.
        QSignalSpy failures(&controller, &PlaybackDataController::recordingFailed);
        test::awaitTask(controller.recordChannelStart("c", std::nullopt));
        QCOMPARE(failures.count(), 1);
        QVERIFY(!controller.recordingError().isEmpty());
        QCOMPARE(controller.state().channelUsage.value("c").playCount, 1);
        QCOMPARE(controller.state().lastLive->channelId, QStringLiteral("c"));
        // The last live selection still reached the disk.
        QCOMPARE(readJson(playbackDir() + "/last_live.json")["channelId"].toString(), QStringLiteral("c"));
    }
};

// Supplies a main() with an event loop but no GUI, so no display is needed. The moc include below
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPlaybackDataController)
#include "tst_playback_data_controller.moc"
