// Time from open to the first drawn frame: Solvanta's engine (reachability probe, libmpv player and
// video item) against the mpv command-line player's own first frame, on the same local addresses.
#include "features/player/data/mpv_player.h"
#include "features/player/data/stream_reachability_probe.h"
#include "features/player/presentation/mpv_video_item.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/stream_fixtures.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <optional>
#include <vector>

using namespace solvanta;

namespace {

constexpr int runs = 7;

// Sorts its own copy, so the caller's samples keep their order. An even count gives the upper of
// the two middle values: {10, 20, 30, 40} reads index 2 and returns 30. It needs at least one
// value, which main checks first.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One page's worth: a new player and video item, attached and drawing before the clock starts.
std::optional<double> engineFirstFrameMs(QQuickWindow& window, const QString& url) {
    MpvPlayerSettings settings;
    settings.video = playerVideoConfiguration(false);
    settings.audioOutput = QStringLiteral("null");
    MpvPlayer player(settings);
    auto* item = new MpvVideoItem(window.contentItem());
    item->setSize(window.size());
    item->setPlayer(&player);
    QTest::qWait(300);
    bool drawn = false;
    // Connected only after the wait, so frames drawn while the item settles in do not end the
    // measurement.
    QObject::connect(item, &MpvVideoItem::frameRendered, item, [&drawn] { drawn = true; });
    QElapsedTimer clock;
    clock.start();
    // Resolving the address falls inside the measured time, as does opening the player.
    const QString resolved = test::awaitTask(resolvedStreamUrl(url));
    player.open(resolved, streamHttpHeaders(url), true);
    const bool ok = QTest::qWaitFor([&drawn] { return drawn; }, 10000);
    // Read before the item is deleted, so tearing it down is not counted.
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // The item holds a pointer to the local player, so it goes first; its connection, which writes
    // to the local flag, ends with it.
    delete item;
    return ok ? std::optional<double>(elapsed) : std::nullopt;
}

// Runs one mpv process for each call and takes the time from the script's output, not from a clock
// here. Gives no value when the process does not finish in time or prints no matching line.
std::optional<double> mpvFirstFrameMs(const QString& url) {
    QProcess mpv;
    QStringList fields;
    for (const auto& [name, value] : streamHttpHeaders(url)) {
        fields << name + ": " + value;
    }
    mpv.start(QStringLiteral("mpv"),
              {"--no-config", "--ao=null", "--ytdl=no", "--hwdec=no", "--vo=gpu", "--gpu-context=x11egl",
               "--force-window=immediate", "--geometry=320x180", "--really-quiet",
               "--http-header-fields=" + fields.join(','),
               "--script=" + QStringLiteral(SOLVANTA_BENCH_DIR "/mpv_first_frame.lua"), url});
    // Also false when the process never started. The second wait gives the killed process time to
    // end before its QProcess is destroyed.
    if (!mpv.waitForFinished(20000)) {
        mpv.kill();
        mpv.waitForFinished(2000);
        return std::nullopt;
    }
    for (const QByteArray& line : mpv.readAllStandardOutput().split('\n')) {
        if (line.startsWith("FIRST_FRAME_MS ")) {
            // The prefix is 15 characters long, so "FIRST_FRAME_MS 182.5" yields 182.5.
            return line.mid(15).toDouble();
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    // Has to come before the first QQuickWindow is created, since the scene graph's backend is
    // fixed from then on.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv requires the "C" numeric locale, and on Unix the application object's constructor
    // applies the environment's locale, so this must follow it.
    std::setlocale(LC_NUMERIC, "C");

    test::StreamFixtures fixtures;
    fixtures.hlsPlaylist();
    fixtures.transportStream();
    test::LoopbackHttpServer server;
    server.serveDirectory("/media", fixtures.folder());

    QQuickWindow window;
    window.resize(320, 180);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "no window: run under a display with OpenGL (xvfb-run)\n");
        return 1;
    }

    std::printf("Open to first drawn frame, median of %d runs (ms)\n", runs);
    std::printf("%-6s %12s %12s %8s\n", "stream", "solvanta", "mpv", "ratio");
    int status = 0;
    for (const auto& [name, path] :
         {std::pair{"hls", "/media/hls/index.m3u8"}, std::pair{"ts", "/media/single.ts"}}) {
        const QString url = server.url(QString::fromLatin1(path));
        std::vector<double> ours, theirs;
        // The two players take turns, so a slow spell of the machine tends to touch both samples.
        // A failed run adds nothing, and the medians may then rest on different counts.
        for (int run = 0; run < runs; ++run) {
            if (auto ms = mpvFirstFrameMs(url)) {
                theirs.push_back(*ms);
            }
            if (auto ms = engineFirstFrameMs(window, url)) {
                ours.push_back(*ms);
            }
        }
        // Both medians need at least one sample. Without one this stream is skipped and the exit
        // code becomes 1, but the next stream is still measured.
        if (ours.empty() || theirs.empty()) {
            std::printf("%-6s no first frame (solvanta %zu, mpv %zu runs)\n", name, ours.size(),
                        theirs.size());
            status = 1;
            continue;
        }
        // Medians of 250 and 200 ms give 1.25, which still counts as within. A higher ratio
        // changes only the printed text, not the exit code.
        const double ratio = median(ours) / median(theirs);
        std::printf("%-6s %12.1f %12.1f %8.2f %s\n", name, median(ours), median(theirs), ratio,
                    ratio <= 1.25 ? "within 1.25" : "ABOVE 1.25");
    }
    return status;
}
