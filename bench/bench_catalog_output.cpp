// Writing catalogs out: the JSON writer's speed on a catalog of 130,000 entries, encoding and saving
// that catalog as a sealed cache, and the whole command-line import of a 100,000-entry M3U file
// next to a Node.js process that reads and parses the same file with the npm package
// m3u-parser-generator. Prints the best and median of several runs next to each target; the exit
// status is 0 either way (the figures are the result). Encoding and saving are measured twice: in
// fresh memory, as the first save of a process sees it, and in memory the process used before.
//   build/release/bin/bench_catalog_output [writer|cache|cli]   (all without an argument)
//
// The Node.js comparison needs `node` on PATH and the package in build/release/node:
//   npm install --prefix build/release/node m3u-parser-generator
#include "catalog_data_generator.h"
#include "core/run_to_end.h"
#include "core/storage/atomic_file_writer.h"
#include "features/catalog/data/catalog_entries_codec.h"
#include "features/catalog/data/catalog_store.h"
#include "features/catalog/data/m3u_playlist_parser.h"
#include "platform/data_protection_handler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace solvanta;

namespace {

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

qsizetype g_sink = 0;

// 100,000 movies and 30,000 live channels and episodes, from a generated Xtream export: names in
// German and Arabic, logo addresses, ids and numbers as real catalogs have them.
QList<IptvEntry> catalogOf130k() {
    return parseM3uUtf8(bench::generateXtreamM3u(130000, 3), QStringLiteral("bench")).entries;
}

// Milliseconds to touch one megabyte of memory the process never used before. Large buffers are
// fresh memory every time; on a virtual machine that backs its memory lazily this alone can cost
// more than the writing itself, so the figures below come cold (fresh memory, as a first save
// sees it) and warm (memory the process has touched before).
double freshMemoryMsPerMB() {
    constexpr size_t size = 64u << 20;
    const auto start = std::chrono::steady_clock::now();
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        return 0;
    }
    for (size_t i = 0; i < size; i += 4096) {
        static_cast<volatile char*>(block)[i] = 1;
    }
    munmap(block, size);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 64;
}

// From here on large buffers come from the heap and stay with the process when freed.
void keepFreedMemory() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

void benchWriter(const QList<IptvEntry>& catalog, const char* memory) {
    std::vector<double> wall;
    std::vector<double> cpu;
    qsizetype bytes = 0;
    for (int i = 0; i < 9; ++i) {
        const double cpuStart = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        const QByteArray json = encodeCatalogEntries(catalog);
        wall.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
        bytes = json.size();
        g_sink += json.size();
    }
    const Figures w = figuresOf(wall);
    const Figures c = figuresOf(cpu);
    const double mbPerSecond = static_cast<double>(bytes) / 1e6 / (w.best / 1e3);
    const double cpuMbPerSecond = static_cast<double>(bytes) / 1e6 / (c.best / 1e3);
    std::printf(
        "encode the catalog cache (%s memory), %lld entries (%.1f MB of JSON): best %.1f ms, median "
        "%.1f ms, best cpu %.1f ms -> %.0f MB/s (cpu %.0f MB/s)  [target >= 400 MB/s and <= 150 ms on "
        "the worker: wall %s, cpu %s]\n",
        memory, static_cast<long long>(catalog.size()), static_cast<double>(bytes) / 1e6, w.best, w.median,
        c.best, mbPerSecond, cpuMbPerSecond, verdict(mbPerSecond >= 400 && w.best <= 150),
        verdict(cpuMbPerSecond >= 400 && c.best <= 150));
}

// CatalogStore::save as the catalog controller runs it after an import: encoding on a worker, then
// the keyed file and "catalog.json", each sealed and replaced atomically.
void benchCache(const QList<IptvEntry>& catalog, const char* memory) {
    std::vector<double> wall;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        runToEnd([&]() -> QCoro::Task<void> {
            co_await CatalogStore::save(catalog, QStringLiteral("bench"));
            co_await AtomicFileWriter::flush();
        }());
        wall.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    const Figures w = figuresOf(wall);
    // Sealing, Base64 and two file writes follow the encoding; the target above is the encoding's.
    std::printf("save the sealed catalog cache (%s memory), %lld entries, keyed file and catalog.json "
                "(encoding, sealing, writing): best %.1f ms, median %.1f ms\n",
                memory, static_cast<long long>(catalog.size()), w.best, w.median);
}

