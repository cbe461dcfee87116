// The player page's rules with real libmpv and streams from the loopback server: the walk over the
// candidate addresses and the retries, final errors, the stall watchdog, resume positions after a
// reconnect and by the resume preference, live channel stepping over a real catalog, and the
// registry's stop action.
#include "app/app_router.h"
#include "core/channels/method_channel.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/player/presentation/active_playback_registry.h"
#include "features/player/presentation/playback_data_controller.h"
#include "features/player/presentation/player_navigation.h"
#include "features/player/presentation/player_page_controller.h"
#include "features/player/presentation/player_session_holder.h"
#include "features/settings/presentation/app_preferences_controller.h"
#include "support/await_task.h"
#include "support/player_test_bed.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace solvanta;
using namespace std::chrono_literals;

namespace {

IptvEntry entry(const QString& id, IptvContentType type, const QString& url, QStringList alternates = {},
                const QString& group = QStringLiteral("News")) {
    IptvEntry::Fields fields;
    fields.id = id;
    fields.name = QStringLiteral("Title ") + id;
    fields.url = url;
    fields.group = group;
    fields.type = type;
    fields.alternateUrls = std::move(alternates);
    return IptvEntry(std::move(fields));
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One page's controller with the application's real controllers on a temporary data directory.
struct Page {
    Page() {
        QTRY_VERIFY_WITH_TIMEOUT(preferences.loaded(), 5000);
        controller.setProperty("sessions", QVariant::fromValue(&sessions));
        controller.setProperty("playbackData", QVariant::fromValue(&playbackData));
        controller.setProperty("preferences", QVariant::fromValue(&preferences));
        controller.setNavigatorObject(&AppRouter::instance());
    }
    ~Page() { delete catalog; }

    void play(const PlayerSession& session) {
        sessions.setSession(session);
        controller.start();
    }
    QList<QPair<QString, std::chrono::milliseconds>> opens() const {
        QList<QPair<QString, std::chrono::milliseconds>> out;
        for (const auto& arguments : opened) {
            out << qMakePair(arguments.at(0).toString(), arguments.at(1).value<std::chrono::milliseconds>());
        }
        return out;
    }

    PlayerSessionHolder sessions;
    PlaybackDataController playbackData;
    AppPreferencesController preferences;
    CatalogController* catalog = nullptr;
    PlayerPageController controller;
    QSignalSpy opened{&controller, &PlayerPageController::streamOpened};
    QSignalSpy errors{&controller, &PlayerPageController::errorHandled};
};

} // namespace

class TestPlayerPageController : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PlayerTestBed> m_bed;
    std::unique_ptr<test::TempDataDir> m_data;

    QString url(const QString& path) const { return m_bed->server().url(path); }
    PlayerSession movie(const QString& id, const QString& url, QStringList alternates = {},
                        std::chrono::microseconds initial = 0us) const {
        return PlayerSession::fromEntry(entry(id, IptvContentType::movie, url, std::move(alternates)),
                                        PlaybackOrigin::movieDetails(id), std::nullopt, std::nullopt,
                                        initial);
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<std::chrono::milliseconds>();
        m_bed = std::make_unique<test::PlayerTestBed>();
        m_bed->fixtures().longFile();
        test::installKeyFileSealing();
        PlayerPageController::setPlayerSettingsOverride(test::PlayerTestBed::settings());
        auto& server = m_bed->server();
        server.setRoute("/gone.ts", test::HttpResponse::withStatus(404));
        server.setRoute("/closed.ts", test::HttpResponse::closeConnection());
        server.setRoute("/forbidden", test::HttpResponse::withStatus(403));
        server.setRoute("/locked", test::HttpResponse::withStatus(401).withHeader("WWW-Authenticate",
                                                                                  "Basic realm=\"tv\""));
        server.setRoute("/bare-locked", test::HttpResponse::withStatus(401));
    }
    void init() {
        m_data = std::make_unique<test::TempDataDir>();
        AppRouter::instance().go(QStringLiteral("/movies"));
        AppRouter::instance().push(playerRoute);
    }
    void cleanup() {
        PlayerPageController::setStallLimitOverride(std::nullopt);
        m_data.reset();
    }

