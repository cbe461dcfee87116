#include "features/catalog/data/xtream_catalog_import.h"

#include "core/app_error.h"
#include "core/utf8.h"
#include "core/worker.h"
#include "features/catalog/data/m3u_playlist_download.h"
#include "features/catalog/data/m3u_playlist_parser.h"
#include "features/catalog/data/xtream_catalog_parser.h"
#include "features/playlists/data/xtream_url_builder.h"

#include <simdjson.h>

#include <optional>

namespace solvanta {

namespace {

using ProgressCallback = std::function<void(qsizetype)>;

QUrl apiUri(const Playlist& playlist, const QString& action) {
    return xtreamPlayerApiUri(playlist.source(), playlist.username(), playlist.password(), action);
}

// `_xtreamList`: the answer of one list action as checked JSON array text.
QCoro::Task<QByteArray> downloadList(Playlist playlist, QString action, XtreamHttpClient::Limits limits) {
    const QString text = co_await XtreamHttpClient(limits).downloadText(apiUri(playlist, action));
    auto check = [text] {
        return xtreamListText(text.toUtf8());
    };
    co_return co_await runOnWorker(std::move(check));
}

// `_safeXtreamCategories`: the category map of one action, or an empty map on any failure.
QCoro::Task<XtreamCategoryMap> safeCategories(Playlist playlist, QString action,
                                              XtreamHttpClient::Limits limits) {
    try {
        const QString text = co_await XtreamHttpClient(limits).downloadText(apiUri(playlist, action));
        auto decode = [text] {
            return xtreamCategoriesFromJson(text.toUtf8());
        };
        co_return co_await runOnWorker(std::move(decode));
    } catch (...) {
        // A missing category list only costs the entries their group names.
    }
    co_return XtreamCategoryMap();
}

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

QByteArray xtreamListText(const QByteArray& utf8) {
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (const auto error = parser.parse(utf8.constData(), size_t(utf8.size())).get(root)) {
        throw AppError::format(QStringLiteral("Ungültige JSON-Antwort: %1")
                                   .arg(QString::fromUtf8(simdjson::error_message(error))));
    }
    return root.is_array() ? utf8 : QByteArrayLiteral("[]");
}

QCoro::Task<CatalogImportResult> importXtreamPlaylist(Playlist playlist, ProgressCallback onProgress,
                                                      XtreamHttpClient::Limits xtreamLimits,
                                                      HttpGetLimits m3uLimits) {
    std::optional<XtreamCatalogAnswers> answers;
    try {
        XtreamCatalogAnswers lists;
        lists.live = co_await downloadList(playlist, QStringLiteral("get_live_streams"), xtreamLimits);
        lists.movies = co_await downloadList(playlist, QStringLiteral("get_vod_streams"), xtreamLimits);
        lists.series = co_await downloadList(playlist, QStringLiteral("get_series"), xtreamLimits);
        answers = std::move(lists);
    } catch (...) {
        // Any list that cannot be had switches the whole import to the account's M3U export.
    }
    if (!answers) {
        co_return co_await importXtreamM3uPlaylist(std::move(playlist), std::move(onProgress), m3uLimits);
    }

    // Started together (a task runs until its first wait), awaited together.
    auto liveCategories = safeCategories(playlist, QStringLiteral("get_live_categories"), xtreamLimits);
    auto movieCategories = safeCategories(playlist, QStringLiteral("get_vod_categories"), xtreamLimits);
    auto seriesCategories = safeCategories(playlist, QStringLiteral("get_series_categories"), xtreamLimits);
    answers->liveCategories = co_await std::move(liveCategories);
    answers->movieCategories = co_await std::move(movieCategories);
    answers->seriesCategories = co_await std::move(seriesCategories);

    auto build = [answers = std::move(*answers), playlist] {
        return xtreamCatalogEntries(answers, playlist);
    };
    CatalogImportResult result = co_await runOnWorker(std::move(build));
    reportProgress(onProgress, result.count);
    co_return result;
}

QCoro::Task<CatalogImportResult> importXtreamM3uPlaylist(Playlist playlist, ProgressCallback onProgress,
                                                         HttpGetLimits m3uLimits) {
    const QUrl exportUri = xtreamM3uUri(playlist);
    QByteArray body = co_await openM3uUrl(exportUri, m3uLimits);
    auto parse = [body = std::move(body), id = playlist.id()]() mutable {
        const QString text = utf8::decodeLenient(body);
        body = QByteArray();
        return parseM3uText(text, id);
    };
    CatalogImportResult result = co_await runOnWorker(std::move(parse));
    if (onProgress) {
        onProgress(result.count);
    }
    co_return result;
}

} // namespace solvanta
