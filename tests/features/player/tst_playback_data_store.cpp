#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/storage/app_data_directory.h"
#include "features/player/data/playback_data_store.h"

#include "support/await_task.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace solvanta;
using namespace std::chrono_literals;
using test::TempDataDir;

namespace {

QString playbackDir() {
    return AppDataDirectory::childDirectory(QStringLiteral("playback"));
}

DateTime localTime(int year, int month, int day, int hour, int minute, int second, int ms = 0, int us = 0) {
    const QDateTime time(QDate(year, month, day), QTime(hour, minute, second, ms));
    return DateTime::fromMicrosecondsSinceEpoch(time.toMSecsSinceEpoch() * 1000 + us);
}

// A regular file whose reading fails even for root: the process's own memory at address 0.
bool makeUnreadable(const QString& path) {
    return QFile::link(QStringLiteral("/proc/self/mem"), path);
}

} // namespace

class TestPlaybackDataStore : public QObject {
    Q_OBJECT
private slots:
    void fileKey_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        QTest::newRow("abc") << "abc"
                             << "671fa2190541574b";
        QTest::newRow("case matters") << "ABC"
                                      << "7a2fe219a07442eb";
        QTest::newRow("one letter") << "a"
                                    << "2f63dc4c8601ec8c";
        QTest::newRow("utf-8 bytes") << QStringLiteral("München") << "5a2d37adad99d4f3";
        QTest::newRow("path characters") << "tv:1/2"
                                         << "68b2202e736646c7";
        QTest::newRow("empty id keeps the sign") << ""
                                                 << "-340d631b7bdddcdb";
    }
    void fileKey() {
        QFETCH(QString, id);
        QFETCH(QString, key);
        QCOMPARE(PlaybackDataStore::fileKey(id), key);
    }

    void progressIsWrittenCompactlyAndReadBack() {
        TempDataDir dir;
        PlaybackDataStore store;
        PlaybackProgress progress;
        progress.mediaId = "abc";
        progress.mediaType = PlaybackMediaType::Episode;
        progress.title = QStringLiteral("Folge \"1\"");
        progress.position = 1'500'999us; // truncated to whole milliseconds
        progress.duration = 2'700'000'000us;
        progress.updatedAt = localTime(2025, 3, 7, 18, 30, 5, 123);
        progress.seriesId = "series:7";
        progress.seasonNumber = 2;
        test::awaitTask(store.saveProgress(progress));

        const QString file = playbackDir() + "/progress/671fa2190541574b.json";
        QCOMPARE(
            TempDataDir::readFile(file),
            QByteArray(
                "{\"mediaId\":\"abc\",\"mediaType\":\"episode\",\"title\":\"Folge \\\"1\\\"\","
                "\"positionMs\":1500,\"durationMs\":2700000,\"updatedAt\":\"2025-03-07T18:30:05.123\","
                "\"completed\":false,\"seriesId\":\"series:7\",\"seasonNumber\":2,\"episodeNumber\":null}"));

        const auto loaded = test::awaitTask(store.loadProgress()).records;
        QCOMPARE(loaded.size(), 1);
        PlaybackProgress expected = progress;
        expected.position = 1500ms;
        QCOMPARE(loaded.first(), expected);
    }

    void progressReading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("mediaType");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("updatedAtMs");
        const auto movie = static_cast<int>(PlaybackMediaType::Movie);
        const auto episode = static_cast<int>(PlaybackMediaType::Episode);
        QTest::newRow("only the id: defaults")
            << QByteArray(R"({"mediaId":"m"})") << true << movie << qint64(0) << "" << qint64(0);
        QTest::newRow("unknown type reads as movie")
            << QByteArray(R"({"mediaId":"m","mediaType":"series","positionMs":5})") << true << movie
            << qint64(5) << "" << qint64(0);
        QTest::newRow("nulls give defaults")
            << QByteArray(
                   R"({"mediaId":"m","mediaType":"episode","title":null,"positionMs":null,"updatedAt":null,)"
                   R"("completed":null,"seriesId":null})")
            << true << episode << qint64(0) << "" << qint64(0);
        QTest::newRow("unparsable date is time zero")
            << QByteArray(R"({"mediaId":"m","title":"T","updatedAt":"yesterday"})") << true << movie
            << qint64(0) << "T" << qint64(0);
        QTest::newRow("real position rejected") << QByteArray(R"({"mediaId":"m","positionMs":1500.0})")
                                                << false << 0 << qint64(0) << "" << qint64(0);
        QTest::newRow("text position rejected") << QByteArray(R"({"mediaId":"m","positionMs":"1500"})")
                                                << false << 0 << qint64(0) << "" << qint64(0);
        QTest::newRow("numeric id rejected")
            << QByteArray(R"({"mediaId":12})") << false << 0 << qint64(0) << "" << qint64(0);
        QTest::newRow("missing id rejected")
            << QByteArray(R"({"title":"x"})") << false << 0 << qint64(0) << "" << qint64(0);
        QTest::newRow("real season rejected") << QByteArray(R"({"mediaId":"m","seasonNumber":2.0})") << false
                                              << 0 << qint64(0) << "" << qint64(0);
        QTest::newRow("text flag rejected") << QByteArray(R"({"mediaId":"m","completed":"true"})") << false
                                            << 0 << qint64(0) << "" << qint64(0);
        QTest::newRow("numeric series id rejected")
            << QByteArray(R"({"mediaId":"m","seriesId":7})") << false << 0 << qint64(0) << "" << qint64(0);
        QTest::newRow("numeric date rejected")
            << QByteArray(R"({"mediaId":"m","updatedAt":0})") << false << 0 << qint64(0) << "" << qint64(0);
    }
    void progressReading() {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        try {
            const PlaybackProgress record = PlaybackProgress::fromJson(json::parse(json));
            QVERIFY(accepted);
            QFETCH(int, mediaType);
            QFETCH(qint64, positionMs);
            QFETCH(QString, title);
            QFETCH(qint64, updatedAtMs);
            QCOMPARE(static_cast<int>(record.mediaType), mediaType);
            QCOMPARE(std::chrono::duration_cast<std::chrono::milliseconds>(record.position).count(),
                     positionMs);
            QCOMPARE(record.title, title);
            QCOMPARE(record.updatedAt.microsecondsSinceEpoch(), updatedAtMs * 1000);
            QVERIFY(!record.updatedAt.isUtc());
        } catch (const AppError& e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            QCOMPARE(e.kind(), AppError::Kind::Format);
        }
    }

    // Stored times are local and read back equal to the microsecond; a time with a zone, as another
    // writer might leave it, is read as the same moment in local time.
    void timestamps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("milliseconds") << "2025-03-07T18:30:05.123"
                                      << "2025-03-07T18:30:05.123";
        QTest::newRow("microseconds") << "2025-03-07T18:30:05.123456"
                                      << "2025-03-07T18:30:05.123456";
        QTest::newRow("whole seconds") << "2025-03-07T18:30:05"
                                       << "2025-03-07T18:30:05.000";
        QTest::newRow("date only") << "2025-03-07"
                                   << "2025-03-07T00:00:00.000";
        const QDateTime utc(QDate(2025, 3, 7), QTime(17, 30, 5, 123), Qt::UTC);
        QTest::newRow("utc becomes local")
            << "2025-03-07T17:30:05.123Z" << utc.toLocalTime().toString("yyyy-MM-dd'T'HH:mm:ss.zzz");
        QTest::newRow("not a date") << "yesterday" << QString();
        QTest::newRow("day out of range") << "2025-02-30T10:00:00" << QString();
    }
    void timestamps() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        const auto parsed = parsePlaybackTimestamp(text);
        QCOMPARE(parsed.has_value(), !written.isNull());
        if (parsed) {
            QVERIFY(!parsed->isUtc());
            QCOMPARE(formatPlaybackTimestamp(*parsed), written);
            QCOMPARE(parsePlaybackTimestamp(written), parsed);
        }
    }

    void derivedProgressValues_data() {
        QTest::addColumn<qint64>("positionUs");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("canResume");
        QTest::addColumn<double>("progress");
        QTest::newRow("exactly 30 s is not enough")
            << qint64(30'000'000) << qint64(60'000'000) << false << false << 0.5;
        QTest::newRow("30.001 s resumes") << qint64(30'001'000) << qint64(60'002'000) << false << true << 0.5;
        QTest::newRow("unknown length") << qint64(40'000'000) << qint64(0) << false << false << 0.0;
        QTest::newRow("completed never resumes")
            << qint64(40'000'000) << qint64(80'000'000) << true << false << 0.5;
        QTest::newRow("past the end") << qint64(90'000'000) << qint64(80'000'000) << false << true << 1.0;
        QTest::newRow("sub-millisecond length") << qint64(0) << qint64(999) << false << false << 0.0;
    }
    void derivedProgressValues() {
        QFETCH(qint64, positionUs);
        QFETCH(qint64, durationUs);
        QFETCH(bool, completed);
        PlaybackProgress record;
        record.position = std::chrono::microseconds(positionUs);
        record.duration = std::chrono::microseconds(durationUs);
        record.completed = completed;
        QTEST(record.canResume(), "canResume");
        QTEST(record.progress(), "progress");
    }

    void directoryWithBrokenAndForeignFilesKeepsTheGoodOnes() {
        TempDataDir dir;
        const QString folder = playbackDir() + "/progress";
        TempDataDir::writeFile(folder + "/good1.json", R"({"mediaId":"one","positionMs":1000})");
        TempDataDir::writeFile(folder + "/good2.json", R"({"mediaId":"two"})");
        TempDataDir::writeFile(folder + "/broken.json", "{\"mediaId\":\"three\",");
        TempDataDir::writeFile(folder + "/array.json", R"([{"mediaId":"four"}])");
        TempDataDir::writeFile(folder + "/real.json", R"({"mediaId":"five","positionMs":1500.0})");
        TempDataDir::writeFile(folder + "/latin1.json", "{\"mediaId\":\"M\xfcnchen\"}");
        TempDataDir::writeFile(folder + "/empty.json", "");
        TempDataDir::writeFile(folder + "/notes.txt", R"({"mediaId":"six"})");
        TempDataDir::writeFile(folder + "/X.JSON", R"({"mediaId":"seven"})");
        TempDataDir::writeFile(folder + "/usage.json", R"({"channelId":"c"})");
        QVERIFY(QDir().mkpath(folder + "/nested.json"));
        TempDataDir::writeFile(folder + "/nested.json/inner.json", R"({"mediaId":"eight"})");
        QVERIFY(makeUnreadable(folder + "/9a.json"));

        const auto loaded = test::awaitTask(PlaybackDataStore().loadProgress());
        QStringList ids;
        for (const auto& r : loaded.records) {
            ids.append(r.mediaId);
        }
        ids.sort();
        QCOMPARE(ids, (QStringList{"one", "two"}));
        // Only a file that could not be read at all is named; broken content is not.
        QCOMPARE(loaded.unreadableKeys, QSet<QString>{"9a"});
    }

    void missingFoldersGiveNothingAndStayMissing() {
        TempDataDir dir;
        PlaybackDataStore store;
        QVERIFY(test::awaitTask(store.loadProgress()).records.isEmpty());
        QVERIFY(test::awaitTask(store.loadUsage()).records.isEmpty());
        QVERIFY(!test::awaitTask(store.loadLastLive()).has_value());
        QVERIFY(!QFileInfo::exists(playbackDir()));
    }

    void unlistableFolderFails() {
        TempDataDir dir;
        TempDataDir::writeFile(playbackDir() + "/channels", "not a folder");
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(PlaybackDataStore().loadUsage()));
        ChannelUsage usage;
        usage.channelId = "c";
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(PlaybackDataStore().saveUsage(usage)));
    }

    void usageForms() {
        TempDataDir dir;
        PlaybackDataStore store;
        ChannelUsage usage;
        usage.channelId = "abc";
        usage.playCount = 3;
        usage.totalWatchTime = 59'900'000us;
        test::awaitTask(store.saveUsage(usage));
        QCOMPARE(
            TempDataDir::readFile(playbackDir() + "/channels/671fa2190541574b.json"),
            QByteArray(R"({"channelId":"abc","playCount":3,"lastPlayedAt":null,"totalWatchSeconds":59})"));

        usage.lastPlayedAt = localTime(2025, 1, 2, 3, 4, 5, 6);
        test::awaitTask(store.saveUsage(usage));
        TempDataDir::writeFile(playbackDir() + "/channels/other.json",
                               R"({"channelId":"x","lastPlayedAt":"yesterday","playCount":null})");
        auto loaded = test::awaitTask(store.loadUsage()).records;
        std::sort(loaded.begin(), loaded.end(), [](auto& a, auto& b) { return a.channelId < b.channelId; });
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded[0].channelId, QStringLiteral("abc"));
        QCOMPARE(loaded[0].totalWatchTime, std::chrono::microseconds(59s));
        QCOMPARE(loaded[0].lastPlayedAt, std::optional<DateTime>(localTime(2025, 1, 2, 3, 4, 5, 6)));
        QCOMPARE(loaded[1].channelId, QStringLiteral("x"));
        QVERIFY(!loaded[1].lastPlayedAt.has_value());
        QCOMPARE(loaded[1].playCount, 0);
    }

    void lastLiveForms() {
        TempDataDir dir;
        PlaybackDataStore store;
        LastLiveSelection selection{"ch", std::nullopt, localTime(2024, 12, 31, 23, 59, 59, 999)};
        test::awaitTask(store.saveLastLive(selection));
        const QString file = playbackDir() + "/last_live.json";
        QCOMPARE(TempDataDir::readFile(file),
                 QByteArray(R"({"channelId":"ch","groupId":null,"openedAt":"2024-12-31T23:59:59.999"})"));
        QCOMPARE(test::awaitTask(store.loadLastLive()), std::optional<LastLiveSelection>(selection));

        TempDataDir::writeFile(
            file, R"({"channelId":"ch","groupId":"News","openedAt":"2024-05-01T08:00:00.000123"})");
        const auto withGroup = test::awaitTask(store.loadLastLive());
        QCOMPARE(withGroup->groupId, std::optional<QString>("News"));
        QCOMPARE(withGroup->openedAt, localTime(2024, 5, 1, 8, 0, 0, 0, 123));
        // Written back unchanged, to the microsecond.
        test::awaitTask(store.saveLastLive(*withGroup));
        QCOMPARE(
            TempDataDir::readFile(file),
            QByteArray(R"({"channelId":"ch","groupId":"News","openedAt":"2024-05-01T08:00:00.000123"})"));

        TempDataDir::writeFile(file, R"([1,2])");
        QVERIFY(!test::awaitTask(store.loadLastLive()).has_value());

        TempDataDir::writeFile(file, "{\"channelId\":");
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(store.loadLastLive()));
        TempDataDir::writeFile(file, R"({"channelId":5})");
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(store.loadLastLive()));
    }
};

QTEST_GUILESS_MAIN(TestPlaybackDataStore)
#include "tst_playback_data_store.moc"