    // The first two candidates fail and the third opens at once, without a retry delay between.
    void walksTheCandidateAddresses() {
        Page page;
        page.play(movie("m1", url("/gone.ts"), {url("/closed.ts"), url("/media/single.ts")}));
        QTRY_VERIFY_WITH_TIMEOUT(page.controller.player()->position() > 0ms, 10000);
        const auto opens = page.opens();
        QCOMPARE(opens.size(), 3);
        QCOMPARE(opens.at(0).first, url("/gone.ts"));
        QCOMPARE(opens.at(1).first, url("/closed.ts"));
        QCOMPARE(opens.at(2).first, url("/media/single.ts"));
        QCOMPARE(page.controller.urlIndex(), 2);
        QCOMPARE(page.controller.attempt(), 0);
        QVERIFY(!page.controller.hasError());
    }

    // When every candidate fails, the last one is tried again after 1, 3 and 7 s, then the error shows.
    void retriesTheLastCandidateThenGivesUp() {
        Page page;
        QElapsedTimer clock;
        clock.start();
        QList<qint64> at;
        connect(&page.controller, &PlayerPageController::streamOpened, &page.controller,
                [&] { at << clock.elapsed(); });
        page.play(movie("m2", url("/closed.ts"), {url("/gone.ts")}));
        QTRY_VERIFY_WITH_TIMEOUT(page.controller.hasError(), 20000);
        // The two addresses given and the ".m3u8" form of the first once each, the last four times.
        QCOMPARE(at.size(), 6);
        const QList<qint64> minimumGaps{0, 0, 1000, 3000, 7000};
        for (int i = 1; i < at.size(); ++i) {
            const qint64 gap = at.at(i) - at.at(i - 1);
            QVERIFY2(gap >= minimumGaps.at(i - 1) - 50 && gap < minimumGaps.at(i - 1) + 900,
                     qPrintable(QStringLiteral("open %1 after %2 ms").arg(i).arg(gap)));
        }
        QCOMPARE(page.controller.friendlyErrorKey(), QStringLiteral("Stream nicht gefunden"));
        QVERIFY(!page.controller.busy());
    }

