// A poster grid of 600 tiles whose images come from one slow-ish loopback server, scrolled from
// top to bottom: the longest stretch in which the UI thread's event loop did not run (target: at
// most 16 ms while downloads, decoding and placeholder painting go on) and the time until every
// image was shown. A 1 ms precise timer stamps every turn of the loop.

#include "core/widgets/artwork_cache.h"
#include "poster_jpeg.h"
#include "support/loopback_http_server.h"
#include "ui_thread_gap.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace solvanta;

namespace {

constexpr int tileCount = 600;

const char* gridQml = R"(
import QtQuick
import Solvanta

Window {
    id: window
    property string base
    property int shown: 0
    property alias grid: grid
    // Rectangles have no showsImage; the count then stays 0.
    width: 1280
    height: 720
    visible: true
    color: "#06111D"
    GridView {
        id: grid
        anchors.fill: parent
        cellWidth: 160
        cellHeight: 240
        model: 600
        delegate: %1
    }
}
)";

const char* artworkDelegate = R"(NetworkArtwork {
            required property int index
            width: 150
            height: 225
            url: window.base + "/poster/" + index + ".jpg"
            onShowsImageChanged: if (showsImage) window.shown += 1
            placeholder: MediaArtwork { seed: "movie:" + index }
        })";

struct Result {
    int shown = 0;
    double totalMs = 0;
    double longestGapMs = 0;
    int longGaps = 0;
    bool finished = false;
};

// Shows the grid with the given tile delegate and scrolls it from top to bottom.
Result scrollThrough(QQmlEngine& engine, const QString& base, const QString& delegate) {
    QQmlComponent component(&engine);
    component.setData(QString::fromLatin1(gridQml).arg(delegate).toUtf8(),
                      QUrl(QStringLiteral("qrc:/bench/Grid.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("base"), base}}));
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return {};
    }
    auto* grid = root->property("grid").value<QQuickItem*>();
    QEventLoop loop;

    bench::UiThreadTicker ticker;
    // Counting starts once the window has shown its first frame.
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    const QMetaObject::Connection firstFrame =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (!ticker.isActive()) {
                ticker.start();
            }
        });

    // Scrolls 40 pixels further every 50 ms, like a user flicking through the grid.
    QTimer scroller;
    scroller.setInterval(50);
    QObject::connect(&scroller, &QTimer::timeout, [&] {
        const qreal end = grid->property("contentHeight").toReal() - grid->height();
        const qreal next = std::min(end, grid->property("contentY").toReal() + 40);
        grid->setProperty("contentY", next);
        if (next >= end) {
            scroller.stop();
            // The last rows finish their downloads.
            QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        }
    });
    scroller.start();
    QTimer::singleShot(120000, &loop, [&] { loop.exit(2); });
    const bool finished = loop.exec() == 0;
    QObject::disconnect(firstFrame);
    return {root->property("shown").toInt(), ticker.elapsedMs(), ticker.longestGapMs(), ticker.longGaps(),
            finished};
}

void print(const char* name, const Result& r) {
    std::printf("%-30s %3d images shown, %6.0f ms; longest UI-thread gap %6.1f ms, %3d gaps over 16 ms\n",
                name, r.shown, r.totalMs, r.longestGapMs, r.longGaps);
}

} // namespace

int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);

    test::LoopbackHttpServer server;
    const QByteArray poster = bench::posterJpeg(600, 900);
    for (int i = 0; i < tileCount; ++i) {
        server.setRoute("/poster/" + QByteArray::number(i) + ".jpg",
                        test::HttpResponse::ok(poster, "image/jpeg").withHeaderDelay(30));
    }
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));

    // The same grid with plain rectangles shows what scrolling and drawing alone cost here.
    const Result plain =
        scrollThrough(engine, server.baseUrl(),
                      QStringLiteral("Rectangle { width: 150; height: 225; color: \"#0D1A28\" }"));
    const Result artwork = scrollThrough(engine, server.baseUrl(), QString::fromLatin1(artworkDelegate));
    print("plain tiles (baseline)", plain);
    print("network artwork tiles", artwork);
    std::printf("%d downloads for %d tiles; target: no more gaps over 16 ms than the baseline\n",
                ArtworkCache::instance().downloadsStarted(), tileCount);
    return plain.finished && artwork.finished ? 0 : 1;
}
