#include "features/catalog/data/m3u_catalog_service.h"

#include "core/app_error.h"
#include "core/utf8.h"
#include "core/worker.h"
#include "features/catalog/data/m3u_playlist_parser.h"
#include "features/catalog/data/xtream_catalog_import.h"
#include "features/playlists/data/xtream_url_builder.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace solvanta {

namespace {

QByteArray readPlaylistFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError::fileSystem(
            QStringLiteral("Datei konnte nicht gelesen werden: %1").arg(file.errorString()), path);
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw AppError::fileSystem(
            QStringLiteral("Datei konnte nicht gelesen werden: %1").arg(file.errorString()), path);
    }
    return bytes;
}

// The playlist as the account behind a recognised Xtream export address.
Playlist xtreamPlaylistFor(const Playlist& playlist, const XtreamCredentials& credentials) {
    Playlist::Fields fields = playlist.fields();
    fields.type = PlaylistType::xtream;
    fields.source = credentials.baseUrl;
    fields.epgUrl = QString();
    fields.username = credentials.username;
    fields.password = credentials.password;
    return Playlist(std::move(fields));
}

QCoro::Task<CatalogImportResult> importM3u(Playlist playlist, M3uCatalogService::ProgressCallback onProgress,
                                           HttpGetLimits limits) {
    QByteArray body;
    QString sourceUrl;
    if (playlist.type() == PlaylistType::m3uFile) {
        const QString path = playlist.source();
        auto read = [path] {
            return readPlaylistFile(path);
        };
        body = co_await runOnWorker(std::move(read));
        sourceUrl = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    } else {
        const QUrl uri = parseUriStrict(playlist.source());
        body = co_await openM3uUrl(uri, limits);
        sourceUrl = playlist.source();
    }
    // Decoding and parsing on a worker; the raw bytes are released as soon as they are decoded.
    auto parse = [body = std::move(body), id = playlist.id(), sourceUrl, name = playlist.name()]() mutable {
        const QString text = utf8::decodeLenient(body);
        body = QByteArray();
        return parseM3uText(text, id, sourceUrl, name);
    };
    CatalogImportResult result = co_await runOnWorker(std::move(parse));
    if (onProgress) {
        onProgress(result.count);
    }
    co_return result;
}

QCoro::Task<CatalogImportResult> importWith(Playlist playlist, M3uCatalogService::ProgressCallback onProgress,
                                            M3uCatalogService::Limits limits) {
    if (playlist.type() == PlaylistType::xtream) {
        co_return co_await importXtreamPlaylist(playlist, onProgress, limits.xtream, limits.m3uAttempt);
    }
    if (playlist.type() == PlaylistType::m3uUrl) {
        if (const auto credentials = xtreamCredentialsFromUrl(playlist.source())) {
            std::optional<CatalogImportResult> viaXtream;
            try {
                viaXtream = co_await importXtreamPlaylist(xtreamPlaylistFor(playlist, *credentials),
                                                          onProgress, limits.xtream, limits.m3uAttempt);
            } catch (...) {
                // Not a working Xtream account after all: the address is downloaded as a playlist.
            }
            if (viaXtream) {
                co_return std::move(*viaXtream);
            }
        }
    }
    co_return co_await importM3u(std::move(playlist), std::move(onProgress), limits.m3uAttempt);
}

} // namespace

QCoro::Task<CatalogImportResult> M3uCatalogService::importPlaylist(Playlist playlist,
                                                                   ProgressCallback onProgress) const {
    return importWith(std::move(playlist), std::move(onProgress), m_limits);
}

} // namespace solvanta
