// How long a portable backup export and restore take, and the longest stretch in which the UI
// thread's event loop did not run meanwhile (target: at most 16 ms, whatever the key derivation
// costs). A 1 ms precise timer stamps every turn of the loop.

#include "core/json/json_value.h"
#include "features/settings/data/portable_backup.h"
#include "ui_thread_gap.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace solvanta;

namespace {

using bench::measureUiThreadGap;
using Measurement = bench::UiThreadGap;

// Every text value except type and source carries the index, so the entries differ and the payload
// grows with the count: playlistCount 2 gives playlist-0 with user0 and secret0, then playlist-1
// with user1 and secret1.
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
        // Both passes use the same password and file, so the two printed rows differ in payload
        // size: one playlist, then a thousand.
        for (const int count : {1, 1000}) {
            // The payload is an argument, built before measureUiThreadGap is entered, so its
            // construction is not in the export figures.
            const Measurement exported =
                measureUiThreadGap(PortableBackup::exportTo(file, payload(count), password));
            // Reads back what this pass just exported, between the two measurements, so the
            // restore figures cover decrypting but not reading the file. The handle closes at the
            // end of the pass, before the next export to the same path.
            QFile backup(file);
            backup.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(backup.readAll());
            const Measurement restored = measureUiThreadGap(PortableBackup::decrypt(text, password));
            std::printf("%4d playlists: export %7.1f ms (longest UI-thread gap %5.1f ms), "
                        "restore %7.1f ms (longest UI-thread gap %5.1f ms)\n",
                        count, exported.totalMs, exported.longestGapMs, restored.totalMs,
                        restored.longestGapMs);
        }
    } catch (const std::exception& e) {
        // An exception in either pass ends the run; a row already printed for one playlist stays.
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    // The gaps are only printed, not compared with the target, so a long one still exits with 0.
    return 0;
}
