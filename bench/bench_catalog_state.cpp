// Series grouping and catalog start-up on generated catalogs. Prints its figures; no assertions.
//   build/release/bin/bench_catalog_state
#include "core/storage/atomic_file_writer.h"
#include "domain/models/playlist.h"
#include "features/catalog/data/catalog_store.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/playlists/data/playlist_store.h"
#include "features/series/data/series_grouping_service.h"
#include "platform/data_protection_handler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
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

double medianMs(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

template <typename T> T run(QCoro::Task<T> task) {
    std::optional<T> result;
    bool done = false;
    auto wrapper = [&](QCoro::Task<T> inner) -> QCoro::Task<void> {
        result = co_await std::move(inner);
        done = true;
    };
    auto running = wrapper(std::move(task));
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return std::move(*result);
}

void benchGrouping() {
    const QList<IptvEntry> input = episodes(50000);
    groupSeriesEntries(input); // warm the compiled expressions
    std::vector<double> samples;
    qsizetype seriesCount = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        seriesCount = groupSeriesEntries(input).size();
        samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("groupSeriesEntries, 50,000 episodes -> %lld series: median %.1f ms (target <= 150 ms)\n",
                static_cast<long long>(seriesCount), medianMs(samples));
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
    run([&]() -> QCoro::Task<bool> {
        co_await PlaylistStore::save({playlist});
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
        co_return true;
    }());

    const long before = residentKiB();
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
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticker.start(1);
    run([&]() -> QCoro::Task<bool> {
        co_await controller->load();
        co_return true;
    }());
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ticker.stop();
    const long after = residentKiB();
    std::printf("start-up with a sealed cache of %lld entries (%lld series): %.1f ms to entries and series "
                "(target <= 400 ms); longest UI-thread hold %.1f ms (target <= 16 ms)\n",
                static_cast<long long>(controller->state().entries.size()),
                static_cast<long long>(controller->groupedSeries().size()), elapsed,
                static_cast<double>(longestGap) / 1e6);
    std::printf("memory held by the catalog state with derived lists: about %.1f MB (target <= 120 MB)\n",
                static_cast<double>(after - before) / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchGrouping();
    benchStartUp();
    return 0;
}
