// The live preview's rules with real libmpv and streams from the loopback server: switching
// channels quickly, a late result of an earlier channel, the buffering limit, final errors and the
// retry, a channel without an address, the watch time reported when it goes, and the registry's stop
// with the display wake lock.
#include "core/channels/method_channel.h"
#include "features/live_tv/presentation/live_preview_controller.h"
#include "features/player/presentation/active_playback_registry.h"
#include "support/await_task.h"
#include "support/player_test_bed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>

using namespace solvanta;
using namespace std::chrono_literals;

namespace {

// With autoplay on, setInputs() starts the channel by itself. Hardware decoding is off, so the
// tests do not depend on the machine's graphics.
LivePreviewController::Inputs playing(const IptvEntry& entry) {
    LivePreviewController::Inputs inputs;
    inputs.channel = entry;
    inputs.autoplay = true;
    inputs.hardwareAcceleration = false;
    return inputs;
}

// A file that cannot be opened gives empty bytes, and a route built from them would serve an empty
// body.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every player the preview shows, kept as weak pointers to tell which are gone.
struct PlayerLog {
    explicit PlayerLog(LivePreviewController& preview) {
        QObject::connect(&preview, &LivePreviewController::playerChanged, &preview, [this, &preview] {
            // The signal also comes when the player goes, and it may repeat for the same one;
            // neither adds an entry. A destroyed player's pointer reads as null, so a new player
            // at the same memory address still counts as new.
            if (preview.player() && (players.isEmpty() || players.last() != preview.player())) {
                players << QPointer<MpvPlayer>(preview.player());
            }
        });
    }
    // A QPointer becomes null when its object is destroyed, so the entries that are not null are
    // the players still in memory.
    int alive() const {
        return int(
            std::count_if(players.cbegin(), players.cend(), [](const auto& p) { return !p.isNull(); }));
    }
    QList<QPointer<MpvPlayer>> players;
};

// Lets deferred deletions run.
void settle() {
    // A null receiver means every object with a deletion pending. The short wait then lets the
    // event loop handle what those deletions set off.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);
}

} // namespace

class TestLivePreviewController : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PlayerTestBed> m_bed;
    // The tests change these two values while the server is running, and the /refusing route reads
    // them at each request. Being atomic, they need no lock whichever thread answers.
    std::atomic<bool> m_refusing{true};
    std::atomic<int> m_refusal{403};

    QString url(const QString& path) const { return m_bed->server().url(path); }

