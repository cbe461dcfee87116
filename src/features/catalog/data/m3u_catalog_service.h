#pragma once

#include "core/network/http_get.h"
#include "domain/models/playlist.h"
#include "features/catalog/data/catalog_import_result.h"
#include "features/sources/m3u_playlist_download.h"
#include "features/sources/m3u_playlist_file.h"
#include "features/sources/xtream_http_client.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace solvanta {

// Turns one playlist into a flat list of catalog entries: M3U addresses and files through the
// playlist downloader and parser, Xtream accounts (and M3U addresses that are really Xtream export
// addresses) through the player API. Holds no state besides its limits; every call is independent.
class M3uCatalogService {
public:
    // Receives the running number of entries made so far for this playlist.
    using ProgressCallback = std::function<void(qsizetype)>;

    // The limits in force; tests shorten them.
    struct Limits {
        HttpGetLimits m3uAttempt = kM3uAttemptLimits;
        XtreamHttpClient::Limits xtream;
        qint64 maxFileBytes = kM3uFileMaxBytes; // a local playlist file
    };

    M3uCatalogService() = default;
    explicit M3uCatalogService(Limits limits)
        : m_limits(limits) {}

    // Imports `playlist`. Parsing and decoding run on background workers with copies; the caller's
    // event loop keeps running. Failures (a missing, unreadable, too large or not regular file, a
    // malformed address or one that is not http or https, the final download failure) throw
    // AppError; a failed Xtream attempt for a recognised export address falls back
    // to the plain M3U download instead.
    QCoro::Task<CatalogImportResult> importPlaylist(Playlist playlist, ProgressCallback onProgress) const;

private:
    Limits m_limits;
};

} // namespace solvanta
