#include "features/catalog/data/m3u_catalog_service.h"

#include "core/app_error.h"
#include "core/text/credential_masking.h"
#include "core/worker.h"
#include "features/catalog/data/m3u_playlist_parser.h"
#include "features/catalog/data/xtream_catalog_import.h"
#include "features/sources/m3u_playlist_file.h"
#include "features/sources/playlist_address_scheme.h"
#include "features/sources/xtream_url_builder.h"

#include <QFileInfo>

#include <optional>

namespace solvanta {

namespace {

// Reads the playlist file in blocks straight into the parser: a file of 100,000 entries is never
// held whole next to the catalog made from it. A block of 256 KiB is read in well under a
// millisecond; larger ones only add to the peak memory of the import.
CatalogImportResult parsePlaylistFile(const QString& path, qint64 maxBytes, const QString& playlistId,
                                      const QString& sourceUrl, const QString& fallbackName) {
    M3uPlaylistFile file(path, maxBytes);
    M3uUtf8Parser parser(playlistId, sourceUrl, fallbackName, file.size());
    for (;;) {
        const QByteArrayView block = file.readBlock();
        if (block.isEmpty()) {
            break;
        }
        parser.feed(block);
    }
    return parser.finish();
}

void refuseNonWebAddress(const QUrl& uri, const QString& source) {
    if (!isPlaylistAddressScheme(uri)) {
        throw AppError(AppError::Kind::Other, kPlaylistAddressSchemeMessage.toString(),
                       text::maskedCredentials(source));
    }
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
                                           M3uCatalogService::Limits limits) {
    CatalogImportResult result;
    if (playlist.type() == PlaylistType::m3uFile) {
        const QString path = playlist.source();
        const QString sourceUrl =
            QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
        auto readAndParse = [path, maxBytes = limits.maxFileBytes, id = playlist.id(), sourceUrl,
                             name = playlist.name()] {
            return parsePlaylistFile(path, maxBytes, id, sourceUrl, name);
        };
        result = co_await runOnWorker(std::move(readAndParse));
    } else {
        const QUrl uri = parseUriStrict(playlist.source());
        // A playlist address is downloaded, never read from the disk or a network share: a local
        // file is a playlist of its own kind, with its own checks.
        refuseNonWebAddress(uri, playlist.source());
        QByteArray body = co_await openM3uUrl(uri, limits.m3uAttempt);
        // Parsed on a worker from the bytes themselves: only the texts the entries keep are decoded.
        auto parse = [body = std::move(body), id = playlist.id(), sourceUrl = playlist.source(),
                      name = playlist.name()] {
            return parseM3uUtf8(body, id, sourceUrl, name);
        };
        result = co_await runOnWorker(std::move(parse));
    }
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
        // Refused before anything is tried, the account behind an export address included.
        if (const auto uri = parseUriLenient(playlist.source().trimmed())) {
            refuseNonWebAddress(*uri, playlist.source());
        }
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
    co_return co_await importM3u(std::move(playlist), std::move(onProgress), limits);
}

} // namespace

QCoro::Task<CatalogImportResult> M3uCatalogService::importPlaylist(Playlist playlist,
                                                                   ProgressCallback onProgress) const {
    return importWith(std::move(playlist), std::move(onProgress), m_limits);
}

} // namespace solvanta
