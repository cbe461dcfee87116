// The programme guide on a generated XMLTV guide of 3,000 channels and 7 days (about 300 MB, about
// 30 MB with gzip), written into a temporary folder. Prints the reading time of each form, the peak
// memory of the whole process, and the time of now/next for every channel after the clock moved on.
//   build/release/bin/bench_guide [--distinct-descriptions]
// With --distinct-descriptions every programme has a description of its own (the worst case for
// memory); by default a show's episodes share theirs, as reruns and syndicated channels do.
#include "domain/models/iptv_entry.h"
#include "features/guide/data/xmltv_reader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <ctime>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace solvanta;

namespace {

constexpr int kChannels = 3000;
constexpr int kDays = 7;

// Twenty words, picked by remainder in two ways: description() takes them by a pseudo-random
// number, and the category element takes them by show number.
const char* const kWords[] = {"Kommissar", "Berlin", "Familie",    "Geheimnis",     "Reise",
                              "Wahrheit",  "Nacht",  "Stadt",      "Zeugen",        "Spur",
                              "Leben",     "Liebe",  "Gefahr",     "Vergangenheit", "Freunde",
                              "Schatten",  "Sommer", "Entdeckung", "Wissen",        "Natur"};

// CPU time of the calling thread: on a shared, loaded machine the meaningful figure.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Reads the VmHWM line, the highest resident size the process has had so far, in KiB. The value
// never falls again, so the cost of a later step shows only where it exceeds every earlier peak.
// Returns -1 when the file cannot be opened or has no such line.
qint64 peakRssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The file is read in one go because entries under /proc report a size of 0, which makes a
    // loop on atEnd() stop before the first line.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // For a line like "VmHWM:   123456 kB", mid(6) cuts the six characters of the tag,
            // trimmed() removes the padding, and the first part of the split is "123456".
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Formats seconds since the epoch in the XMLTV form, always in UTC: 0 becomes "19700101000000
// +0000".
QByteArray xmltvTime(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(u"yyyyMMddHHmmss").toLatin1() + " +0000";
}

// Builds 34 words from a linear congruential generator, so the same seed gives the same text each
// time. That is what lets the caller decide by the seed alone whether programmes share a
// description. Full stops follow words 9, 18 and 27; the trailing space is trimmed.
QByteArray description(quint32 seed) {
    QByteArray text;
    for (int w = 0; w < 34; ++w) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short cycles, so the word is chosen from
        // the bits above the sixteenth.
        text += kWords[(seed >> 16) % std::size(kWords)];
        text += w % 9 == 8 ? ". " : " ";
    }
    return text.trimmed();
}

// Writes the guide plain and gzip-compressed at once, piece by piece.
void generate(const QString& plainPath, const QString& gzipPath, const QDateTime& from, bool distinct) {
    QFile plain(plainPath);
    if (!plain.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(plainPath));
    }
    gzFile packed = gzopen(gzipPath.toLocal8Bit().constData(), "wb6");
    QByteArray piece;
    // Both files receive the same bytes from one buffer. Unless forced, nothing is written until
    // the buffer exceeds 1 MiB, which keeps the generator's own memory small; that matters because
    // the peak printed later includes this phase.
    auto flush = [&](bool force) {
        if (force || piece.size() > (1 << 20)) {
            plain.write(piece);
            gzwrite(packed, piece.constData(), unsigned(piece.size()));
            piece.clear();
        }
    };
    piece += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
             "<tv generator-info-name=\"bench\">\n";
    for (int c = 1; c <= kChannels; ++c) {
        piece += "  <channel id=\"ch" + QByteArray::number(c) +
                 ".example\">\n    <display-name lang=\"de\">Sender " + QByteArray::number(c) +
                 "</display-name>\n    <icon src=\"http://example.invalid/logo/" + QByteArray::number(c) +
                 ".png\"/>\n  </channel>\n";
    }
    const qint64 first = from.toSecsSinceEpoch();
    const qint64 last = first + qint64(kDays) * 86400;
    quint64 programmes = 0;
    for (int c = 1; c <= kChannels; ++c) {
        // Every channel covers the same seven days without gaps, each programme starting where the
        // previous one stops.
        qint64 start = first;
        int n = 0;
        while (start < last) {
            // Channel 1 begins with show 7, then 10, then 13. The episode number rises after every
            // five programmes and wraps at 40, so a show and episode pair can recur on many
            // channels.
            const int show = (c * 7 + n * 3) % 2000;
            const int episode = (n / 5) % 40;
            // Lengths cycle through 30, 40, 50 and 60 minutes, offset by channel so that
            // programmes do not all change at once. Four programmes take 180 minutes, so seven
            // days hold exactly 224 per channel, 672,000 in all.
            const qint64 stop = start + 60 * (30 + (c + n) % 4 * 10);
            // By default the description's seed is show * 40 + episode, which is below 80,000 and
            // different for every pair; with distinct set it is the running programme count. The
            // xmltv_ns numbers count from zero, hence the plain episode there and episode + 1 in
            // the sub-title.
            piece += "  <programme start=\"" + xmltvTime(start) + "\" stop=\"" + xmltvTime(stop) +
                     "\" channel=\"ch" + QByteArray::number(c) +
                     ".example\">\n    <title lang=\"de\">Sendung " + QByteArray::number(show) +
                     "</title>\n    <sub-title lang=\"de\">Folge " + QByteArray::number(episode + 1) +
                     "</sub-title>\n    <desc lang=\"de\">" +
                     description(distinct ? quint32(programmes) : quint32(show * 40 + episode)) +
                     "</desc>\n    <category lang=\"de\">" + kWords[show % std::size(kWords)] +
                     "</category>\n    <episode-num system=\"xmltv_ns\">" + QByteArray::number(show % 9) +
                     "." + QByteArray::number(episode) + ".</episode-num>\n  </programme>\n";
            start = stop;
            ++n;
            ++programmes;
            flush(false);
        }
    }
    piece += "</tv>\n";
    flush(true);
    // Writes out what zlib still holds and the gzip trailer. The plain file is closed when its
    // QFile leaves scope, so both are complete before main asks for their sizes.
    gzclose(packed);
    std::printf("generated %llu programmes\n", static_cast<unsigned long long>(programmes));
}

