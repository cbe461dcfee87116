// Live channel switching and the player page while it plays, side by side with the mpv command-line
// player in one run:
//  - the next channel on the player page (its QML, the top bar's button clicked) and a new channel
//    in the live preview, each to its first drawn frame, against mpv stepping to the same addresses in
//    one running player (target: at most 1.2 times);
//  - the player page (its QML, time labels and overlay) playing a 720p stream in a 1280x720 window for
//    30 s: the longest UI-thread stretch (target: none over 16 ms).
// Needs a display with OpenGL:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bin/bench_live_switch
#include "app/app_context.h"
#include "app/app_router.h"
#include "app/app_theme.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/live_tv/presentation/live_preview_controller.h"
#include "features/player/data/stream_reachability_probe.h"
#include "features/player/presentation/mpv_video_item.h"
#include "features/player/presentation/playback_data_controller.h"
#include "features/player/presentation/player_navigation.h"
#include "features/player/presentation/player_page_controller.h"
#include "features/playlists/data/playlist_store.h"
#include "features/settings/presentation/app_preferences_controller.h"
#include "support/await_task.h"
#include "support/player_test_bed.h"
#include "support/stream_fixtures.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"
#include "ui_thread_gap.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace solvanta;

namespace {

constexpr int runs = 7;
constexpr int channelCount = 3;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// mpv stepping through `addresses` in one running player, without the first file (which also opens
// the window): for each step, the time from its "playlist-next" command to the first shown frame
// (what a viewer pressing next waits, as on our page) and from the start of the file's loading.
struct MpvSwitches {
    std::vector<double> fromCommand;
    std::vector<double> fromLoad;
};

MpvSwitches mpvSwitchesMs(const QStringList& addresses, const QString& size) {
    QProcess mpv;
    mpv.start(QStringLiteral("mpv"),
              QStringList{"--no-config", "--ao=null", "--ytdl=no", "--hwdec=no", "--vo=gpu",
                          "--gpu-context=x11egl", "--force-window=immediate", "--geometry=" + size,
                          "--really-quiet", "--script=" SOLVANTA_BENCH_DIR "/mpv_switch_frames.lua"} +
                  addresses);
    MpvSwitches times;
    if (!mpv.waitForFinished(60000)) {
        mpv.kill();
        mpv.waitForFinished(2000);
        return times;
    }
    for (const QByteArray& line : mpv.readAllStandardOutput().split('\n')) {
        if (line.startsWith("FIRST_FRAME_MS ")) {
            times.fromLoad.push_back(line.mid(15).toDouble());
        } else if (line.startsWith("FROM_COMMAND_MS ")) {
            times.fromCommand.push_back(line.mid(16).toDouble());
        }
    }
    if (!times.fromLoad.empty()) {
        times.fromLoad.erase(times.fromLoad.begin());
    }
    return times;
}

struct SwitchTimes {
    std::vector<double> toFrame; // from the step to the new channel's first drawn frame
    std::vector<double> toLoad;  // from the step to the new address handed to libmpv
    // from the step to libmpv's "playback-restart" of the new channel, as it reaches the UI thread:
    // the event mpv's own figure ends with
    std::vector<double> toRestart;
};

// Takes `runs` steps (`step(1)` to `step(runs)`) and times each from its call to the first frame drawn
// once the player holding the new address (`currentPlayer()` when `opened` reports it) has restarted
// playback: frames before that are the previous channel's, or a new player's empty picture.
template <typename Sender, typename Opened, typename Step>
SwitchTimes timedSteps(MpvVideoItem& item, Sender* sender, Opened opened, Step step,
                       const std::function<MpvPlayer*()>& currentPlayer) {
    SwitchTimes times;
    for (int run = 1; run <= runs; ++run) {
        std::optional<double> at;
        std::optional<double> loadAt;
        std::optional<double> restartAt;
        bool restarted = false;
        QElapsedTimer clock;
        QMetaObject::Connection restarts;
        const auto opens = QObject::connect(sender, opened, &item, [&](auto&&...) {
            if (loadAt) {
                return;
            }
            loadAt = double(clock.nsecsElapsed()) / 1e6;
            if (MpvPlayer* player = currentPlayer()) {
                restarts = QObject::connect(player, &MpvPlayer::playbackRestarted, &item, [&] {
                    restarted = true;
                    if (!restartAt) {
                        restartAt = double(clock.nsecsElapsed()) / 1e6;
                    }
                });
            }
        });
        const auto frames = QObject::connect(&item, &MpvVideoItem::frameRendered, &item, [&] {
            if (!at && restarted) {
                at = double(clock.nsecsElapsed()) / 1e6;
            }
        });
        clock.start();
        step(run);
        if (QTest::qWaitFor([&at] { return at.has_value(); }, 10000)) {
            times.toFrame.push_back(*at);
            times.toLoad.push_back(*loadAt);
            times.toRestart.push_back(*restartAt);
        }
        QObject::disconnect(opens);
        QObject::disconnect(frames);
        QObject::disconnect(restarts);
        QTest::qWait(300);
    }
    return times;
}

const char* pageHarness = R"(
import QtQuick
import Solvanta

Window {
    width: 1280
    height: 720
    visible: true
    color: "black"
    EmbeddedPlayerPage {
        anchors.fill: parent
    }
}
)";

