// Catalog import speed: parsing an M3U text and converting Xtream answers into catalog entries, on
// generated Xtream-like data. Prints the best and median of several runs and compares them with the
// targets; the exit status is 0 either way (the figures are the result).
#include "catalog_data_generator.h"
#include "features/catalog/data/m3u_playlist_parser.h"
#include "features/catalog/data/xtream_catalog_converter.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace solvanta;

namespace {

// Wall-clock time, and the CPU time of this thread (user and system), which stays meaningful when
// other processes compete for the cores.
struct Timing {
    double bestMs = 0;
    double medianMs = 0;
    double bestCpuMs = 0;
};

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Keeps a result alive past the timed region, so freeing it is not measured and not optimised away.
qsizetype g_sink = 0;

template <typename Run> Timing measure(int runs, Run&& run) {
    std::vector<double> ms;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const double cpuStart = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        const CatalogImportResult result = run();
        const auto end = std::chrono::steady_clock::now();
        cpu.push_back(threadCpuMs() - cpuStart);
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        g_sink += result.count; // the result is freed here, outside the measured time
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms.front(), ms[ms.size() / 2], cpu.front()};
}

const char* verdict(bool ok) {
    return ok ? "OK" : "MISSED";
}

void report(const char* what, qsizetype entries, qsizetype bytes, const Timing& t, double targetMs) {
    std::printf("%s (%lld entries, %.1f MB): best %.1f ms, median %.1f ms, best cpu %.1f ms", what,
                static_cast<long long>(entries), bytes / 1e6, t.bestMs, t.medianMs, t.bestCpuMs);
    if (targetMs > 0) {
        std::printf("  [target <= %.0f ms: wall %s, cpu %s]", targetMs, verdict(t.bestMs <= targetMs),
                    verdict(t.bestCpuMs <= targetMs));
    }
    std::printf("\n");
}

Timing benchParse(const QString& text, int runs) {
    return measure(runs, [&] { return parseM3uText(text, QStringLiteral("bench"), std::nullopt); });
}

constexpr int kRuns = 7;

void benchM3u() {
    // M3U: 100,000 and 200,000 entries.
    const QByteArray m3u100 = bench::generateXtreamM3u(100000, 1);
    const QByteArray m3u200 = bench::generateXtreamM3u(200000, 2);
    const QString text100 = QString::fromUtf8(m3u100);
    const QString text200 = QString::fromUtf8(m3u200);
    const qsizetype entries100 = parseM3uText(text100, QStringLiteral("bench")).count;
    const qsizetype entries200 = parseM3uText(text200, QStringLiteral("bench")).count;
    const Timing p100 = benchParse(text100, kRuns);
    const Timing p200 = benchParse(text200, kRuns);
    const double ratio = p200.bestMs / p100.bestMs;
    report("parseM3uText, 100,000 entries", entries100, m3u100.size(), p100, 80);
    report("parseM3uText, 200,000 entries", entries200, m3u200.size(), p200, 0);
    const double cpuRatio = p200.bestCpuMs / p100.bestCpuMs;
    std::printf("parseM3uText 200k / 100k: wall %.2f, cpu %.2f  [target <= 2.2: wall %s, cpu %s]\n", ratio,
                cpuRatio, verdict(ratio <= 2.2), verdict(cpuRatio <= 2.2));
}

// Xtream: 30,000 live channels and 100,000 movies, from the downloaded texts to the entries.
void benchXtream() {
    const bench::XtreamAnswers answers = bench::generateXtreamAnswers(30000, 100000);
    const QString liveText = QString::fromUtf8(answers.liveStreams);
    const QString vodText = QString::fromUtf8(answers.vodStreams);
    const QString liveCategories = QString::fromUtf8(answers.liveCategories);
    const QString vodCategories = QString::fromUtf8(answers.vodCategories);
    const QString emptyList = QStringLiteral("[]");
    const XtreamAccount account{QStringLiteral("bench"), QStringLiteral("http://line.example-iptv.com:8080"),
                                QStringLiteral("user8841"), QStringLiteral("Zx81pQ42")};
    qsizetype xtreamEntries = 0;
    const Timing fromText = measure(kRuns, [&] {
        CatalogImportResult r = buildXtreamCatalog(
            account, decodeXtreamList(liveText, XtreamListKind::live),
            decodeXtreamList(vodText, XtreamListKind::movie),
            decodeXtreamList(emptyList, XtreamListKind::series), decodeXtreamCategories(liveCategories),
            decodeXtreamCategories(vodCategories), decodeXtreamCategories(emptyList));
        xtreamEntries = r.count;
        return r;
    });
    const Timing fromBytes = measure(kRuns, [&] {
        CatalogImportResult r =
            buildXtreamCatalog(account, decodeXtreamList(answers.liveStreams, XtreamListKind::live),
                               decodeXtreamList(answers.vodStreams, XtreamListKind::movie),
                               decodeXtreamList(QByteArrayLiteral("[]"), XtreamListKind::series),
                               decodeXtreamCategories(answers.liveCategories),
                               decodeXtreamCategories(answers.vodCategories), {});
        return r;
    });
    report("Xtream answers to entries, from decoded texts", xtreamEntries,
           answers.liveStreams.size() + answers.vodStreams.size(), fromText, 150);
    report("Xtream answers to entries, from UTF-8 bytes", xtreamEntries,
           answers.liveStreams.size() + answers.vodStreams.size(), fromBytes, 0);
}

} // namespace

// Without an argument both parts run; "m3u" or "xtream" runs one.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (part.isEmpty() || part == u"m3u") {
        benchM3u();
    }
    if (part.isEmpty() || part == u"xtream") {
        benchXtream();
    }
    return g_sink > 0 ? 0 : 1;
}
