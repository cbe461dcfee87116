// Series grouping and catalog start-up on generated catalogs. Prints the best and median of several
// runs next to each target; the exit status is 0 either way (the figures are the result).
//   build/release/bin/bench_catalog_state [grouping|start-up]   (both without an argument)
#include "core/run_to_end.h"
#include "core/storage/atomic_file_writer.h"
#include "domain/models/playlist.h"
#include "features/catalog/data/catalog_store.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/playlists/data/playlist_store.h"
#include "features/series/data/series_grouping_service.h"
#include "platform/data_protection_handler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <vector>

using namespace solvanta;

namespace {

const char* const showNames[] = {"Dark",       "Tatort",       "The Office",      "Babylon Berlin",
                                 "باب الحارة", "Chernobyl",    "Haus des Geldes", "Die Brücke",
                                 "Lost",       "Breaking Bad", "Sherlock",        "Vikings"};

QString episodeTitle(int show, int season, int episode) {
    const QString name =
        QString::fromUtf8(showNames[show % std::size(showNames)]) + QStringLiteral(" %1").arg(show);
    switch ((show + episode) % 5) {
    case 0:
        return QStringLiteral("%1 S%2E%3 HD")
            .arg(name)
            .arg(season, 2, 10, QLatin1Char('0'))
            .arg(episode, 2, 10, QLatin1Char('0'));
    case 1:
        return QStringLiteral("%1 %2x%3 (FHD)").arg(name).arg(season).arg(episode, 2, 10, QLatin1Char('0'));
    case 2:
        return QStringLiteral("%1 Staffel %2 Folge %3 - DE").arg(name).arg(season).arg(episode);
    case 3:
        return QStringLiteral("%1 S%2 E%3 | AR").arg(name).arg(season).arg(episode);
    default:
        return QStringLiteral("%1 Season %2 Episode %3 1080p").arg(name).arg(season).arg(episode);
    }
}

IptvEntry makeEntry(int i, IptvContentType type, const QString& name) {
    IptvEntry::Fields f;
    f.id = QStringLiteral("bench:%1").arg(i);
    f.name = name;
    f.url = QStringLiteral("http://provider.example:8080/%1/user/pass/%2.mkv")
                .arg(type == IptvContentType::series ? QStringLiteral("series") : QStringLiteral("movie"))
                .arg(i);
    f.type = type;
    f.group = QStringLiteral("Group %1").arg(i % 40);
    f.logoUrl = QStringLiteral("http://img.example/%1.jpg").arg(i);
    return IptvEntry(std::move(f));
}

QList<IptvEntry> episodes(int count) {
    QList<IptvEntry> list;
    for (int i = 0; i < count; ++i) {
        const int show = i / 25;
        list.append(makeEntry(i, IptvContentType::series, episodeTitle(show, 1 + (i / 10) % 3, 1 + i % 10)));
    }
    return list;
}

struct Figures {
    double best = 0;
    double median = 0;
};

Figures figuresOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples.front(), samples[samples.size() / 2]};
}

