// The home page's rows over a catalog of 130,000 entries with 2,000 progress records: how long the
// UI thread is held at a time while all three rows are computed again after one change (a
// favorite toggled), the scoring itself running on a worker. Target: at most 16 ms.
#include "core/run_to_end.h"
#include "core/storage/atomic_file_writer.h"
#include "features/catalog/data/catalog_store.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/home/presentation/home_view_model.h"
#include "features/player/data/playback_data_store.h"
#include "features/player/presentation/playback_data_controller.h"
#include "features/playlists/data/playlist_store.h"
#include "features/settings/presentation/app_preferences_controller.h"
#include "support/test_sealing.h"
#include "ui_thread_gap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace solvanta;

namespace {

// For series, twenty consecutive numbers share one series id, and each ten of them one season:
// 100001 gives series 5000, season 1, episode 2. The caller makes series from odd numbers only, so
// each series ends up with ten episodes, five per season.
IptvEntry makeEntry(int i, IptvContentType type, const QString& name) {
    IptvEntry::Fields f;
    f.id = QStringLiteral("bench-%1").arg(i);
    f.name = name;
    f.url = QStringLiteral("http://provider.example/stream/%1.ts").arg(i);
    f.group = QStringLiteral("Group %1").arg(i % 40);
    f.type = type;
    if (type == IptvContentType::series) {
        f.seriesId = QString::number(i / 20);
        f.seasonNumber = 1 + (i / 10) % 2;
        f.episodeNumber = 1 + i % 10;
    }
    return IptvEntry(std::move(f));
}

// Runs the event loop until `done`, for at most a minute.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the first turn of the loop, so a state already reached
    // returns true without processing events. The time limit is looked at only between turns.
    while (!done()) {
        if (timer.elapsed() > 60000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The data folder and the key are redirected into the temporary folder before the first save,
    // and the controllers are built later in the same process, so writing and loading use the same
    // places.
    qputenv("APPDATA", dir.path().toUtf8());
    test::installKeyFileSealingAt(dir.filePath(QStringLiteral("key")));

    const Playlist playlist(Playlist::Fields{.id = QStringLiteral("bench"),
                                             .name = QStringLiteral("Bench"),
                                             .source = QStringLiteral("http://provider.example/list.m3u")});
    // The coroutine reaches its captures through the lambda object, a temporary that lives until
    // this whole statement ends. It therefore has to finish inside runToEnd and must not be kept
    // for later.
    runToEnd([&]() -> QCoro::Task<void> {
        const QList<Playlist> playlists{playlist};
        co_await PlaylistStore::save(playlists);
        QList<IptvEntry> catalog;
        for (int i = 0; i < 100000; ++i) {
            catalog.append(makeEntry(i, IptvContentType::movie, QStringLiteral("Movie %1").arg(i)));
        }
        // Even numbers become live channels and odd ones series episodes, 15,000 of each, on top
        // of the 100,000 movies.
        for (int i = 100000; i < 130000; ++i) {
            const bool live = i % 2 == 0;
            catalog.append(makeEntry(i, live ? IptvContentType::live : IptvContentType::series,
                                     live ? QStringLiteral("Channel %1").arg(i)
                                          : QStringLiteral("Show %1").arg(i / 20)));
        }
        co_await CatalogStore::save(catalog, QStringLiteral("bench"));
        const PlaybackDataStore store;
        for (int i = 0; i < 2000; ++i) {
            PlaybackProgress p;
            // The ids run from 0 to 99,950 in steps of 50, so every progress record belongs to a
            // movie.
            p.mediaId = QStringLiteral("bench-%1").arg(i * 50);
            p.title = p.mediaId;
            // Positions lie between 10 and 39 of 100 minutes: started, but far from finished.
            p.position = std::chrono::minutes(10 + i % 30);
            p.duration = std::chrono::minutes(100);
            // One second apart, so no two records tie and a higher i is always the more recent
            // one.
            p.updatedAt = DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000LL + i * 1'000'000LL);
            co_await store.saveProgress(p);
        }
        // Pending writes are completed before the controllers below start to load the same data.
        co_await AtomicFileWriter::flush();
    }());

    CatalogController catalog(CatalogController::defaultSources(), true);
    PlaybackDataController playback;
    AppPreferencesController preferences;
    // The entry count is compared with the full 130,000, so a partly loaded catalog does not pass
    // as ready. The view model is created only once all three sources are complete.
    if (!waitFor([&] {
            return catalog.entryCount() == 130000 && playback.isLoadFinished() && preferences.loaded();
        })) {
        std::fprintf(stderr, "the fixture did not load\n");
        return 1;
    }
    HomeViewModel home;
    home.setCatalog(&catalog);
    home.setPlaybackData(&playback);
    home.setPreferences(&preferences);
    // The first publication belongs to start-up. Without this wait it could end round 0 early and
    // be measured in place of the favorite's change.
    if (!waitFor([&] { return home.publishedCount() >= 1; })) {
        std::fprintf(stderr, "no rows\n");
        return 1;
    }

    // Holds: a 1 ms ticker stamps every turn of the event loop while the rows are computed again.
    std::vector<double> holds;
    std::vector<double> totals;
    for (int round = 0; round < 10; ++round) {
        bench::UiThreadTicker ticker;
        // Read before the toggle, so a publication that follows immediately still counts as newer.
        const int before = home.publishedCount();
        QElapsedTimer total;
        total.start();
        ticker.start();
        // Ids 0, 7, up to 63 here and 1000 to 1063 in the second loop: none is toggled twice, so
        // each round adds a favorite and no round undoes another.
        preferences.toggleFavorite(QStringLiteral("bench-%1").arg(round * 7));
        waitFor([&] { return home.publishedCount() > before; });
        ticker.stop();
        // One more stamp after the ticker has stopped closes the stretch since its last tick; a
        // hold that ended with the publication would otherwise be missing.
        ticker.stamp();
        holds.push_back(ticker.longestGapMs());
        totals.push_back(double(total.nsecsElapsed()) / 1e6);
    }
    // UI-thread CPU time, in rounds of their own: the ticker and a polling wait would spend the
    // thread's time themselves (each turn of the loop costs a system call, which on a virtual
    // machine is dear). Here the loop sleeps until the rows are published.
    std::vector<double> cpu;
    for (int round = 0; round < 10; ++round) {
        const int before = home.publishedCount();
        QEventLoop loop;
        // The local loop is the context object, so the connection ends with it at the close of
        // each round and the captured references are never used after they are gone.
        QObject::connect(&home, &HomeViewModel::stripsChanged, &loop, [&] {
            // The signal alone does not end the round; the count must have risen past the value
            // read before the change.
            if (home.publishedCount() > before) {
                loop.quit();
            }
        });
        // Ends a round that never publishes after a minute. With the loop as context, the timer of
        // a round that finished earlier has no effect on later ones.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // Starts before the toggle, so the work done directly inside that call counts as well as
        // what the loop runs later.
        const qint64 cpuStart = bench::threadCpuNs();
        preferences.toggleFavorite(QStringLiteral("bench-%1").arg(1000 + round * 7));
        loop.exec();
        cpu.push_back(double(bench::threadCpuNs() - cpuStart) / 1e6);
    }
    // After sorting, back() is the worst round and index size / 2, the sixth of ten, serves as the
    // median.
    std::sort(holds.begin(), holds.end());
    std::sort(totals.begin(), totals.end());
    std::sort(cpu.begin(), cpu.end());
    const double worst = holds.back();
    std::printf("home rows after one change, 130,000 entries, 2,000 progress records:\n"
                "  longest UI-thread hold: median %.1f ms, worst %.1f ms (target <= 16 ms) %s\n"
                "  UI-thread CPU time from the change to the rows on screen: median %.1f ms, worst %.1f ms "
                "(target <= 16 ms) %s\n"
                "  change to rows on screen (worker included): median %.1f ms\n",
                holds[holds.size() / 2], worst, worst <= 16.0 ? "OK" : "OVER", cpu[cpu.size() / 2],
                cpu.back(), cpu.back() <= 16.0 ? "OK" : "OVER", totals[totals.size() / 2]);
    std::printf("  movies shown: %lld, live: %lld, continue: %lld\n", qlonglong(home.picks().movies.size()),
                qlonglong(home.ranking()->live.size()), qlonglong(home.ranking()->continueWatching.size()));
    return 0;
}