private slots:
    void initTestCase() {
        m_bed = std::make_unique<test::PlayerTestBed>();
        m_bed->fixtures().longFile();
        // Set on the class, not on an object, so it comes before the tests create their
        // controllers.
        LivePreviewController::setPlayerSettingsOverride(test::PlayerTestBed::settings());
        auto& server = m_bed->server();
        // The refusal is held back for 1.2 s, long enough for a test to switch to another channel
        // before it arrives.
        server.setRoute("/late", test::HttpResponse::withStatus(404).withHeaderDelay(1200));
        // A function instead of a fixed answer: it decides at each request, so a test can turn the
        // refusal into a playable file between two attempts without setting the route again.
        server.setRoute("/refusing", [this](const test::HttpRequest&) {
            if (!m_refusing) {
                return test::HttpResponse::ok(fileBytes(m_bed->fixtures().longFile()), "video/x-matroska");
            }
            test::HttpResponse refusal = test::HttpResponse::withStatus(m_refusal);
            if (m_refusal == 401) {
                // A login refused the standard way; the preview has only libmpv's text to go by.
                refusal.withHeader("WWW-Authenticate", "Basic realm=\"tv\"");
            }
            return refusal;
        });
        const QByteArray stream = fileBytes(m_bed->fixtures().transportStream());
        // Half the stream at once, then nothing for a minute: playback buffers.
        server.setRoute(
            "/stalling",
            test::HttpResponse::ok(stream, "video/mp2t").withSlowBody(int(stream.size() / 2), 60000));
    }
    void cleanup() {
        // Both settings are shared by the whole process and would reach the next test. The wake
        // lock handler also refers to a list local to its test, so it must not stay behind. This
        // runs after a failed test too.
        LivePreviewController::setBufferingLimitOverride(std::nullopt);
        channels::MethodChannelRegistry::removeHandler(QStringLiteral("solvanta/wake_lock"));
    }

    // Forty channel changes, some before the previous player has opened anything: every start gets
    // a player of its own, every earlier one is gone, and the last channel plays.
    void switchesChannelsQuickly() {
        LivePreviewController preview;
        PlayerLog log(preview);
        QSignalSpy opened(&preview, &LivePreviewController::streamOpened);
        const int switches = 40;
        for (int i = 0; i < switches; ++i) {
            // Five ids take turns, so two neighbours always differ and each call is a real change;
            // the same channel twice in a row would start nothing. The random wait of 0 to 39 ms
            // hits the player at different stages of opening.
            preview.setInputs(playing(test::liveChannel(
                QStringLiteral("c%1").arg(i % 5), url(QStringLiteral("/media/long.mkv?c=%1").arg(i % 5)))));
            QTest::qWait(int(QRandomGenerator::global()->bounded(0, 40)));
        }
        QCOMPARE(log.players.size(), switches);
        QCOMPARE(opened.size(), switches);
        QVERIFY(preview.player());
        // A position beyond half a second proves that the last stream really runs, not just that a
        // player exists.
        QTRY_VERIFY_WITH_TIMEOUT(preview.player()->position() > 500ms, 10000);
        // Replaced players may still be waiting for their deferred deletion, so the count of
        // living ones holds only after this.
        settle();
        QCOMPARE(log.alive(), 1);
        QCOMPARE(log.players.last().data(), preview.player());
        QCOMPARE(preview.findChildren<MpvPlayer*>().size(), 1);
        QCOMPARE(preview.view(), QStringLiteral("playing"));
        QVERIFY(!preview.error());

        // The same channel again is no change; no channel lets the last player go.
        const int generation = preview.generation();
        // The last round was i = 39, and 39 % 5 is 4, so this is the channel already playing. It
        // is built anew from equal values, and the unchanged generation shows that no new start
        // took place.
        preview.setInputs(
            playing(test::liveChannel(QStringLiteral("c4"), url(QStringLiteral("/media/long.mkv?c=4")))));
        QCOMPARE(preview.generation(), generation);
        preview.setInputs({});
        // The preview gives up its player within the call, while the object itself is gone only
        // after settle().
        QVERIFY(!preview.player());
        QCOMPARE(preview.view(), QStringLiteral("empty"));
        settle();
        QCOMPARE(log.alive(), 0);
    }

    // The first channel's answer (a 404 after 1.2 s) arrives while the second plays: it changes
    // nothing.
    void lateResultOfAnEarlierChannelIsIgnored() {
        LivePreviewController preview;
        QSignalSpy errors(&preview, &LivePreviewController::errorHandled);
        preview.setInputs(playing(test::liveChannel(QStringLiteral("slow"), url(QStringLiteral("/late")))));
        // Leaves the first channel time to send its request, with about 1.1 s to go until the
        // answer.
        QTest::qWait(100);
        preview.setInputs(
            playing(test::liveChannel(QStringLiteral("good"), url(QStringLiteral("/media/long.mkv")))));
        QTRY_VERIFY_WITH_TIMEOUT(preview.player()->position() > 0ms, 10000);
        // Together with the 100 ms above this makes 1.9 s, well past the 1.2 s of the late answer,
        // so it had its chance to do harm.
        QTest::qWait(1800);
        QCOMPARE(errors.size(), 0);
        // A late failure taken for the current channel's own would have moved to another address
        // or planned a retry. Neither may happen.
        QCOMPARE(preview.urlIndex(), 0);
        QVERIFY(!preview.isReconnectPending());
        QCOMPARE(preview.view(), QStringLiteral("playing"));
    }

    // Buffering for the limit counts as "network timeout": the one address is retried after 1, 3 and
    // 7 s, each time stalling again, and then the error shows.
    void bufferingLimitEndsInTheErrorView() {
        // Short enough to run through all four attempts in a test. cleanup() takes it back.
        LivePreviewController::setBufferingLimitOverride(700ms);
        LivePreviewController preview;
        QElapsedTimer bufferingSince;
        QList<qint64> timedOutAfter;
        // Each attempt gets a new player, so the buffering signal has to be connected again every
        // time. The timer restarts when buffering begins and is read when the error is handled,
        // which gives the wait of each attempt.
        QObject::connect(&preview, &LivePreviewController::playerChanged, &preview, [&] {
            if (preview.player()) {
                QObject::connect(preview.player(), &MpvPlayer::bufferingChanged, &preview, [&](bool on) {
                    if (on) {
                        bufferingSince.start();
                    }
                });
            }
        });
        QObject::connect(&preview, &LivePreviewController::errorHandled, &preview,
                         [&](const QString&) { timedOutAfter << bufferingSince.elapsed(); });
        QSignalSpy errors(&preview, &LivePreviewController::errorHandled);
        QSignalSpy opened(&preview, &LivePreviewController::streamOpened);
        preview.setInputs(
            playing(test::liveChannel(QStringLiteral("stall"), url(QStringLiteral("/stalling")))));
        // The pauses add up to 1 + 3 + 7 = 11 s and the four limits to 2.8 s, so about 14 s plus
        // loading. The 45 s leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(preview.view() == QLatin1String("failed"), 45000);
        // The first start and three retries make four openings, each ending in one error.
        QCOMPARE(opened.size(), 4);
        QCOMPARE(errors.size(), 4);
        for (const auto& error : errors) {
            QCOMPARE(error.first().toString(), QStringLiteral("network timeout"));
        }
        for (qint64 after : timedOutAfter) {
            // Not before the limit, and less than 0.8 s after it. A limit counted from the opening
            // instead of from the start of buffering could fall below 700 ms.
            QVERIFY2(after >= 700 && after < 1500, qPrintable(QString::number(after)));
        }
        QCOMPARE(preview.friendlyErrorKey(), QStringLiteral("Zeitüberschreitung"));
        QVERIFY(!preview.isReconnectPending());
        // Once the error is final, the display may blank again although the channel is still
        // selected.
        QVERIFY(!preview.keepsDisplayAwake());
    }

    // A refusal on the last address is final at once, without retries; the retry button starts again
    // from the first address.
    void refusalIsFinalAndRetryStartsAgain_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("403") << 403;
        QTest::newRow("401") << 401;
    }
    void refusalIsFinalAndRetryStartsAgain() {
        QFETCH(int, status);
        m_refusal = status;
        // The row before ended with the route serving the file, so the refusal has to be switched
        // on again for each row.
        m_refusing = true;
        LivePreviewController preview;
        QSignalSpy opened(&preview, &LivePreviewController::streamOpened);
        // The first address fails as well and leads on to the second, the refusing one. Only there
        // is no further address left, which makes the refusal final.
        preview.setInputs(playing(test::liveChannel(QStringLiteral("locked"), url(QStringLiteral("/gone")),
                                                    {url(QStringLiteral("/refusing"))})));
        QTRY_VERIFY_WITH_TIMEOUT(preview.view() == QLatin1String("failed"), 10000);
        QCOMPARE(preview.friendlyErrorKey(), QStringLiteral("Zugriff verweigert"));
        // Longer than the first retry delay of 1 s, so a retry planned by mistake would show up as
        // a third opening.
        QTest::qWait(1300);
        QCOMPARE(opened.size(), 2);
        QVERIFY(!preview.isReconnectPending());

        m_refusing = false;
        opened.clear();
        preview.retry();
        // Checked without waiting: retry() leaves the error view and opens the first address
        // within the call.
        QCOMPARE(preview.view(), QStringLiteral("playing"));
        QCOMPARE(opened.first().first().toString(), url(QStringLiteral("/gone")));
        QTRY_VERIFY_WITH_TIMEOUT(preview.player() && preview.player()->position() > 0ms, 10000);
        // The first address fails again and the second now delivers the file, so there are two
        // openings and the index ends at 1.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(preview.urlIndex(), 1);
        QVERIFY(!preview.error());
    }

    void viewByInputs_data() {
        QTest::addColumn<bool>("hasChannel");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("autoplay");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("message");
        QTest::newRow("no channel") << false << "" << true << "empty"
                                    << "";
        QTest::newRow("waiting for a click") << true << "/media/long.mkv" << false << "waiting"
                                             << "";
        // A channel without an address fails without trying to play, so no player is ever made for
        // it.
        QTest::newRow("no address at all") << true << "" << true << "failed"
                                           << "Stream nicht gefunden";
    }
    void viewByInputs() {
        QFETCH(bool, hasChannel);
        QFETCH(QString, address);
        QFETCH(bool, autoplay);
        QFETCH(QString, view);
        QFETCH(QString, message);
        LivePreviewController preview;
        LivePreviewController::Inputs inputs;
        if (hasChannel) {
            // An empty address has to stay empty to count as missing, so it is not passed through
            // url().
            inputs.channel =
                test::liveChannel(QStringLiteral("x"), address.isEmpty() ? QString() : url(address));
        }
        inputs.autoplay = autoplay;
        preview.setInputs(inputs);
        // Nothing is awaited here: view and message must be right as soon as setInputs() returns.
        QCOMPARE(preview.view(), view);
        QCOMPARE(preview.friendlyErrorKey(), message);
        QVERIFY(!preview.player());
        QCOMPARE(preview.canOpenInPlayer(), false); // no open action given
    }

    // The time since the first start of any channel, reported once when the preview goes; a preview
    // that never played reports nothing.
    void watchTimeOnDispose_data() {
        QTest::addColumn<bool>("plays");
        QTest::newRow("two channels played") << true;
        QTest::newRow("nothing played") << false;
    }
    void watchTimeOnDispose() {
        QFETCH(bool, plays);
        // The list and the clock stand outside the inner block because the preview reports while
        // it is being destroyed, and the action still writes to the list then.
        QList<std::chrono::milliseconds> reported;
        QElapsedTimer clock;
        {
            LivePreviewController preview;
            preview.setWatchTimeAction([&](std::chrono::milliseconds elapsed) { reported << elapsed; });
            // Started before the first channel, so the clock's reading is an upper bound for the
            // reported time.
            clock.start();
            if (plays) {
                preview.setInputs(
                    playing(test::liveChannel(QStringLiteral("a"), url(QStringLiteral("/media/long.mkv")))));
                QTest::qWait(700);
                preview.setInputs(
                    playing(test::liveChannel(QStringLiteral("b"), url(QStringLiteral("/media/long.mkv")))));
                QTest::qWait(700);
                // Stopping does not end the count. The 300 ms after it belong to the watch time,
                // as the lower bound further down demands.
                test::awaitTask(preview.stop());
                QTest::qWait(300);
            } else {
                preview.setInputs({});
                QTest::qWait(300);
            }
        }
        if (!plays) {
            QVERIFY(reported.isEmpty());
            return;
        }
        QCOMPARE(reported.size(), 1);
        // The waits add up to 700 + 700 + 300 = 1700 ms, and 50 ms are allowed for timer
        // tolerance. Counting from the second channel, or only up to the stop, would stay well
        // below 1650 ms.
        QVERIFY2(reported.first() >= 1650ms && reported.first().count() <= clock.elapsed(),
                 qPrintable(QString::number(reported.first().count())));
    }

    // The frame's registry stops a playing preview; the display may blank again.
    void registryStopsThePreview() {
        QList<bool> keepAwake;
        // Stands in for the platform side of the wake lock. It notes each request in order and
        // answers it, so the caller is not left without a reply.
        channels::MethodChannelRegistry::setHandler(
            QStringLiteral("solvanta/wake_lock"),
            [&keepAwake](const QString&, const QVariant& argument, channels::Responder respond) {
                keepAwake << argument.toBool();
                respond(channels::MethodReply::success({}));
            });
        // Held by pointer so that the test can destroy the preview before its end and look at the
        // registry afterwards.
        auto preview = std::make_unique<LivePreviewController>();
        // The preview registers when it is constructed, before it has any channel.
        QVERIFY(ActivePlaybackRegistry::isRegistered(preview.get()));
        preview->setInputs(
            playing(test::liveChannel(QStringLiteral("r"), url(QStringLiteral("/media/long.mkv")))));
        QTRY_VERIFY_WITH_TIMEOUT(preview->player()->position() > 0ms, 10000);
        // The whole list is compared, so a second request to stay awake for the same playback
        // would fail too.
        QTRY_COMPARE(keepAwake, QList<bool>{true});
        test::awaitTask(ActivePlaybackRegistry::stopAll());
        QVERIFY(!preview->player());
        QTRY_COMPARE(keepAwake, (QList<bool>{true, false}));
        // Stopping removes the player but keeps the inputs: the channel and autoplay are still
        // set, so the view is not "empty".
        QCOMPARE(preview->view(), QStringLiteral("starting"));
        preview.reset();
        // Destroying the preview takes it out of the registry. A count of 0 also means that no
        // preview of an earlier test is still registered.
        QCOMPARE(ActivePlaybackRegistry::count(), 0);
    }
};

QTEST_MAIN(TestLivePreviewController)
#include "tst_live_preview_controller.moc"
