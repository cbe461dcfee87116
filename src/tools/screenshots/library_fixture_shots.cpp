/*
 * Builds the library data that the screenshot pages show and serves its artwork and streams from a
 * loopback HTTP server. The constructor installs the sealing key, registers posters, the live clip
 * and channel logos as routes, then writes catalog entries whose URLs point at that server,
 * followed by the playback records. load() comes afterwards: it waits until the application's
 * controllers have taken the data in and adds favorites and a history entry through them. The
 * directory and the server belong to one Parts object, so the routes answer only while the fixture
 * exists.
 */
#include "library_fixture_shots.h"
#include "test_clip.h"

#include "app/app_context.h"
#include "features/player/data/playback_data_store.h"
#include "support/await_task.h"
#include "support/library_fixture.h"
#include "support/loopback_http_server.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include <cstdio>

namespace solvanta::screenshots {

namespace {

// A poster of 300 x 450 with a gradient and its number, distinct per number.
QByteArray posterPng(int number) {
    QImage image(300, 450, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 300, 450);
    // The hue advances by 47 degrees per number and wraps at 360: poster 1 runs from hue 47 to
    // 187, poster 8 from 16 (376 - 360) to 156. As 47 and 360 share no factor, start hues repeat
    // only after 360 posters.
    gradient.setColorAt(0, QColor::fromHsv((number * 47) % 360, 160, 210));
    gradient.setColorAt(1, QColor::fromHsv((number * 47 + 140) % 360, 200, 70));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 220));
    QFont font;
    font.setPixelSize(96);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    painter.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded picture is there as soon as save()
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A square channel logo: the channel's short name on a coloured rounded field.
QByteArray logoPng(int number, const QString& text) {
    QImage image(128, 128, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels; without this fill the corners outside the rounded
    // field would show arbitrary data.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv((number * 67) % 360, 170, 190));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(4, 4, 120, 120), 22, 22);
    painter.setPen(Qt::white);
    QFont font;
    // Longer names get a smaller font to fit the 120-pixel field: "KiKA" has four characters and
    // takes 34 pixels, "DZN" has three and takes 48.
    font.setPixelSize(text.size() > 3 ? 34 : 48);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Twenty seconds of a moving test picture with a tone as MPEG-TS, the live channels' stream.
QByteArray liveClip(const QString& folder) {
    const QString path = folder + QStringLiteral("/live.ts");
    // An empty result does not stop the constructor: the live routes are then registered with an
    // empty body.
    if (!makeTestClip(path, {"-f", "lavfi", "-i", "sine=frequency=440"}, {"-t", "20"})) {
        std::fprintf(stderr, "ffmpeg could not make the live clip\n");
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// More live channels in several groups, playing the clip, most with a logo.
QList<IptvEntry> liveChannels(test::LoopbackHttpServer& server) {
    // Each id must also be in the constructor's list of /live routes, because the stream URL built
    // below ends in it. An empty logo text means a channel without a logo.
    const struct {
        const char* id;
        const char* name;
        const char* group;
        const char* logo;
    } channels[] = {
        {"zdf", "ZDF HD", "DE Sender", "ZDF"},
        {"arte", "arte HD", "DE Sender", "arte"},
        {"phoenix", "phoenix", "Nachrichten", "ph"},
        {"ntv", "n-tv", "Nachrichten", "ntv"},
        {"welt", "WELT Nachrichtensender mit einem sehr langen Namen", "Nachrichten", ""},
        {"sport1", "Sport1", "Sport", "S1"},
        {"euro1", "Eurosport 1", "Sport", "E1"},
        {"kika", "KiKA", "Kinder", "KiKA"},
        {"mbc", "MBC 1", "AR Sender", "MBC"},
        {"arabiya", "Al Arabiya", "AR Sender", ""},
        {"dazn", "DAZN 1", "Sport", "DZN"},
        {"3sat", "3sat", "DE Sender", "3sat"},
    };
    QList<IptvEntry> out;
    int number = 0;
    for (const auto& c : channels) {
        // Counts channels without a logo too, so a logo's colour depends on the table position:
        // sport1 is sixth and gets hue 6 * 67 = 402, wrapped to 42.
        ++number;
        const QByteArray logoPath = "/logo/" + QByteArray(c.id) + ".png";
        if (*c.logo != '\0') {
            server.setRoute(logoPath,
                            test::HttpResponse::ok(logoPng(number, QString::fromUtf8(c.logo)), "image/png"));
        }
        IptvEntry::Fields f;
        f.id = QStringLiteral("p1:live/") + QString::fromLatin1(c.id);
        f.name = QString::fromUtf8(c.name);
        f.url = server.url(QStringLiteral("/live/") + QString::fromLatin1(c.id) + QStringLiteral(".ts"));
        f.group = QString::fromUtf8(c.group);
        f.type = IptvContentType::live;
        // Uses the same condition as the route above, so a channel without a logo gets an empty
        // address instead of one that no route answers.
        f.logoUrl = *c.logo != '\0' ? server.url(QString::fromLatin1(logoPath)) : QString();
        out << IptvEntry(std::move(f));
    }
    return out;
}

// What the home page's "continue watching" row and live highlights are made of: a film and an
// episode stopped halfway, and a channel watched often.
void writePlaybackRecords() {
    using std::chrono::minutes;
    // One time for all records, which makes the episode exactly one hour older than the film and
    // fixes their order by date.
    const DateTime now = DateTime::now();
    PlaybackProgress film;
    film.mediaId = QStringLiteral("p1:movie/drama1");
    film.title = QStringLiteral("Abendlicht");
    film.position = minutes(41);
    film.duration = minutes(112);
    film.updatedAt = now;
    PlaybackProgress episode;
    episode.mediaId = QStringLiteral("p1:series/dark-s1e2");
    episode.mediaType = PlaybackMediaType::Episode;
    episode.title = QStringLiteral("Dark");
    episode.position = minutes(12);
    episode.duration = minutes(52);
    episode.updatedAt = DateTime::fromQDateTime(now.toQDateTime().addSecs(-3600));
    episode.seasonNumber = 1;
    episode.episodeNumber = 2;
    ChannelUsage usage;
    usage.channelId = QStringLiteral("p1:live/2");
    usage.playCount = 6;
    usage.lastPlayedAt = now;
    usage.totalWatchTime = minutes(95);
    const PlaybackDataStore store;
    // The saves are awaited one after the other, so the records are written before the constructor
    // returns and load() can be called.
    test::awaitTask(store.saveProgress(film));
    test::awaitTask(store.saveProgress(episode));
    test::awaitTask(store.saveUsage(usage));
}

} // namespace

// Members are destroyed in reverse order, so the server goes before the directory is removed.
struct LibraryFixture::Parts {
    test::TempDataDir dir;
    test::LoopbackHttpServer server;
};

LibraryFixture::LibraryFixture()
    : m(std::make_unique<Parts>()) {
    // Comes before any data is written, and keeps the key file inside the temporary directory with
    // the data.
    test::installKeyFileSealingAt(m->dir.root() + QStringLiteral("/master.key"));
    for (int i = 1; i <= 60; ++i) {
        m->server.setRoute("/poster/" + QByteArray::number(i) + ".png",
                           test::HttpResponse::ok(posterPng(i), "image/png"));
    }
    // Encoded once, since making the clip means running ffmpeg; all twelve live routes below serve
    // the same bytes.
    const QByteArray clip = liveClip(m->dir.root());
    for (const char* id : {"zdf", "arte", "phoenix", "ntv", "welt", "sport1", "euro1", "kika", "mbc",
                           "arabiya", "dazn", "3sat"}) {
        m->server.setRoute("/live/" + QByteArray(id) + ".ts", test::HttpResponse::ok(clip, "video/mp2t"));
    }
    // liveChannels() also registers the logo routes while it builds its entries, so this call
    // completes the server's routes as well as the catalog.
    test::writeLibraryFixture(test::libraryFixtureEntries(m->server.baseUrl()) + liveChannels(m->server),
                              m->server.url(QStringLiteral("/list.m3u")));
    writePlaybackRecords();
}

// Defined here because the unique_ptr needs the complete Parts type to delete it, and the header
// only declares that type.
LibraryFixture::~LibraryFixture() = default;

bool LibraryFixture::load() {
    CatalogController* catalog = AppContext::instance().catalog();
    AppPreferencesController* preferences = AppContext::instance().preferences();
    // Waits up to ten seconds while events keep being processed, which lets the loading go on.
    // Both conditions matter: the favorites below are compared with the stored preferences, so
    // those must have been loaded.
    if (!QTest::qWaitFor([&] { return catalog->entryCount() > 0 && preferences->loaded(); }, 10000)) {
        return false;
    }
    for (const char* id :
         {"p1:live/1", "p1:movie/knight", "p1:movie/drama1", "p1:movie/action03", "p1:series/dark-s1e1"}) {
        // Toggling an id that is already a favorite would remove it; the check lets load() run
        // again without undoing its own work.
        if (!preferences->isFavorite(QString::fromLatin1(id))) {
            preferences->toggleFavorite(QString::fromLatin1(id));
        }
    }
    if (!preferences->historyIds().contains(QStringLiteral("p1:movie/drama2"))) {
        preferences->addHistory(QStringLiteral("p1:movie/drama2"));
    }
    return true;
}

} // namespace solvanta::screenshots
