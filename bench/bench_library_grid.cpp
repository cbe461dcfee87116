// The movie library page at 1280 x 720 over a catalog of 5,000 movies whose posters come from a
// loopback server (30 ms before each answer), scrolled from top to bottom at about 15,000 pixels a
// second: the longest stretch in which the UI thread's event loop did not run (target: no frame
// over 16 ms), how many posters were downloaded for the tiles passed, and how long the tiles on
// screen at the end waited for theirs. A 1 ms precise timer stamps every turn of the loop.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bin/bench_library_grid
#include "app/app_context.h"
#include "app/app_theme.h"
#include "core/widgets/artwork_cache.h"
#include "poster_jpeg.h"
#include "support/library_fixture.h"
#include "support/loopback_http_server.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"
#include "ui_thread_gap.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace solvanta;

namespace {

constexpr int movieCount = 5000;

// The window size is fixed because it decides how many tiles are on screen, and the window is
// visible from the start so that it really renders.
const char* windowQml = R"(
import QtQuick
import Solvanta

Window {
    property alias page: page
    width: 1280
    height: 720
    visible: true
    color: AppTheme.dark.pageBackground
    ContentLibraryPage {
        id: page
        anchors.fill: parent
        titleKey: "Filme"
        contentType: "movie"
    }
}
)";

// Each movie has a poster address of its own, so no tile can be served by another tile's download.
// The stream addresses end in .invalid, a name reserved never to resolve.
QList<IptvEntry> catalog(const QString& base) {
    QList<IptvEntry> out;
    for (int i = 0; i < movieCount; ++i) {
        IptvEntry::Fields f;
        f.id = QStringLiteral("p1:movie:%1").arg(i);
        f.name = QStringLiteral("Film %1").arg(i);
        f.url = QStringLiteral("http://streams.invalid/%1.mp4").arg(i);
        f.group = QStringLiteral("Kategorie %1").arg(i % 40);
        f.type = IptvContentType::movie;
        f.logoUrl = base + QStringLiteral("/poster/%1.jpg").arg(i);
        out << IptvEntry(std::move(f));
    }
    return out;
}

// Searches breadth first and returns the match nearest the root, or null. It follows the visual
// children, not the QObject children, because items created by a view's delegate are attached
// through the visual tree.
QQuickItem* findNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> todo{root};
    while (!todo.isEmpty()) {
        QQuickItem* item = todo.takeFirst();
        if (item->objectName() == name) {
            return item;
        }
        todo << item->childItems();
    }
    return nullptr;
}

} // namespace

