// The longest stretch the UI thread's event loop stood still during an Xtream import of 100,000
// movies and 30,000 live channels served by the loopback server, and during a source test of the
// same account (target: at most 16 ms each). Downloads, decoding and building the entries must all
// leave the UI thread free; the figures show where they do not.
//
// Build with the release preset; run build/release/bin/bench_xtream_ui_gap.
#include "catalog_data_generator.h"
#include "core/worker.h"
#include "features/catalog/data/m3u_catalog_service.h"
#include "features/playlists/data/playlist_source_service.h"
#include "support/loopback_http_server.h"
#include "ui_thread_gap.h"

#include <QCoreApplication>
#include <QUrlQuery>

#include <cstdio>
#include <exception>
#include <optional>

using namespace solvanta;

namespace {

constexpr int kLiveChannels = 30000;
constexpr int kMovies = 100000;
constexpr int kRuns = 3;

const char* verdict(double ms) {
    return ms <= 16.0 ? "OK" : "MISSED";
}

// The account's player API: the generated lists, no series, and a login that accepts.
void serveAccount(test::LoopbackHttpServer& server, const bench::XtreamAnswers& answers) {
    server.setRoute("/player_api.php", [answers](const test::HttpRequest& request) {
        const QString action =
            QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QStringLiteral("action"));
        QByteArray body = "[]";
        if (action.isEmpty()) {
            body = "{\"user_info\":{\"auth\":1,\"exp_date\":\"1735689600\"},\"server_info\":{}}";
        } else if (action == u"get_live_streams") {
            body = answers.liveStreams;
        } else if (action == u"get_vod_streams") {
            body = answers.vodStreams;
        } else if (action == u"get_live_categories") {
            body = answers.liveCategories;
        } else if (action == u"get_vod_categories") {
            body = answers.vodCategories;
        }
        return test::HttpResponse::ok(body, "application/json");
    });
}

void report(const char* what, const bench::UiThreadGap& best, const QString& outcome) {
    std::printf("%s: total %.0f ms, longest UI-thread hold %.1f ms  [target <= 16 ms: %s]  (%s)\n"
                "    of which the UI thread worked at most %.1f ms in one stretch\n",
                what, best.totalMs, best.longestGapMs, verdict(best.longestGapMs), qPrintable(outcome),
                best.longestBusyMs);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    try {
        const bench::XtreamAnswers answers = bench::generateXtreamAnswers(kLiveChannels, kMovies);
        std::printf("answers: live %.1f MB, movies %.1f MB\n", answers.liveStreams.size() / 1e6,
                    answers.vodStreams.size() / 1e6);
        test::LoopbackHttpServer server;
        serveAccount(server, answers);
        const Playlist playlist(Playlist::Fields{.id = QStringLiteral("bench"),
                                                 .name = QStringLiteral("Bench"),
                                                 .type = PlaylistType::xtream,
                                                 .source = server.baseUrl(),
                                                 .username = QStringLiteral("user"),
                                                 .password = QStringLiteral("secret")});

        // Every run is printed: the machine may be shared, and a hold is a worst case.
        for (int run = 1; run <= kRuns; ++run) {
            std::optional<CatalogImportResult> result;
            const bench::UiThreadGap gap =
                bench::measureUiThreadGap(M3uCatalogService().importPlaylist(playlist, {}), &result);
            report("Xtream import, 100,000 movies and 30,000 channels", gap,
                   QStringLiteral("%1 entries").arg(result->count));
            releaseOnWorker(std::move(*result)); // as the catalog does; freeing is no part of the import
        }
        for (int run = 1; run <= kRuns; ++run) {
            std::optional<PlaylistTestResult> result;
            const bench::UiThreadGap gap = bench::measureUiThreadGap(
                PlaylistSourceService().test(PlaylistType::xtream, server.baseUrl(), QStringLiteral("user"),
                                             QStringLiteral("secret")),
                &result);
            report("Source test of the same account", gap, result->message);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
