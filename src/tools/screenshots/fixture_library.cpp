/*
 * Builds a throwaway data directory and a small artwork server for the screenshots. The
 * constructor only wires up the server; setUp() starts it, redirects APPDATA, installs data
 * protection and then writes playlist, catalog, progress and usage through the application's own
 * stores. Logo addresses carry the server's port, so the object has to live as long as posters are
 * loaded. The writes are coroutines, which runTask() drives to their end one at a time.
 */
#include "fixture_library.h"

#include "features/catalog/data/catalog_store.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/player/data/playback_data_store.h"
#include "features/playlists/data/playlist_store.h"
#include "platform/data_protection_handler.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTcpSocket>

#include <exception>

namespace solvanta::screenshots {

namespace {

// A poster for the path: a gradient in colours taken from the path's hash, with its name on it.
QByteArray posterFor(const QByteArray& path) {
    // The same path gives the same colours on each run. The halved components stay in range with
    // their additions: at most 127 + 60 = 187 for the first blue and 127 + 80 = 207 for the second
    // green.
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Md5);
    QImage image(240, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 240, 360);
    gradient.setColorAt(0, QColor(quint8(hash[0]) / 2, quint8(hash[1]) / 2, quint8(hash[2]) / 2 + 60));
    gradient.setColorAt(1, QColor(quint8(hash[3]), quint8(hash[4]) / 2 + 80, quint8(hash[5])));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 220));
    QFont font = painter.font();
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    // The file name up to its first dot: "/art/movie1.png" is drawn as "movie1".
    const QString name = QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1)).section(u'.', 0, 0);
    painter.drawText(image.rect().adjusted(16, 16, -16, -16), Qt::AlignTop | Qt::TextWordWrap, name);
    // Painting has to end before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Blocks until the task has ended, and turns an exception into false with a fixed text in `error`.
// On success `error` is left untouched.
template <typename T> bool runTask(QCoro::Task<T> task, QString* error) {
    bool done = false;
    std::exception_ptr failure;
    // Captures by reference, which holds because this function does not return before `done` is
    // set.
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    // A QCoro task starts running at the call, so the discarded return value does not stop it.
    wrapper();
    // Events must be processed here, since a suspended task may need the event loop to resume.
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (failure) {
        *error = QStringLiteral("writing the fixture data failed");
        return false;
    }
    return true;
}

// Fills the fields that all entries share; callers that need more take a copy of the fields,
// extend it and build a new entry. The stream address is on the loopback interface, so no outside
// host is contacted for it.
IptvEntry entry(const QString& id, const QString& name, IptvContentType type, const QString& group,
                const QString& logo) {
    IptvEntry::Fields f;
    f.id = id;
    f.name = name;
    f.url = QStringLiteral("http://127.0.0.1:9/stream/") + id;
    f.group = group;
    f.type = type;
    f.logoUrl = logo;
    return IptvEntry(std::move(f));
}

} // namespace