int main(int argc, char* argv[]) {
    // Has to be set before the first window exists. With the software renderer the drawing runs on
    // the UI thread, which is why its time is measured separately below.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    AppTheme::install();
    // The data folder and the key are in place before the fixture is written, and the fixture
    // before main first asks AppContext for the catalog.
    test::TempDataDir dir;
    test::installKeyFileSealingAt(dir.root() + QStringLiteral("/master.key"));
    test::LoopbackHttpServer server;
    // Answers whatever path is asked for, so one 300 x 450 picture stands for all 5,000 posters,
    // each answer held back 30 ms.
    server.setFallback(test::HttpResponse::ok(bench::posterJpeg(300, 450), "image/jpeg").withHeaderDelay(30));
    test::writeLibraryFixture(catalog(server.baseUrl()), server.url(QStringLiteral("/list.m3u")));
    if (!QTest::qWaitFor([] { return AppContext::instance().catalog()->entryCount() == movieCount; },
                         30000)) {
        std::fprintf(stderr, "the catalog did not load\n");
        return 1;
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The address only serves as the base for resolving names and for error messages; the content
    // comes from the string.
    component.setData(windowQml, QUrl(QStringLiteral("qrc:/bench/LibraryWindow.qml")));
    // Declared after the engine and the component, so the window is destroyed before either of
    // them.
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickItem* grid = nullptr;
    // The condition also stores the item it finds; the pointer stays null, and the wait goes on,
    // until the page has created its grid.
    if (!QTest::qWaitFor(
            [&] { return (grid = findNamed(window->contentItem(), QStringLiteral("libraryGrid"))); },
            10000)) {
        std::fprintf(stderr, "no grid\n");
        return 1;
    }
    // Lets the first screen settle, so that start-up work counts neither as a gap nor, for posters
    // already requested, as a download.
    QTest::qWait(1000);

    bench::UiThreadTicker ticker;
    // Shared by the two handlers below: one notes the start of a drawing, the other adds the time
    // since then. Direct connections run them at the moment of the signal, so the pair encloses
    // just the drawing.
    qint64 drawingStart = 0;
    QObject::connect(
        window, &QQuickWindow::beforeRendering, window, [&] { drawingStart = ticker.clockNs(); },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterRendering, window,
        [&] { ticker.addDrawing(ticker.clockNs() - drawingStart); }, Qt::DirectConnection);
    // The cache counts over the whole process, so the scroll's share is the difference between two
    // readings.
    const int downloadsBefore = ArtworkCache::instance().downloadsStarted();
    ticker.start();

    QEventLoop loop;
    QTimer scroller;
    scroller.setTimerType(Qt::PreciseTimer);
    scroller.setInterval(16);
    // 240 pixels every 16 ms make 15,000 pixels a second. The step belongs to the tick and not to
    // the time passed, so late ticks slow the scroll down but skip no tiles. The content height is
    // read anew each time, and the last step is cut to land exactly on the end.
    QObject::connect(&scroller, &QTimer::timeout, [&] {
        const qreal end = grid->property("contentHeight").toReal() - grid->height();
        const qreal next = std::min(end, grid->property("contentY").toReal() + 240);
        grid->setProperty("contentY", next);
        if (next >= end) {
            scroller.stop();
            loop.quit();
        }
    });
    scroller.start();
    // After five minutes the loop ends with code 2 instead of 0, so `finished` is false and the
    // exit status becomes 1.
    QTimer::singleShot(300000, &loop, [&] { loop.exit(2); });
    const bool finished = loop.exec() == 0;
    // Read as soon as the scroll ends. The ticker itself runs on until the posters have settled,
    // so the gaps printed below include that phase.
    const double scrollMs = ticker.elapsedMs();
    const int downloads = ArtworkCache::instance().downloadsStarted() - downloadsBefore;

    // The tiles on screen at the end: how long until all show their posters.
    QElapsedTimer settle;
    settle.start();
    // Counts visible posters that show no image yet. Those whose bottom edge lies above the grid's
    // top edge are passed over: they have been scrolled out but may still exist as items. Both
    // edges are compared in scene coordinates, since the posters sit at different depths of the
    // tree.
    const auto allShown = [&] {
        int waiting = 0;
        QList<QQuickItem*> todo{grid};
        while (!todo.isEmpty()) {
            QQuickItem* item = todo.takeFirst();
            if (item->objectName() == QLatin1String("poster") && item->isVisible() &&
                item->mapToScene(QPointF(0, item->height())).y() > grid->mapToScene(QPointF(0, 0)).y() &&
                !item->property("showsImage").toBool()) {
                ++waiting;
            }
            todo << item->childItems();
        }
        return waiting == 0;
    };
    // False when some poster is still missing after 20 seconds; the time is printed all the same,
    // with a note.
    const bool settled = QTest::qWaitFor(allShown, 20000);
    ticker.stop();

    std::printf("scrolled through %d tiles in %.0f ms; longest UI-thread gap %.1f ms (target <= 16 ms), "
                "%d gaps over 16 ms\n",
                movieCount, scrollMs, ticker.longestGapMs(), ticker.longGaps());
    std::printf("without the software renderer's drawing (%.0f ms in all, a GPU's work elsewhere): longest "
                "UI-thread gap %.1f ms (target <= 16 ms) %s, %d gaps over 16 ms\n",
                ticker.drawingMs(), ticker.longestWithoutDrawingMs(),
                ticker.longestWithoutDrawingMs() <= 16.0 ? "OK" : "OVER", ticker.longGapsWithoutDrawing());
    std::printf("    the UI thread worked at most %.1f ms in one stretch, drawing included (the rest of a "
                "stretch it waited for a core)\n",
                ticker.longestBusyMs());
    std::printf("%d posters downloaded for %d tiles passed; the tiles on screen at the end showed theirs "
                "%.0f ms after the scroll stopped%s\n",
                downloads, movieCount, double(settle.elapsed()), settled ? "" : " (not all within 20 s)");
    // The status tells only whether the scroll reached the end. Missed targets and late posters
    // appear in the text alone.
    return finished ? 0 : 1;
}
