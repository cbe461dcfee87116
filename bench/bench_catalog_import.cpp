// Catalog import speed and memory: parsing an M3U text and converting Xtream answers into catalog
// entries, on generated Xtream-like data, and the peak memory of a command-line import. Prints the
// best and median of several runs and compares them with the targets; the exit status is 0 either
// way (the figures are the result).
#include "catalog_data_generator.h"
#include "features/catalog/data/m3u_playlist_parser.h"
#include "features/catalog/data/xtream_catalog_converter.h"
#include "support/m3u_text_oracle.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace solvanta;

namespace {

// Wall-clock time, and the CPU time of this thread (user and system), which stays meaningful when
// other processes compete for the cores.
struct Timing {
    double bestMs = 0;
    double medianMs = 0;
    double bestCpuMs = 0;
    long minPageFaults = 0; // first touches of fresh memory, part of the CPU time
};

long threadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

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
    std::vector<long> faults;
    for (int i = 0; i < runs; ++i) {
        const long faultsStart = threadPageFaults();
        const double cpuStart = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        const CatalogImportResult result = run();
        const auto end = std::chrono::steady_clock::now();
        cpu.push_back(threadCpuMs() - cpuStart);
        faults.push_back(threadPageFaults() - faultsStart);
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        g_sink += result.count; // the result is freed here, outside the measured time
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms.front(), ms[ms.size() / 2], cpu.front(), *std::min_element(faults.begin(), faults.end())};
}

const char* verdict(bool ok) {
    return ok ? "OK" : "MISSED";
}

void report(const char* what, qsizetype entries, qsizetype bytes, const Timing& t, double targetMs) {
    std::printf("%s (%lld entries, %.1f MB): best %.1f ms, median %.1f ms, best cpu %.1f ms, %ld page faults",
                what, static_cast<long long>(entries), bytes / 1e6, t.bestMs, t.medianMs, t.bestCpuMs,
                t.minPageFaults);
    if (targetMs > 0) {
        std::printf("  [target <= %.0f ms: wall %s, cpu %s]", targetMs, verdict(t.bestMs <= targetMs),
                    verdict(t.bestCpuMs <= targetMs));
    }
    std::printf("\n");
}

constexpr int kRuns = 7;

void benchM3u() {
    // M3U: 100,000 and 200,000 entries, parsed from the UTF-8 bytes as an import does.
    const QByteArray m3u100 = bench::generateXtreamM3u(100000, 1);
    const QByteArray m3u200 = bench::generateXtreamM3u(200000, 2);
    const auto parse = [](const QByteArray& bytes) {
        return parseM3uUtf8(bytes, QStringLiteral("bench"));
    };
    const Timing p100 = measure(kRuns, [&] { return parse(m3u100); });
    const Timing p200 = measure(kRuns, [&] { return parse(m3u200); });
    report("parseM3uUtf8, 100,000 entries", parse(m3u100).count, m3u100.size(), p100, 80);
    report("parseM3uUtf8, 200,000 entries", parse(m3u200).count, m3u200.size(), p200, 0);
    const double ratio = p200.bestMs / p100.bestMs;
    const double cpuRatio = p200.bestCpuMs / p100.bestCpuMs;
    std::printf("parseM3uUtf8 200k / 100k: wall %.2f, cpu %.2f  [target <= 2.2: wall %s, cpu %s]\n", ratio,
                cpuRatio, verdict(ratio <= 2.2), verdict(cpuRatio <= 2.2));
    // For comparison: the plain parser of the tests on the text decoded to UTF-16 first (the decoding
    // itself not timed).
    const QString text100 = QString::fromUtf8(m3u100);
    const Timing t100 = measure(kRuns, [&] { return test::parseM3uText(text100, QStringLiteral("bench")); });
    report("parseM3uText on a decoded text, 100,000 entries", parse(m3u100).count, m3u100.size(), t100, 0);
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
    const Timing fromBytes = measure(kRuns, [&] {
        CatalogImportResult r =
            buildXtreamCatalog(account, decodeXtreamList(answers.liveStreams, XtreamListKind::live),
                               decodeXtreamList(answers.vodStreams, XtreamListKind::movie),
                               decodeXtreamList(QByteArrayLiteral("[]"), XtreamListKind::series),
                               decodeXtreamCategories(answers.liveCategories),
                               decodeXtreamCategories(answers.vodCategories), {});
        xtreamEntries = r.count;
        return r;
    });
    const Timing fromText = measure(kRuns, [&] {
        CatalogImportResult r = buildXtreamCatalog(
            account, decodeXtreamList(liveText, XtreamListKind::live),
            decodeXtreamList(vodText, XtreamListKind::movie),
            decodeXtreamList(emptyList, XtreamListKind::series), decodeXtreamCategories(liveCategories),
            decodeXtreamCategories(vodCategories), decodeXtreamCategories(emptyList));
        return r;
    });
    // The import decodes the downloaded UTF-8 bytes directly; decoded texts are converted back first.
    report("Xtream answers to entries, from the downloaded UTF-8 bytes", xtreamEntries,
           answers.liveStreams.size() + answers.vodStreams.size(), fromBytes, 150);
    report("Xtream answers to entries, from decoded texts", xtreamEntries,
           answers.liveStreams.size() + answers.vodStreams.size(), fromText, 0);
}

// Peak resident memory of the command-line import of a 100,000-entry file, the whole process: read,
// parse, print, with the shared libraries it loads. Measured on the child itself (its maximum
// resident set size, as /usr/bin/time -v reports it), best of three.
void benchCliMemory() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("catalog-100k.m3u"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bench::generateXtreamM3u(100000, 1)) < 0) {
            std::printf("cannot write %s\n", qPrintable(file));
            return;
        }
    }
    // A forked child starts with the pages of this process and its peak counts them: give the
    // generated text back first, and run this part before the others fill the heap.
    malloc_trim(0);
    const QByteArray cli =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/solvanta-cli")).toLocal8Bit();
    const QByteArray source = file.toLocal8Bit();
    long bestKb = 0;
    for (int run = 0; run < 3; ++run) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            execl(cli.constData(), cli.constData(), "import", "--type", "m3uFile", "--source",
                  source.constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::printf("solvanta-cli import failed (build the solvanta-cli target)\n");
            return;
        }
        bestKb = run == 0 ? usage.ru_maxrss : std::min(bestKb, usage.ru_maxrss);
        g_sink += 1;
    }
    const double mb = bestKb / 1024.0;
    std::printf(
        "solvanta-cli import --type m3uFile, 100,000 entries: peak memory %.1f MB  [target <= 140 MB: %s]\n",
        mb, verdict(mb <= 140));
}

} // namespace

// Without an argument every part runs; "m3u", "xtream" or "cli" runs one.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (part.isEmpty() || part == u"cli") {
        benchCliMemory();
    }
    if (part.isEmpty() || part == u"m3u") {
        benchM3u();
    }
    if (part.isEmpty() || part == u"xtream") {
        benchXtream();
    }
    return g_sink > 0 ? 0 : 1;
}
