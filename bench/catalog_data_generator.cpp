/*
 * Makes up catalog data in memory from a seeded random generator, either as one M3U playlist or as
 * the four JSON lists of an Xtream account. Each generator function creates its own
 * QRandomGenerator and hands it by reference to the word and hex helpers, so no random state
 * survives a call. Entries draw from that one sequence in turn, so adding or removing a draw
 * shifts what later entries get. The text is joined as raw UTF-8 bytes with no escaping.
 */
#include "catalog_data_generator.h"

#include <QRandomGenerator>
#include <QStringList>
#include <array>

namespace solvanta::bench {

namespace {

// These three go into the M3U addresses only. The JSON answers spell out their icon host
// themselves, with escaped slashes, so a change here does not reach them.
constexpr const char* kServer = "http://line.example-iptv.com:8080";
constexpr const char* kUser = "user8841";
constexpr const char* kPassword = "Zx81pQ42";

// The words and group names below are pasted unescaped into quoted M3U attributes and JSON
// strings, so none may contain a double quote or a backslash.
const std::array<const char*, 12> kGermanWords = {"Das",   "Erste",  "Bücherdiebin", "Straße",
                                                  "Größe", "Tatort", "Münster",      "Nacht",
                                                  "über",  "Köln",   "Wölfe",        "Spätzle"};
const std::array<const char*, 10> kArabicWords = {"مسلسل", "الحب",    "في",    "زمن",   "الحرب",
                                                  "فيلم",  "القاهرة", "ليالي", "رمضان", "البيت"};
const std::array<const char*, 8> kLiveGroups = {"DE | Vollprogramm", "DE | Sport", "DE | Nachrichten",
                                                "AR | قنوات عامة",   "AR | رياضة", "UK | Entertainment",
                                                "TR | Ulusal",       "DE | Kinder"};
const std::array<const char*, 8> kMovieGroups = {"DE | Filme 2023",      "DE | Action",     "DE | Komödie",
                                                 "AR | أفلام عربية",     "AR | افلام اكشن", "EN | Movies 4K",
                                                 "DE | Dokumentationen", "DE | Kino"};
const std::array<const char*, 6> kSeriesGroups = {"DE | Serien", "AR | مسلسلات رمضان", "EN | TV Shows",
                                                  "TR | Dizi",   "DE | Krimi Serien",  "AR | دراما"};

// Takes one draw per word, with repeats possible, and joins the words with single spaces. A count
// of 0 gives an empty name and draws nothing.
QByteArray words(QRandomGenerator& rng, bool arabic, int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            out += ' ';
        }
        out += arabic ? kArabicWords[rng.bounded(int(kArabicWords.size()))]
                      : kGermanWords[rng.bounded(int(kGermanWords.size()))];
    }
    return out;
}

QByteArray hex(QRandomGenerator& rng, int digits) {
    static const char kHex[] = "0123456789abcdef";
    QByteArray out(digits, '0');
    for (char& c : out) {
        c = kHex[rng.bounded(16)];
    }
    return out;
}

QByteArray num(qint64 n) {
    return QByteArray::number(n);
}

} // namespace

QByteArray generateXtreamM3u(int entries, quint32 seed) {
    QRandomGenerator rng(seed);
    QByteArray out;
    // About 300 bytes per entry is only an estimate, and the array still grows if it falls short.
    // Widening to qsizetype before multiplying avoids int overflow, which would start at roughly
    // 7.2 million entries.
    out.reserve(qsizetype(entries) * 300 + 64);
    out += "#EXTM3U\n";
    for (int i = 0; i < entries; ++i) {
        // The draw is 0 to 99: 12 makes a live channel, 30 and 79 make movies, 80 makes an
        // episode.
        const int kind = rng.bounded(100); // 30 % live, 50 % movies, 20 % episodes
        const bool arabic = rng.bounded(3) == 0;
        const qint64 streamId = 100000 + i;
        QByteArray name;
        QByteArray attributes;
        QByteArray url;
        if (kind < 30) {
            name = (arabic ? "AR: " : "DE: ") + words(rng, arabic, 2) + (rng.bounded(2) ? " HD" : " FHD");
            // Three in four channels get an id such as "ch17.de", the rest an empty one. The group
            // is drawn apart from the language, so an "AR: " name can land in a German group.
            attributes = "tvg-id=\"" + (rng.bounded(4) ? "ch" + num(i) + ".de" : QByteArray()) +
                         "\" tvg-name=\"" + name + "\" tvg-logo=\"" + kServer + "/images/" + hex(rng, 24) +
                         ".png\" group-title=\"" + kLiveGroups[rng.bounded(int(kLiveGroups.size()))] + "\"";
            url = QByteArray(kServer) + "/live/" + kUser + "/" + kPassword + "/" + num(streamId) + ".ts";
        } else if (kind < 80) {
            // Gives 1970 to 2024, since bounded() excludes its upper limit.
            const int year = 1970 + rng.bounded(55);
            name = words(rng, arabic, 3) + " (" + num(year) + ")";
            attributes = "tvg-id=\"\" tvg-name=\"" + name + "\" tvg-logo=\"https://image.tmdb.org/t/p/w600/" +
                         hex(rng, 27) + ".jpg\" group-title=\"" +
                         kMovieGroups[rng.bounded(int(kMovieGroups.size()))] + "\" year=\"" + num(year) +
                         "\"";
            url = QByteArray(kServer) + "/movie/" + kUser + "/" + kPassword + "/" + num(streamId) +
                  (rng.bounded(3) ? ".mkv" : ".mp4");
        } else {
            const int season = 1 + rng.bounded(8);
            const int episode = 1 + rng.bounded(30);
            name = words(rng, arabic, 2) + " S" + num(season) + " E" + num(episode);
            // The series id (0 to 4999) is drawn independently of the name, so episodes sharing an
            // id usually have different titles.
            attributes = "tvg-id=\"\" tvg-name=\"" + name + "\" tvg-logo=\"https://image.tmdb.org/t/p/w600/" +
                         hex(rng, 27) + ".jpg\" group-title=\"" +
                         kSeriesGroups[rng.bounded(int(kSeriesGroups.size()))] + "\" series-id=\"" +
                         num(rng.bounded(5000)) + "\" season-number=\"" + num(season) +
                         "\" episode-number=\"" + num(episode) + "\"";
            url = QByteArray(kServer) + "/series/" + kUser + "/" + kPassword + "/" + num(streamId) + ".mp4";
        }
        out += "#EXTINF:-1 " + attributes + "," + name + "\n";
        // About one entry in ten carries this option line, which has to stand between its #EXTINF
        // line and its address.
        if (rng.bounded(10) == 0) {
            out += "#EXTVLCOPT:http-user-agent=Mozilla/5.0\n";
        }
        out += url + "\n";
    }
    return out;
}