std::shared_ptr<const guide::GuideIndex> readFile(const QString& path, const QList<IptvEntry>& entries,
                                                  const QDateTime& now, double& seconds, double& cpuSeconds) {
    // The clocks start before the reader is built and stop after finish(), so setup, file access,
    // parsing and the building of the index all count. The CPU figure covers the calling thread
    // alone.
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuSeconds();
    guide::XmltvReader reader(entries, now);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    // The buffer starts uninitialized and a read may fill only part of it, so just the n bytes
    // received are passed on.
    for (qint64 n = 0; (n = file.read(block.data(), block.size())) > 0;) {
        reader.feed(QByteArrayView(block.constData(), n));
    }
    auto index = reader.finish();
    seconds = double(timer.nsecsElapsed()) / 1e9;
    cpuSeconds = threadCpuSeconds() - cpuStart;
    return index;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const bool distinct = app.arguments().contains(QStringLiteral("--distinct-descriptions"));
    QTemporaryDir dir;
    const QString plainPath = dir.filePath(QStringLiteral("guide.xml"));
    const QString gzipPath = dir.filePath(QStringLiteral("guide.xml.gz"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Starting six hours back puts `now` inside the guide. The last clock step below is 24,680
    // seconds later, still well within the seven days.
    generate(plainPath, gzipPath, now.addSecs(-6 * 3600), distinct);
    std::printf("sizes: %.1f MB plain, %.1f MB gzip\n", double(QFile(plainPath).size()) / 1e6,
                double(QFile(gzipPath).size()) / 1e6);

    QList<IptvEntry> entries;
    for (int c = 1; c <= kChannels; ++c) {
        IptvEntry::Fields fields;
        fields.id = QStringLiteral("bench-%1").arg(c);
        // Half match by tvg-id, half by name.
        fields.name = QStringLiteral("Sender %1").arg(c);
        // Odd channels carry the guide's channel id. Even ones have an empty tvg-id and can be
        // matched only by their name, which equals the display-name in the guide.
        fields.tvgId = c % 2 ? QStringLiteral("ch%1.example").arg(c) : QString();
        fields.url = QStringLiteral("http://example.invalid/%1.ts").arg(c);
        entries.append(IptvEntry(std::move(fields)));
    }
    // Taken after generation and after the entries are built, so it shows how much of the final
    // peak was already reached without any reading.
    const qint64 baseline = peakRssKiB();

    double gzipSeconds = 0;
    double plainSeconds = 0;
    double gzipCpu = 0;
    double plainCpu = 0;
    // The first index is released at once; otherwise two full indexes would be alive during the
    // second read and the peak would describe both.
    readFile(gzipPath, entries, now, gzipSeconds, gzipCpu).reset();
    const auto index = readFile(plainPath, entries, now, plainSeconds, plainCpu);
    std::printf(
        "read gzip: %.2f s (CPU %.2f s), plain: %.2f s (CPU %.2f s) (target <= 3 s); %lld programmes, "
        "%d of %d channels matched\n",
        gzipSeconds, gzipCpu, plainSeconds, plainCpu, static_cast<long long>(index->programmeCount()),
        index->matchedCount(), index->channelCount());
    std::printf("peak memory of the process: %.1f MB (target < 250 MB; %.1f MB before reading)\n",
                double(peakRssKiB()) / 1024.0, double(baseline) / 1024.0);

    double worstMs = 0;
    double worstCpuMs = 0;
    int shown = 0;
    for (int step = 1; step <= 20; ++step) {
        // Steps of 20 min 34 s are shorter than the shortest programme, so between two steps some
        // channels move on and others do not.
        const QDateTime at = now.addSecs(step * 1234);
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuSeconds();
        for (const IptvEntry& entry : entries) {
            const guide::GuideIndex::NowNext nowNext = index->nowNext(entry.id(), at);
            // Adds up over all twenty steps, so the printed figure can reach 60,000, not 3,000.
            shown += nowNext.now ? 1 : 0;
        }
        worstCpuMs = std::max(worstCpuMs, (threadCpuSeconds() - cpuStart) * 1e3);
        worstMs = std::max(worstMs, double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "now/next of %d channels: worst %.2f ms (CPU %.2f ms) of 20 clock steps (target <= 5 ms); %d now "
        "shown\n",
        kChannels, worstMs, worstCpuMs, shown);
    return 0;
}
