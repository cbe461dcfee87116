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
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdio>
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

// mpv stepping through `addresses` in one running player: the time from the start of each file's
// loading to its first shown frame, without the first file (which also opens the window).
std::vector<double> mpvSwitchesMs(const QStringList& addresses, const QString& size) {
    QProcess mpv;
    mpv.start(QStringLiteral("mpv"),
              QStringList{"--no-config", "--ao=null", "--ytdl=no", "--hwdec=no", "--vo=gpu",
                          "--gpu-context=x11egl", "--force-window=immediate", "--geometry=" + size,
                          "--really-quiet", "--script=" SOLVANTA_BENCH_DIR "/mpv_switch_frames.lua"} +
                  addresses);
    std::vector<double> times;
    if (!mpv.waitForFinished(60000)) {
        mpv.kill();
        mpv.waitForFinished(2000);
        return times;
    }
    for (const QByteArray& line : mpv.readAllStandardOutput().split('\n')) {
        if (line.startsWith("FIRST_FRAME_MS ")) {
            times.push_back(line.mid(15).toDouble());
        }
    }
    if (!times.empty()) {
        times.erase(times.begin());
    }
    return times;
}

// Takes `runs` steps (`step(1)` to `step(runs)`) and times each from its call to the first frame drawn
// after `opened` reported the new address: frames before it are the previous channel's. A page keeps
// its one player across channels and can still draw the previous channel's frames after the new load
// began; given that player, a frame counts only once it has restarted playback after the step.
template <typename Step>
std::vector<double> timedSteps(MpvVideoItem& item, QSignalSpy& opened, Step step,
                               MpvPlayer* keptPlayer = nullptr) {
    std::vector<double> times;
    for (int run = 1; run <= runs; ++run) {
        const qsizetype before = opened.size();
        std::optional<double> at;
        bool restarted = keptPlayer == nullptr;
        QElapsedTimer clock;
        QMetaObject::Connection restarts;
        if (keptPlayer != nullptr) {
            restarts = QObject::connect(keptPlayer, &MpvPlayer::playbackRestarted, &item,
                                        [&] { restarted = restarted || opened.size() > before; });
        }
        const auto connection = QObject::connect(&item, &MpvVideoItem::frameRendered, &item, [&] {
            if (!at && restarted && opened.size() > before) {
                at = double(clock.nsecsElapsed()) / 1e6;
            }
        });
        clock.start();
        step(run);
        if (QTest::qWaitFor([&at] { return at.has_value(); }, 10000)) {
            times.push_back(*at);
        }
        QObject::disconnect(connection);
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
std::vector<double> pageSwitches(const QString& playlistUrl) {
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
    QSignalSpy opened(controller, &PlayerPageController::streamOpened);
    const std::vector<double> times = timedSteps(
        *item, opened,
        [&window, next](int) {
            const QPointF centre = next->mapToScene(QPointF(next->width() / 2, next->height() / 2));
            QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        },
        controller->player());
    controller->close();
    return times;
}

// The live preview on `window`, handed a new channel `runs` times.
std::vector<double> previewSwitches(QQuickWindow& window, const QStringList& addresses) {
    LivePreviewController preview;
    QSignalSpy opened(&preview, &LivePreviewController::streamOpened);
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

    const std::vector<double> times = timedSteps(item, opened, show);
    preview.dispose();
    item.setPlayer(nullptr);
    return times;
}

bool printRatio(const char* name, const std::vector<double>& ours, const std::vector<double>& mpv) {
    if (ours.empty() || mpv.empty()) {
        std::printf("%-22s no first frame (solvanta %zu, mpv %zu of %d runs)\n", name, ours.size(),
                    mpv.size(), runs);
        return false;
    }
    const double ratio = median(ours) / median(mpv);
    std::printf("%-22s %10.1f %10.1f %7.2f %s\n", name, median(ours), median(mpv), ratio,
                ratio <= 1.2 ? "within 1.2" : "ABOVE 1.2");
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
    const std::vector<double> mpvPage = mpvSwitchesMs(steps, QStringLiteral("1280x720"));
    const std::vector<double> mpvPreview = mpvSwitchesMs(steps, QStringLiteral("640x360"));
    const std::vector<double> page = pageSwitches(bed.server().url(QStringLiteral("/live.m3u")));
    const std::vector<double> preview = previewSwitches(window, addresses);
    window.hide();

    std::printf("Live channel switch to the first drawn frame, median of %d runs (ms)\n", runs);
    std::printf("%-22s %10s %10s %7s\n", "", "solvanta", "mpv", "ratio");
    bool within = printRatio("player page, next", page, mpvPage);
    within = printRatio("preview, new channel", preview, mpvPreview) && within;
    within = pagePlaying720p(bed.server().url(QStringLiteral("/media/hd.ts"))) && within;
    return within ? 0 : 1;
}