const char* verdict(bool ok) {
    return ok ? "OK" : "MISSED";
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Bytes allocated on the heap and not yet freed, large blocks mapped on their own included. main()
// limits malloc to one arena, so this covers the allocations of worker threads too.
double heapInUseMB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

void waitForIdleWorkers() {
    while (QThreadPool::globalInstance()->activeThreadCount() > 0) {
        QThread::msleep(1);
    }
}

void benchGrouping() {
    const QList<IptvEntry> input = episodes(50000);
    groupSeriesEntries(input); // warm the compiled expressions
    std::vector<double> wall;
    std::vector<double> cpu;
    qsizetype seriesCount = 0;
    for (int i = 0; i < 7; ++i) {
        const double cpuStart = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        QList<IptvSeries> series = groupSeriesEntries(input);
        wall.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
        seriesCount = series.size();
    }
    const Figures w = figuresOf(wall);
    const Figures c = figuresOf(cpu);
    std::printf("groupSeriesEntries, 50,000 episodes -> %lld series: best %.1f ms, median %.1f ms, best cpu "
                "%.1f ms (target <= 150 ms) %s\n",
                static_cast<long long>(seriesCount), w.best, w.median, c.best, verdict(w.best <= 150.0));
}

// Titles that make a rule walk one long stretch from every position in it: 250,000 dashes and a
// letter took over a minute while a rule was quadratic in the title's length.
void benchHostileTitles() {
    constexpr qsizetype n = 250000;
    const struct {
        const char* what;
        QString title;
    } titles[] = {
        {"250,000 dashes, then a letter", QString(n, u'-') + u'a'},
        {"a language separator, then 250,000 blanks and a letter",
         QStringLiteral("Show -de") + QString(n, u' ') + u'x'},
        {"250,000 opening brackets, closed once without a tag", QString(n, u'(') + QStringLiteral("xh)")},
    };
    for (const auto& t : titles) {
        const QList<IptvEntry> input{makeEntry(0, IptvContentType::series, t.title)};
        std::vector<double> wall;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer timer;
            timer.start();
            const QList<IptvSeries> series = groupSeriesEntries(input);
            wall.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        const Figures w = figuresOf(wall);
        std::printf(
            "groupSeriesEntries, one title of %s: best %.1f ms, median %.1f ms (target <= 50 ms) %s\n",
            t.what, w.best, w.median, verdict(w.best <= 50.0));
    }
}

void benchStartUp() {
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());
    platform::MasterKeyStore::Options options;
    options.useSecretService = false;
    options.keyFilePath = dir.filePath(QStringLiteral("key"));
    platform::installDataProtectionHandler(options);

    const Playlist playlist(Playlist::Fields{.id = QStringLiteral("bench"),
                                             .name = QStringLiteral("Bench"),
                                             .source = QStringLiteral("http://provider.example/list.m3u")});
    // runToEnd's loop sleeps while it waits, as the UI thread does, so it takes no core from the workers.
    runToEnd([&]() -> QCoro::Task<void> {
        const QList<Playlist> playlists{playlist}; // g++ 12 rejects a braced list inside co_await
        co_await PlaylistStore::save(playlists);
        QList<IptvEntry> catalog;
        for (int i = 0; i < 100000; ++i) {
            catalog.append(makeEntry(i, IptvContentType::movie, QStringLiteral("Movie %1 (2019)").arg(i)));
        }
        for (int i = 0; i < 30000; ++i) {
            catalog.append(makeEntry(100000 + i, i % 2 ? IptvContentType::live : IptvContentType::series,
                                     i % 2 ? QStringLiteral("Channel %1 HD").arg(i)
                                           : episodeTitle(i / 25, 1, 1 + i % 25)));
        }
        co_await CatalogStore::save(catalog, QStringLiteral("bench"));
        co_await AtomicFileWriter::flush();
    }());

    std::vector<double> times;
    std::vector<double> cpuTimes;
    std::vector<double> holds;
    std::vector<double> reloadHolds;
    std::vector<double> held;
    qsizetype entryCount = 0;
    qsizetype seriesCount = 0;
    for (int i = 0; i < 5; ++i) {
        // Longest gap between two ticks of a 1 ms timer: how long the UI thread was held at a time.
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        auto controller = std::make_unique<CatalogController>(CatalogController::defaultSources(), false);
        const double cpuStart = processCpuMs();
        QElapsedTimer timer;
        timer.start();
        sinceTick.start();
        ticker.start(1);
        runToEnd(controller->load());
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        cpuTimes.push_back(processCpuMs() - cpuStart);
        ticker.stop();
        longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
        holds.push_back(static_cast<double>(longestGap) / 1e6);
        entryCount = controller->state().entries.size();
        seriesCount = controller->groupedSeries().size();
        // Loading again replaces a full state with a new one: the old catalog must not be freed
        // on the UI thread either.
        longestGap = 0;
        sinceTick.restart();
        ticker.start(1);
        runToEnd(controller->load());
        ticker.stop();
        longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
        reloadHolds.push_back(static_cast<double>(longestGap) / 1e6);
        // What the state holds is what destroying the controller gives back; buffers that outlive it
        // (the decoder's per-thread parser) are not part of the state.
        // Replaced states are freed by workers: let them finish on both sides of the measurement
        // (without waitForDone, which ends the threads and with them the decoder's buffers).
        waitForIdleWorkers();
        const double withState = heapInUseMB();
        controller.reset();
        waitForIdleWorkers();
        held.push_back(withState - heapInUseMB());
    }
    const Figures t = figuresOf(times);
    const Figures c = figuresOf(cpuTimes);
    const Figures h = figuresOf(holds);
    const Figures r = figuresOf(reloadHolds);
    const Figures m = figuresOf(held);
    std::printf(
        "start-up with a sealed cache of %lld entries (%lld series), load to entries and series: best "
        "%.1f ms, median %.1f ms, best cpu of all threads %.1f ms (target <= 400 ms) %s\n",
        static_cast<long long>(entryCount), static_cast<long long>(seriesCount), t.best, t.median, c.best,
        verdict(t.best <= 400.0));
    std::printf("  longest UI-thread hold during it: best run %.1f ms, median %.1f ms (target <= 16 ms) %s\n",
                h.best, h.median, verdict(h.best <= 16.0));
    std::printf(
        "  longest UI-thread hold while loading again over the loaded state: best run %.1f ms, median "
        "%.1f ms (target <= 16 ms) %s\n",
        r.best, r.median, verdict(r.best <= 16.0));
    std::printf("memory held by the catalog state with derived lists: %.1f MB (target <= 120 MB) %s\n",
                m.median, verdict(m.median <= 120.0));
}

} // namespace

int main(int argc, char** argv) {
    // One malloc arena for every thread, so the heap figures include what workers allocate.
    mallopt(M_ARENA_MAX, 1);
    QCoreApplication app(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == u"grouping") {
        benchGrouping();
        benchHostileTitles();
    }
    if (only.isEmpty() || only == u"start-up") {
        benchStartUp();
    }
    return 0;
}