// The whole player page (its QML in a window of its own) over the application's catalog, read from
// the loopback server; steps to the next channel `runs` times by clicking the top bar's button.
SwitchTimes pageSwitches(const QString& playlistUrl) {
    test::awaitTask(PlaylistStore::save({Playlist(Playlist::Fields{.id = QStringLiteral("bench"),
                                                                   .name = QStringLiteral("Live"),
                                                                   .type = PlaylistType::m3uUrl,
                                                                   .source = playlistUrl,
                                                                   .enabled = true})}));
    CatalogController& catalog = *AppContext::instance().catalog();
    test::awaitTask(catalog.refresh());
    const QList<IptvEntry> channels = catalog.liveEntries();
    if (channels.size() != channelCount) {
        std::printf("player page: the catalog holds %lld channels, not %d\n", qlonglong(channels.size()),
                    channelCount);
        return {};
    }
    AppRouter::instance().go(QStringLiteral("/live"));
    openPlayer(AppRouter::instance(), *AppContext::instance().player(), channels.first(),
               PlaybackOrigin::liveTv(channels.first().id()), {}, -1, std::nullopt, std::nullopt,
               std::chrono::microseconds(0));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(pageHarness, QUrl(QStringLiteral("qrc:/bench/PlayerHarness.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window || !QTest::qWaitForWindowExposed(window.get())) {
        std::printf("player page: no window (%s)\n", qPrintable(component.errorString()));
        return {};
    }
    auto* controller = window->findChild<PlayerPageController*>(QStringLiteral("playerPageController"));
    auto* item = window->findChild<MpvVideoItem*>(QStringLiteral("videoSurface"));
    auto* next = window->findChild<QQuickItem*>(QStringLiteral("nextChannel"));
    if (!controller || !item || !next ||
        !QTest::qWaitFor([controller] { return controller->playing(); }, 10000)) {
        std::printf("player page: did not play\n");
        return {};
    }
    QTest::qWait(500);
    const SwitchTimes times = timedSteps(
        *item, controller, &PlayerPageController::streamOpened,
        [&window, next](int) {
            const QPointF centre = next->mapToScene(QPointF(next->width() / 2, next->height() / 2));
            QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        },
        [controller] { return controller->player(); });
    controller->close();
    return times;
}

// The live preview on `window`, handed a new channel `runs` times.
SwitchTimes previewSwitches(QQuickWindow& window, const QStringList& addresses) {
    LivePreviewController preview;
    MpvVideoItem item(window.contentItem());
    item.setSize(QSizeF(640, 360));
    QObject::connect(&preview, &LivePreviewController::playerChanged, &item,
                     [&item, &preview] { item.setPlayer(preview.player()); });
    const auto show = [&preview, &addresses](int index) {
        LivePreviewController::Inputs inputs;
        inputs.channel = test::liveChannel(QString::number(index), addresses.at(index % addresses.size()));
        inputs.autoplay = true;
        inputs.hardwareAcceleration = false;
        preview.setInputs(std::move(inputs));
    };
    show(0);
    if (!QTest::qWaitFor([&preview] { return preview.view() == QLatin1String("playing"); }, 10000)) {
        return {};
    }
    QTest::qWait(500);

    const SwitchTimes times = timedSteps(item, &preview, &LivePreviewController::streamOpened, show,
                                         [&preview] { return preview.player(); });
    preview.dispose();
    item.setPlayer(nullptr);
    return times;
}

// The page's reachability probe alone, on the same addresses with nothing else running: the part of
// the page's switch that mpv does not do.
std::vector<double> probeTimesMs(const QStringList& addresses) {
    std::vector<double> times;
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        test::awaitTask(probeStream(addresses.at(run % addresses.size())));
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return times;
}

// Judged as the target says: our first drawn frame against mpv's time from its own next command
// (from the click or the new channel on, as ours). Printed beside it: mpv's time from its start of
// loading, which leaves out the previous file's teardown, and our time to the event mpv's figure
// ends with (libmpv's "playback-restart", as it reaches the UI thread; the frame is drawn after it).
bool printRatio(const char* name, const SwitchTimes& ours, const MpvSwitches& mpv) {
    if (ours.toFrame.empty() || mpv.fromCommand.empty() || mpv.fromLoad.empty()) {
        std::printf("%-22s no first frame (solvanta %zu, mpv %zu of %d runs)\n", name, ours.toFrame.size(),
                    mpv.fromCommand.size(), runs);
        return false;
    }
    const double frame = median(ours.toFrame);
    const double ratio = frame / median(mpv.fromCommand);
    const double restart = median(ours.toRestart);
    std::printf("%-22s %9.1f %9.1f %9.1f %9.1f %6.2f %-10s %9.1f %6.2f %6.2f\n", name, frame,
                median(ours.toLoad), restart, median(mpv.fromCommand), ratio,
                ratio <= 1.2 ? "within" : "ABOVE 1.2", median(mpv.fromLoad), frame / median(mpv.fromLoad),
                restart / median(mpv.fromCommand));
    return ratio <= 1.2;
}

// The whole player page playing `address` for 30 s; prints the UI thread's longest stretches.
bool pagePlaying720p(const QString& address) {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppRouter::instance().go(QStringLiteral("/movies"));
    IptvEntry::Fields fields;
    fields.id = QStringLiteral("bench-720p");
    fields.name = QStringLiteral("720p");
    fields.url = address;
    fields.type = IptvContentType::movie;
    openPlayer(AppRouter::instance(), *AppContext::instance().player(), IptvEntry(std::move(fields)),
               PlaybackOrigin::movieDetails(), {}, -1, std::nullopt, std::nullopt,
               std::chrono::microseconds(0));
    QQmlComponent component(&engine);
    component.setData(pageHarness, QUrl(QStringLiteral("qrc:/bench/PlayerHarness.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window || !QTest::qWaitForWindowExposed(window.get())) {
        std::printf("720p page: no window (%s)\n", qPrintable(component.errorString()));
        return false;
    }
    auto* controller = window->findChild<PlayerPageController*>(QStringLiteral("playerPageController"));
    if (!controller || !QTest::qWaitFor([controller] { return controller->playing(); }, 10000)) {
        std::printf("720p page: did not play\n");
        return false;
    }
    QTest::qWait(1000);
    bench::UiThreadTicker ticker;
    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&frames] { ++frames; });
    ticker.start();
    QTest::qWait(30000);
    ticker.stop();
    const bool within = ticker.longestBusyMs() <= 16;
    std::printf("720p page, 30 s: %d frames drawn; longest UI-thread stretch %.1f ms, of it worked %.1f ms; "
                "%d stretches over 16 ms (target: the page's own work never over 16 ms) %s\n",
                frames, ticker.longestGapMs(), ticker.longestBusyMs(), ticker.longGaps(),
                within ? "within" : "ABOVE");
    controller->close();
    return within;
}

} // namespace

int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // Before any QML: both player page parts load the page with the program's style.
    AppTheme::install();
    test::TempDataDir data;
    test::installKeyFileSealing();
    test::PlayerTestBed bed;
    PlayerPageController::setPlayerSettingsOverride(test::PlayerTestBed::settings());
    LivePreviewController::setPlayerSettingsOverride(test::PlayerTestBed::settings());
    if (!QTest::qWaitFor([] { return AppContext::instance().preferences()->loaded(); }, 5000)) {
        std::fprintf(stderr, "the preferences did not load\n");
        return 1;
    }
    bed.fixtures().hdTransportStream();

    QStringList addresses;
    QByteArray m3u = "#EXTM3U\n";
    for (int i = 0; i < channelCount; ++i) {
        addresses << bed.server().url(QStringLiteral("/media/single.ts?channel=%1").arg(i));
        m3u += "#EXTINF:-1 group-title=\"News\",Channel " + QByteArray::number(i) + "\n" +
               addresses.last().toUtf8() + "\n";
    }
    bed.server().setRoute("/live.m3u", test::HttpResponse::ok(m3u, "audio/x-mpegurl"));

    QQuickWindow window;
    window.resize(1280, 720);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "no window: run under a display with OpenGL (xvfb-run)\n");
        return 1;
    }

    QStringList steps;
    for (int run = 0; run <= runs; ++run) {
        steps << addresses.at(run % channelCount);
    }
    // Each against mpv drawing into a window of the same size as ours: software OpenGL here makes
    // the picture's size a large part of the time.
    const MpvSwitches mpvPage = mpvSwitchesMs(steps, QStringLiteral("1280x720"));
    const MpvSwitches mpvPreview = mpvSwitchesMs(steps, QStringLiteral("640x360"));
    const SwitchTimes page = pageSwitches(bed.server().url(QStringLiteral("/live.m3u")));
    const SwitchTimes preview = previewSwitches(window, addresses);
    const std::vector<double> probes = probeTimesMs(addresses);
    window.hide();

    std::printf("Live channel switch to the first drawn frame, median of %d runs (ms)\n", runs);
    std::printf(
        "(solvanta: to the drawn frame, to the load handed to libmpv, and to libmpv's playback restart;\n"
        "mpv: from its next command, and from its start of loading; last: restart against restart)\n");
    std::printf("%-22s %9s %9s %9s %9s %6s %-10s %9s %6s %6s\n", "", "solvanta", "to load", "restart",
                "mpv next", "ratio", "", "mpv load", "ratio", "ratio");
    bool within = printRatio("player page, next", page, mpvPage);
    within = printRatio("preview, new channel", preview, mpvPreview) && within;
    std::printf("the page's reachability probe alone, nothing playing: %.1f ms\n", median(probes));
    within = pagePlaying720p(bed.server().url(QStringLiteral("/media/hd.ts"))) && within;
    return within ? 0 : 1;
}
