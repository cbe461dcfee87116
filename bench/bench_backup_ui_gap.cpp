// How long a portable backup export and restore take, and the longest stretch in which the UI
// thread's event loop did not run meanwhile (target: at most 16 ms, whatever the key derivation
// costs). A 1 ms precise timer stamps every turn of the loop.

#include "core/json/json_value.h"
#include "core/run_to_end.h"
#include "features/settings/data/portable_backup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>

using namespace solvanta;

namespace {

struct Measurement {
    double totalMs = 0;
    double longestGapMs = 0;
};

template <typename T> Measurement measure(QCoro::Task<T> task) {
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    qint64 longestGap = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    timer.start();

    runToEnd(std::move(task));
    longestGap = std::max(longestGap, clock.nsecsElapsed() - lastTick);
    return {double(clock.nsecsElapsed()) / 1e6, double(longestGap) / 1e6};
}

json::Value payload(int playlistCount) {
    json::Value::Array playlists;
    for (int i = 0; i < playlistCount; ++i) {
        playlists.push_back(json::Value(json::Value::Object{
            {QStringLiteral("id"), QStringLiteral("playlist-%1").arg(i)},
            {QStringLiteral("name"), QStringLiteral("Playlist %1").arg(i)},
            {QStringLiteral("type"), QStringLiteral("xtream")},
            {QStringLiteral("source"), QStringLiteral("http://example.test:8080")},
            {QStringLiteral("username"), QStringLiteral("user%1").arg(i)},
            {QStringLiteral("password"), QStringLiteral("secret%1").arg(i)},
        }));
    }
    return json::Value(
        json::Value::Object{{QStringLiteral("version"), 1},
                            {QStringLiteral("playlists"), json::Value(std::move(playlists))},
                            {QStringLiteral("preferences"), json::Value(json::Value::Object{})}});
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.svbackup"));
    const QString password = QStringLiteral("a long enough password");
    try {
        for (const int count : {1, 1000}) {
            const Measurement exported = measure(PortableBackup::exportTo(file, payload(count), password));
            QFile backup(file);
            backup.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(backup.readAll());
            const Measurement restored = measure(PortableBackup::decrypt(text, password));
            std::printf("%4d playlists: export %7.1f ms (longest UI-thread gap %5.1f ms), "
                        "restore %7.1f ms (longest UI-thread gap %5.1f ms)\n",
                        count, exported.totalMs, exported.longestGapMs, restored.totalMs,
                        restored.longestGapMs);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