struct ProcessRun {
    bool ok = false;
    double wallMs = 0;
    double cpuMs = 0; // user and system time of the process
};

// Runs a program with its output sent to /dev/null and waits for it.
ProcessRun runProcess(const std::vector<QByteArray>& arguments) {
    std::vector<char*> argv;
    for (const QByteArray& a : arguments) {
        argv.push_back(const_cast<char*>(a.constData()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    const auto end = std::chrono::steady_clock::now();
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return {true, std::chrono::duration<double, std::milli>(end - start).count(),
            ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// Best wall and CPU time of several runs, or none when a run fails.
std::optional<std::pair<Figures, Figures>> timeProcess(const std::vector<QByteArray>& arguments, int runs) {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const ProcessRun run = runProcess(arguments);
        if (!run.ok) {
            return std::nullopt;
        }
        wall.push_back(run.wallMs);
        cpu.push_back(run.cpuMs);
    }
    return std::make_pair(figuresOf(wall), figuresOf(cpu));
}

void benchCli() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("catalog-100k.m3u"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bench::generateXtreamM3u(100000, 1)) < 0) {
            std::printf("cannot write %s\n", qPrintable(file));
            return;
        }
    }
    const QByteArray source = file.toLocal8Bit();
    const QByteArray cli =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/solvanta-cli")).toLocal8Bit();
    constexpr int runs = 5;
    const auto ours = timeProcess({cli, "import", "--type", "m3uFile", "--source", source}, runs);
    if (!ours) {
        std::printf("solvanta-cli import failed (build the solvanta-cli target)\n");
        return;
    }
    std::printf(
        "solvanta-cli import --type m3uFile, 100,000 entries, whole process: best %.0f ms, median %.0f "
        "ms, best cpu %.0f ms\n",
        ours->first.best, ours->first.median, ours->second.best);

    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString modules =
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../node/node_modules")).absolutePath();
    if (node.isEmpty()) {
        std::printf("node.js comparison skipped: no `node` on PATH\n");
        return;
    }
    if (!QFileInfo::exists(modules + QStringLiteral("/m3u-parser-generator/package.json"))) {
        std::printf("node.js comparison skipped: m3u-parser-generator is not installed in %s\n"
                    "  (npm install --prefix %s m3u-parser-generator)\n",
                    qPrintable(modules), qPrintable(QFileInfo(modules).path()));
        return;
    }
    const QByteArray script = QByteArrayLiteral(SOLVANTA_BENCH_DIR "/node_m3u_parse.cjs");
    const auto theirs = timeProcess({node.toLocal8Bit(), script, modules.toLocal8Bit(), source}, runs);
    if (!theirs) {
        std::printf("node.js comparison failed: the parsing script did not end well\n");
        return;
    }
    const double ratio = ours->first.best / theirs->first.best;
    const double cpuRatio = ours->second.best / theirs->second.best;
    std::printf(
        "node.js reading and parsing the same file with m3u-parser-generator: best %.0f ms, median %.0f "
        "ms, best cpu %.0f ms\n",
        theirs->first.best, theirs->first.median, theirs->second.best);
    std::printf(
        "solvanta-cli import / node.js parse: wall %.2f, cpu %.2f  [target <= 0.33: wall %s, cpu %s]\n",
        ratio, cpuRatio, verdict(ratio <= 1.0 / 3), verdict(cpuRatio <= 1.0 / 3));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    std::printf("this machine touches fresh memory at %.1f ms per MB\n", freshMemoryMsPerMB());
    if (only.isEmpty() || only == u"cli") {
        benchCli();
    }
    const bool writer = only.isEmpty() || only == u"writer";
    const bool cache = only.isEmpty() || only == u"cache";
    if (!writer && !cache) {
        return 0;
    }
    const QList<IptvEntry> catalog = catalogOf130k();
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());
    platform::MasterKeyStore::Options options;
    options.useSecretService = false;
    options.keyFilePath = dir.filePath(QStringLiteral("key"));
    platform::installDataProtectionHandler(options);
    for (const char* memory : {"fresh", "reused"}) {
        if (writer) {
            benchWriter(catalog, memory);
        }
        if (cache) {
            benchCache(catalog, memory);
        }
        keepFreedMemory();
    }
    return g_sink >= 0 ? 0 : 1;
}