    // A refusal is final at once, also a 401 whose status libmpv does not name (the server asks for
    // no scheme): the probe saw it.
    void refusalIsFinalAtOnce_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("status");
        QTest::newRow("403") << QStringLiteral("/forbidden") << QStringLiteral("403");
        QTest::newRow("401 asking for Basic") << QStringLiteral("/locked") << QStringLiteral("401");
        QTest::newRow("401 naming no scheme") << QStringLiteral("/bare-locked") << QStringLiteral("401");
    }
    void refusalIsFinalAtOnce() {
        QFETCH(QString, path);
        QFETCH(QString, status);
        Page page;
        page.play(movie("m3", url(path)));
        QTRY_VERIFY_WITH_TIMEOUT(page.controller.hasError(), 5000);
        QCOMPARE(page.controller.friendlyErrorKey(), QStringLiteral("Zugriff verweigert"));
        QVERIFY2(page.controller.error()->contains(status), qPrintable(*page.controller.error()));
        QTest::qWait(1500);
        QCOMPARE(page.opens().size(), 1);
        QVERIFY(!page.controller.isReconnectPending());
    }

    // A server that stops sending in the middle of the body: playback buffers, and after the stall
    // limit the watchdog reports "network timeout", which schedules a reconnect.
    void stalledBodyTimesOut() {
        const QByteArray stream = fileBytes(m_bed->fixtures().transportStream());
        m_bed->server().setRoute(
            "/stalling", test::HttpResponse::ok(stream, "video/mp2t").withSlowBody(stream.size() / 2, 60000));
        PlayerPageController::setStallLimitOverride(1500ms);
        Page page;
        page.play(movie("m4", url("/stalling")));
        QTRY_VERIFY_WITH_TIMEOUT(page.controller.player()->position() > 0ms, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(page.controller.busy(), 10000);
        QElapsedTimer stalled;
        stalled.start();
        QTRY_VERIFY_WITH_TIMEOUT(page.errors.size() >= 1, 6000);
        QCOMPARE(page.errors.first().first().toString(), QStringLiteral("network timeout"));
        QVERIFY2(stalled.elapsed() >= 1400, qPrintable(QString::number(stalled.elapsed())));
        QCOMPARE(page.controller.attempt(), 1);
        QVERIFY(page.controller.isReconnectPending() || page.opens().size() > 1);
    }

    // A movie broken off at 40 s by a network error goes on at 40 s after the reconnect.
    void reconnectResumesWhereItBrokeOff() {
        Page page;
        page.play(movie("m5", url("/media/long.mkv"), {}, 40s));
        QTRY_VERIFY_WITH_TIMEOUT(page.controller.playing() && page.controller.player()->position() >= 40s,
                                 10000);
        QCOMPARE(page.opens().first().second, 40000ms);
        emit page.controller.player()->errorOccurred(QStringLiteral("tcp: Connection reset by peer"));
        QTRY_VERIFY_WITH_TIMEOUT(page.opens().size() == 2, 5000);
        QVERIFY2(page.opens().at(1).second >= 40000ms,
                 qPrintable(QString::number(page.opens().at(1).second.count())));
        QTRY_VERIFY_WITH_TIMEOUT(page.controller.playing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(page.controller.player()->position() >= 40s, 5000);
        QVERIFY(page.controller.player()->position() < 50s);
    }

    void resumeFollowsThePreference_data() {
        QTest::addColumn<QString>("behavior");
        QTest::addColumn<int>("answer"); // -1: no question expected; 0 no; 1 yes
        QTest::addColumn<qint64>("initialMs");
        QTest::addColumn<qint64>("expectedStartMs");
        QTest::newRow("ask, resume") << "ask" << 1 << qint64(0) << qint64(40000);
        QTest::newRow("ask, from the start") << "ask" << 0 << qint64(0) << qint64(0);
        QTest::newRow("automatic") << "automatic" << -1 << qint64(0) << qint64(40000);
        QTest::newRow("from the start") << "fromStart" << -1 << qint64(0) << qint64(0);
        QTest::newRow("continue watching asks nothing") << "ask" << -1 << qint64(12000) << qint64(12000);
    }
    void resumeFollowsThePreference() {
        QFETCH(QString, behavior);
        QFETCH(int, answer);
        QFETCH(qint64, initialMs);
        QFETCH(qint64, expectedStartMs);
        Page page;
        page.preferences.setResumeBehaviorName(behavior);
        const PlayerSession session =
            movie("m6", url("/media/long.mkv"), {}, std::chrono::milliseconds{initialMs});
        test::awaitTask(page.playbackData.whenLoaded());
        test::awaitTask(page.playbackData.saveProgress(session, 40s, 60s));
        page.play(session);
        if (answer >= 0) {
            QTRY_VERIFY_WITH_TIMEOUT(page.controller.resumeQuestion(), 5000);
            QCOMPARE(page.controller.resumeTimeText(), QStringLiteral("00:40"));
            QTest::qWait(200);
            QVERIFY(page.opens().isEmpty()); // nothing plays while the question is open
            page.controller.answerResume(answer == 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(page.opens().size() == 1, 5000);
        QVERIFY(!page.controller.resumeQuestion());
        QCOMPARE(page.opens().first().second, std::chrono::milliseconds{expectedStartMs});
    }

    // Stepping through the catalog's whole live list wraps around at both ends.
    void liveChannelsWrapAround_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("to");
        QTest::newRow("next on the last") << 2 << 1 << 0;
        QTest::newRow("previous on the first") << 0 << -1 << 2;
        QTest::newRow("next in the middle") << 1 << 1 << 2;
    }
    void liveChannelsWrapAround() {
        QFETCH(int, from);
        QFETCH(int, delta);
        QFETCH(int, to);
        QByteArray m3u = "#EXTM3U\n";
        for (int i = 0; i < 3; ++i) {
            m3u += "#EXTINF:-1 group-title=\"News\",Channel " + QByteArray::number(i) + "\n" +
                   url(QStringLiteral("/media/single.ts?channel=%1").arg(i)).toUtf8() + "\n";
        }
        m_bed->server().setRoute("/live.m3u", test::HttpResponse::ok(m3u, "audio/x-mpegurl"));
        Page page;
        CatalogController::Sources sources = CatalogController::defaultSources();
        const QString listUrl = url("/live.m3u");
        sources.loadPlaylists = [listUrl]() -> QCoro::Task<QList<Playlist>> {
            co_return QList<Playlist>{Playlist(Playlist::Fields{.id = QStringLiteral("pl1"),
                                                                .name = QStringLiteral("Live"),
                                                                .type = PlaylistType::m3uUrl,
                                                                .source = listUrl})};
        };
        page.catalog = new CatalogController(sources, false);
        page.controller.setProperty("catalog", QVariant::fromValue(page.catalog));
        test::awaitTask(page.catalog->refresh());
        const QList<IptvEntry> channels = page.catalog->liveEntries();
        QCOMPARE(channels.size(), 3);
        page.play(
            PlayerSession::fromEntry(channels.at(from), PlaybackOrigin::liveTv(channels.at(from).id())));
        QTRY_VERIFY_WITH_TIMEOUT(page.opens().size() == 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(page.controller.playing(), 10000);
        page.controller.switchLive(delta);
        QTRY_VERIFY_WITH_TIMEOUT(page.opens().size() == 2, 5000);
        // The channel left gets its watch time, stored beside the switch.
        QTRY_VERIFY_WITH_TIMEOUT(
            page.playbackData.state().channelUsage.value(channels.at(from).id()).totalWatchTime.count() > 0,
            5000);
        QCOMPARE(page.sessions.session()->mediaId, channels.at(to).id());
        QCOMPARE(page.sessions.session()->origin,
                 PlaybackOrigin::liveTv(channels.at(to).id(), QStringLiteral("News")));
        QCOMPARE(page.opens().at(1).first, channels.at(to).url());
        QTRY_VERIFY_WITH_TIMEOUT(page.controller.playing(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            page.playbackData.state().channelUsage.value(channels.at(to).id()).playCount, 1, 5000);
    }

    // Episodes step through the queue; the ends of the queue disable the step beyond them.
    void stepsThroughEpisodes() {
        QList<IptvEntry> queue;
        for (int i = 1; i <= 3; ++i) {
            IptvEntry::Fields fields;
            fields.id = QStringLiteral("ep%1").arg(i);
            fields.name = QStringLiteral("Episode %1").arg(i);
            fields.url = url(QStringLiteral("/media/long.mkv?episode=%1").arg(i));
            fields.type = IptvContentType::series;
            fields.seasonNumber = 1;
            fields.episodeNumber = i;
            queue << IptvEntry(std::move(fields));
        }
        Page page;
        page.sessions.setQueue(queue);
        page.sessions.setQueueIndex(2);
        page.play(PlayerSession::fromEntry(queue.at(2), PlaybackOrigin::seriesDetails("s1", "1"), 1, 3));
        QVERIFY(page.controller.isEpisode());
        QCOMPARE(page.controller.kindKey(), QStringLiteral("seasonEpisode"));
        QVERIFY(page.controller.previousEpisodeEnabled());
        QVERIFY(!page.controller.nextEpisodeEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(page.controller.player()->position() > 500ms, 10000);
        page.controller.switchEpisode(1); // beyond the last: nothing
        page.controller.switchEpisode(-1);
        QTRY_COMPARE_WITH_TIMEOUT(page.sessions.queueIndex(), 1, 5000);
        QCOMPARE(page.sessions.session()->mediaId, QStringLiteral("ep2"));
        QCOMPARE(page.sessions.session()->episodeNumber, 2);
        QCOMPARE(page.sessions.session()->origin, PlaybackOrigin::seriesDetails("s1", "1"));
        QVERIFY(page.controller.previousEpisodeEnabled() && page.controller.nextEpisodeEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(page.opens().size(), 2, 5000);
        QCOMPARE(page.opens().at(1).first, queue.at(1).url());
        // The episode left behind has its position saved.
        QVERIFY(page.playbackData.state().progress.contains(QStringLiteral("ep3")));
    }

    // The frame stops a playing page through the registry: saved, paused and stopped within 3 s.
    void registryStopsAPlayingPage() {
        // The host's side of the display wake lock, as far as the page can tell.
        QList<bool> keepAwake;
        channels::MethodChannelRegistry::setHandler(
            QStringLiteral("solvanta/wake_lock"),
            [&keepAwake](const QString&, const QVariant& argument, channels::Responder respond) {
                keepAwake << argument.toBool();
                respond(channels::MethodReply::success({}));
            });
        Page page;
        page.play(movie("m7", url("/media/long.mkv"), {}, 35s));
        QTRY_VERIFY_WITH_TIMEOUT(page.controller.playing() && page.controller.player()->position() > 35s,
                                 10000);
        QVERIFY(ActivePlaybackRegistry::isRegistered(&page.controller));
        QElapsedTimer clock;
        clock.start();
        test::awaitTask(ActivePlaybackRegistry::stopAll());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(!page.controller.playing(), 3000);
        QVERIFY(page.controller.closing());
        QTRY_COMPARE(keepAwake, (QList<bool>{true, false}));
        channels::MethodChannelRegistry::removeHandler(QStringLiteral("solvanta/wake_lock"));
        const auto saved = page.playbackData.state().progress.value(QStringLiteral("m7"));
        QVERIFY2(saved.position > 35s, qPrintable(QString::number(saved.position.count())));
        // No reconnect or open follows a stop.
        QTest::qWait(1200);
        QCOMPARE(page.opens().size(), 1);
    }
};

QTEST_MAIN(TestPlayerPageController)
#include "tst_player_page_controller.moc"