XtreamAnswers generateXtreamAnswers(int liveChannels, int movies, quint32 seed) {
    QRandomGenerator rng(seed);
    XtreamAnswers a;
    // Numbers the groups upwards from firstId in array order. The QByteArray wrapper is needed
    // because two plain C strings cannot be added.
    const auto categories = [](const auto& names, int firstId) {
        QByteArray out = "[";
        for (int i = 0; i < int(names.size()); ++i) {
            out += (i ? ",{" : "{") + QByteArray("\"category_id\":\"") + num(firstId + i) +
                   "\",\"category_name\":\"" + names[i] + "\",\"parent_id\":0}";
        }
        return out + "]";
    };
    // Live ids run from 1 to 8 and movie ids from 100 to 107. The streams below draw their
    // category_id with a fixed bounded(8), so resizing a group array means changing that draw too.
    a.liveCategories = categories(kLiveGroups, 1);
    a.vodCategories = categories(kMovieGroups, 100);

    a.liveStreams.reserve(qsizetype(liveChannels) * 330);
    a.liveStreams += "[";
    for (int i = 0; i < liveChannels; ++i) {
        const bool arabic = rng.bounded(3) == 0;
        // Unlike in the M3U, three in four channels have no guide id here: any non-zero draw
        // writes null. The archive duration is either the number 0 or the string "3", so a reader
        // meets both JSON types.
        a.liveStreams +=
            (i ? ",{" : "{") + QByteArray("\"num\":") + num(i + 1) + ",\"name\":\"" +
            (arabic ? "AR: " : "DE: ") + words(rng, arabic, 2) +
            " HD\",\"stream_type\":\"live\",\"stream_id\":" + num(20000 + i) +
            ",\"stream_icon\":\"http:\\/\\/line.example-iptv.com:8080\\/images\\/" + hex(rng, 24) +
            ".png\",\"epg_channel_id\":" + (rng.bounded(4) ? "null" : "\"ch" + num(i) + ".de\"") +
            ",\"added\":\"1535126376\",\"category_id\":\"" + num(1 + rng.bounded(8)) +
            "\",\"custom_sid\":\"\",\"tv_archive\":0,\"direct_source\":\"\",\"tv_archive_duration\":" +
            (rng.bounded(2) ? "0" : "\"3\"") + "}";
    }
    a.liveStreams += "]";

    a.vodStreams.reserve(qsizetype(movies) * 420);
    a.vodStreams += "[";
    // Two of the five slots are "mkv" and one is "MKV", so about a fifth of the movies have an
    // upper-case extension.
    static const std::array<const char*, 5> kExtensions = {"mkv", "mp4", "avi", "MKV", "mkv"};
    for (int i = 0; i < movies; ++i) {
        const bool arabic = rng.bounded(3) == 0;
        const int year = 1970 + rng.bounded(55);
        // About half the stream ids are numbers and half are quoted strings, for instance 300000
        // or "300000". They start at 300000, clear of the live ids from 20000 as long as there are
        // at most 280,000 channels.
        a.vodStreams +=
            (i ? ",{" : "{") + QByteArray("\"num\":") + num(i + 1) + ",\"name\":\"" + words(rng, arabic, 3) +
            " (" + num(year) + ")\",\"stream_type\":\"movie\",\"stream_id\":" +
            (rng.bounded(2) ? num(300000 + i) : "\"" + num(300000 + i) + "\"") +
            ",\"stream_icon\":\"https:\\/\\/image.tmdb.org\\/t\\/p\\/w600_and_h900_bestv2\\/" + hex(rng, 27) +
            ".jpg\",\"rating\":\"6.3\",\"rating_5based\":" + (rng.bounded(2) ? "3.2" : "3") +
            ",\"added\":\"1535126376\",\"category_id\":\"" + num(100 + rng.bounded(8)) +
            "\",\"container_extension\":\"" + kExtensions[rng.bounded(int(kExtensions.size()))] +
            "\",\"custom_sid\":" + (rng.bounded(2) ? "null" : "\"\"") +
            ",\"direct_source\":\"\",\"tmdb\":\"" + num(rng.bounded(900000)) + "\",\"year\":\"" + num(year) +
            "\"}";
    }
    a.vodStreams += "]";
    return a;
}

} // namespace solvanta::bench