FixtureLibrary::FixtureLibrary()
    : m_oldAppData(qgetenv("APPDATA")) {
    QObject::connect(&m_artwork, &QTcpServer::newConnection, &m_artwork, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = m_artwork.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // peek() leaves the bytes in the socket: a request head that arrives in pieces is
                // seen from its start at the next readyRead.
                const QByteArray head = socket->peek(8192);
                if (!head.contains("\r\n\r\n")) {
                    return;
                }
                socket->readAll();
                // The second word of the request line: "GET /art/logo1.png HTTP/1.1" gives
                // "/art/logo1.png".
                const QByteArray path = head.split(' ').value(1);
                const QByteArray body = posterFor(path);
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
                // Closes only after the pending reply bytes have been written.
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

// Runs before the members are destroyed, so APPDATA no longer points at the temporary folder when
// that is removed.
FixtureLibrary::~FixtureLibrary() {
    qputenv("APPDATA", m_oldAppData);
}

bool FixtureLibrary::setUp(QString* error) {
    // With no port given, the system picks a free one; serverPort() below depends on this having
    // succeeded.
    if (!m_dir.isValid() || !m_artwork.listen(QHostAddress::LocalHost)) {
        *error = QStringLiteral("no temporary folder or loopback port");
        return false;
    }
    // Has to come before the stores are used, or they would work on the user's real data
    // directory.
    qputenv("APPDATA", m_dir.path().toLocal8Bit());
    platform::MasterKeyStore::Options options;
    options.useSecretService = false;
    options.keyFilePath = m_dir.filePath(QStringLiteral("master.key"));
    platform::installDataProtectionHandler(options);

    const QString art = QStringLiteral("http://127.0.0.1:%1/art/").arg(m_artwork.serverPort());
    Playlist::Fields p;
    p.id = QStringLiteral("fx");
    p.name = QStringLiteral("Wohnzimmer");
    p.type = PlaylistType::m3uUrl;
    p.source = QStringLiteral("http://127.0.0.1:9/list.m3u");
    // Counted from the current time, so the expiry is still ahead whenever the shots are made.
    p.expiresAt = DateTime::fromQDateTime(QDateTime::currentDateTime().addDays(40));
    const QList<Playlist> playlists{Playlist(std::move(p))};

    const QStringList movies{QStringLiteral("Nachtzug"),   QStringLiteral("Das Riff"),
                             QStringLiteral("Polarkreis"), QStringLiteral("Die Brücke"),
                             QStringLiteral("Sturmflut"),  QStringLiteral("Lichtjahre"),
                             QStringLiteral("Kaltfront"),  QStringLiteral("Der Pass")};
    QList<IptvEntry> entries;
    for (int i = 0; i < movies.size(); ++i) {
        // Ids count from 1, so index 0 is "fx-movie-1", the id movieId() returns. Index 2 has no
        // logo, which gives the shots one movie without artwork.
        IptvEntry::Fields f =
            entry(QStringLiteral("fx-movie-%1").arg(i + 1), movies[i], IptvContentType::movie,
                  i % 2 ? QStringLiteral("Thriller") : QStringLiteral("Drama"),
                  i == 2 ? QString() : art + QStringLiteral("movie%1.png").arg(i + 1))
                .fields();
        // Years run from 2019 to 2023 and start over at index 5.
        f.year = 2019 + i % 5;
        f.tmdbId = i == 0 ? QStringLiteral("603") : QString();
        entries << IptvEntry(std::move(f));
    }
    for (int season = 1; season <= 2; ++season) {
        for (int e = 1; e <= 4; ++e) {
            IptvEntry::Fields f =
                entry(QStringLiteral("fx-ep-%1-%2").arg(season).arg(e),
                      QStringLiteral("Grenzfälle S%1E%2").arg(season).arg(e), IptvContentType::series,
                      QStringLiteral("Krimi"), art + QStringLiteral("series.png"))
                    .fields();
            // Shared by all eight episodes and repeated in seriesKey() as "tmdb:777"; change both
            // together.
            f.tmdbId = QStringLiteral("777");
            f.seasonNumber = season;
            f.episodeNumber = e;
            entries << IptvEntry(std::move(f));
        }
    }
    const QStringList channels{QStringLiteral("Nachrichten 24"), QStringLiteral("Sport Live"),
                               QStringLiteral("Kultur HD"), QStringLiteral("Dokukanal")};
    for (int i = 0; i < channels.size(); ++i) {
        entries << entry(QStringLiteral("fx-live-%1").arg(i + 1), channels[i], IptvContentType::live,
                         QStringLiteral("Nachrichten"), art + QStringLiteral("logo%1.png").arg(i + 1));
    }

    // The media ids below must match entries built above: "fx-movie-2" is "Das Riff", at index 1.
    PlaybackProgress progress;
    progress.mediaId = QStringLiteral("fx-movie-2");
    progress.title = QStringLiteral("Das Riff");
    progress.position = std::chrono::minutes(41);
    progress.duration = std::chrono::minutes(112);
    progress.updatedAt = DateTime::now();
    // The copy keeps position, duration and time, so the episode also stands at 41 of 112 minutes.
    PlaybackProgress episode = progress;
    episode.mediaId = QStringLiteral("fx-ep-1-3");
    episode.mediaType = PlaybackMediaType::Episode;
    episode.title = QStringLiteral("Grenzfälle");
    episode.seasonNumber = 1;
    episode.episodeNumber = 3;
    ChannelUsage usage;
    usage.channelId = QStringLiteral("fx-live-2");
    usage.playCount = 4;
    usage.lastPlayedAt = DateTime::now();
    usage.totalWatchTime = std::chrono::minutes(95);

    const PlaybackDataStore store;
    // The catalog is stored under a key computed from the same playlists that are saved first. The
    // first failure ends the chain, and later saves do not start.
    return runTask(PlaylistStore::save(playlists), error) &&
           runTask(CatalogStore::save(entries, CatalogController::cacheKey(playlists)), error) &&
           runTask(store.saveProgress(progress), error) && runTask(store.saveProgress(episode), error) &&
           runTask(store.saveUsage(usage), error);
}

} // namespace solvanta::screenshots
