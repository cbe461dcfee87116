#pragma once

#include "core/network/http_get.h"
#include "domain/models/playlist.h"
#include "features/catalog/data/catalog_import_result.h"
#include "features/sources/xtream_http_client.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <functional>

namespace solvanta {

// The Xtream side of the catalog import. The three lists (live, movies, series) are downloaded one
// after another; when any of them fails (download error, time-out, invalid JSON) the account's M3U
// export is imported instead. The three category lists are then downloaded at the same time (a
// failed one gives no categories). Decoding and building the entries run on a background worker.
// `onProgress` gets 1000, 2000, ... and finally the number of entries.
QCoro::Task<CatalogImportResult> importXtreamPlaylist(Playlist playlist,
                                                      std::function<void(qsizetype)> onProgress,
                                                      XtreamHttpClient::Limits xtreamLimits,
                                                      HttpGetLimits m3uLimits);

// The export path alone: get.php (type m3u_plus, output ts, then m3u8) with every download profile,
// parsed without a source address, so an HLS text yields no entries.
QCoro::Task<CatalogImportResult> importXtreamM3uPlaylist(Playlist playlist,
                                                         std::function<void(qsizetype)> onProgress,
                                                         HttpGetLimits m3uLimits);

} // namespace solvanta
