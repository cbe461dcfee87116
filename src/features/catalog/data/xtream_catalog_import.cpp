/*
 * Fetches an Xtream account's catalog over the network and hands the decoding and building to a
 * worker. The three stream lists are the condition for the direct route: they are collected as one
 * unit, and a failure in any of them sends the import down the M3U export route. Category answers
 * are optional and can only come back smaller, never as an error. Coroutines take their arguments
 * by value, because a reference could dangle once the caller has moved on during a wait, and each
 * worker closure owns the data it reads. Progress is reported after the worker has finished, from
 * the coroutine itself.
 */
#include "features/catalog/data/xtream_catalog_import.h"

#include "core/app_error.h"
#include "core/worker.h"
#include "features/catalog/data/m3u_playlist_parser.h"
#include "features/catalog/data/xtream_catalog_converter.h"
#include "features/sources/m3u_playlist_download.h"
#include "features/sources/xtream_url_builder.h"

#include <optional>

namespace solvanta {

namespace {

using ProgressCallback = std::function<void(qsizetype)>;

QUrl apiUri(const Playlist& playlist, const QString& action) {
    return xtreamPlayerApiUri(playlist.source(), playlist.username(), playlist.password(), action);
}

// `_xtreamList`: the answer of one list action, decoded on a worker (invalid JSON throws).
QCoro::Task<XtreamList> downloadList(Playlist playlist, QString action, XtreamListKind kind,
                                     XtreamHttpClient::Limits limits) {
    QByteArray json = co_await XtreamHttpClient(limits).downloadBytes(apiUri(playlist, action));
    // The bytes move into the closure, so the worker owns them and a large answer is not copied.
    // The closure must not refer to this frame's locals.
    auto decode = [json = std::move(json), kind] {
        return decodeXtreamList(json, kind);
    };
    co_return co_await runOnWorker(std::move(decode));
}

// `_safeXtreamCategories`: the category map of one action, or an empty map on any failure.
QCoro::Task<XtreamCategoryMap> safeCategories(Playlist playlist, QString action,
                                              XtreamHttpClient::Limits limits) {
    // Both waits sit inside the try, so a failed download and invalid JSON thrown on the worker
    // end alike in the empty map. Callers can therefore await this task without a handler of their
    // own.
    try {
        QByteArray json = co_await XtreamHttpClient(limits).downloadBytes(apiUri(playlist, action));
        auto decode = [json = std::move(json)] {
            return decodeXtreamCategories(json);
        };
        co_return co_await runOnWorker(std::move(decode));
    } catch (...) {
        // A missing category list only costs the entries their group names.
    }
    co_return XtreamCategoryMap();
}

// Replays the progress steps once the count is known, since the build is run without a callback. A
// count of 2500 gives 1000, 2000, 2500; an exact 2000 gives 1000, 2000, 2000; and 0 gives a single
// 0.
void reportProgress(const ProgressCallback& onProgress, qsizetype count) {
    if (!onProgress) {
        return;
    }
    for (qsizetype done = 1000; done <= count; done += 1000) {
        onProgress(done);
    }
    onProgress(count);
}

} // namespace

QCoro::Task<CatalogImportResult> importXtreamPlaylist(Playlist playlist, ProgressCallback onProgress,
                                                      XtreamHttpClient::Limits xtreamLimits,
                                                      HttpGetLimits m3uLimits) {
    struct Lists {
        XtreamList live;
        XtreamList movies;
        XtreamList series;
    };
    // Filled only after all three downloads succeed, so an empty optional means that the direct
    // route failed. The flag is also needed because C++ forbids co_await inside a catch handler:
    // the fallback has to start after it.
    std::optional<Lists> lists;
    try {
        Lists fetched;
        fetched.live = co_await downloadList(playlist, QStringLiteral("get_live_streams"),
                                             XtreamListKind::live, xtreamLimits);
        fetched.movies = co_await downloadList(playlist, QStringLiteral("get_vod_streams"),
                                               XtreamListKind::movie, xtreamLimits);
        fetched.series = co_await downloadList(playlist, QStringLiteral("get_series"), XtreamListKind::series,
                                               xtreamLimits);
        lists = std::move(fetched);
    } catch (...) {
        // Any list that cannot be had switches the whole import to the account's M3U export.
    }
    if (!lists) {
        // Moving the playlist and the callback away is fine here because this branch returns.
        // Exceptions from the export route are not caught and reach the caller.
        co_return co_await importXtreamM3uPlaylist(std::move(playlist), std::move(onProgress), m3uLimits);
    }

    // Started together (a task runs until its first wait), then awaited.
    auto liveTask = safeCategories(playlist, QStringLiteral("get_live_categories"), xtreamLimits);
    auto movieTask = safeCategories(playlist, QStringLiteral("get_vod_categories"), xtreamLimits);
    auto seriesTask = safeCategories(playlist, QStringLiteral("get_series_categories"), xtreamLimits);
    // The order of these awaits does not affect the result: all three requests are already under
    // way, and none of them can throw for a failed download.
    XtreamCategoryMap liveCategories = co_await std::move(liveTask);
    XtreamCategoryMap movieCategories = co_await std::move(movieTask);
    XtreamCategoryMap seriesCategories = co_await std::move(seriesTask);

    const XtreamAccount account{playlist.id(), playlist.source(), playlist.username(), playlist.password()};
    // The lists are moved because nothing below needs them. The maps are copied, which for Qt's
    // implicitly shared containers only raises a reference count.
    auto build = [account, lists = std::move(*lists), liveCategories, movieCategories, seriesCategories] {
        return buildXtreamCatalog(account, lists.live, lists.movies, lists.series, liveCategories,
                                  movieCategories, seriesCategories);
    };
    CatalogImportResult result = co_await runOnWorker(std::move(build));
    reportProgress(onProgress, result.count);
    co_return result;
}

QCoro::Task<CatalogImportResult> importXtreamM3uPlaylist(Playlist playlist, ProgressCallback onProgress,
                                                         HttpGetLimits m3uLimits) {
    const QUrl exportUri = xtreamM3uUri(playlist);
    QByteArray body = co_await openM3uUrl(exportUri, m3uLimits);
    // Only the playlist's id goes along, taken by value, so the parser never touches the playlist
    // object on the worker.
    auto parse = [body = std::move(body), id = playlist.id()] {
        return parseM3uUtf8(body, id);
    };
    CatalogImportResult result = co_await runOnWorker(std::move(parse));
    // Unlike the direct route there are no steps of 1000: the callback gets the final count once.
    if (onProgress) {
        onProgress(result.count);
    }
    co_return result;
}

} // namespace solvanta
