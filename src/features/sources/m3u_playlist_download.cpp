/*
 * Fetches a playlist by trying address and header combinations one after another until a request
 * succeeds. openM3uUrl wraps the HTTP GET as an attempt and hands it to tryM3uCandidates, which
 * walks the candidate addresses in its outer loop and the header profiles in its inner one. With
 * two addresses and four profiles, that makes at most eight requests. Nothing is shared between
 * attempts except the record of the last failure.
 */
#include "features/sources/m3u_playlist_download.h"

#include "core/app_error.h"
#include "core/text/lower_case.h"
#include "features/sources/xtream_url_builder.h"

#include <exception>

namespace solvanta {

namespace {

const QByteArray kPlaylistAccept =
    QByteArrayLiteral("application/x-mpegURL, application/vnd.apple.mpegurl, text/plain, */*");

// The query with the value of every "output" parameter replaced; everything else byte for byte.
QString queryWithOutput(const QString& query, QStringView output) {
    QStringList pairs = query.split(u'&');
    for (QString& pair : pairs) {
        const qsizetype equals = pair.indexOf(u'=');
        // The name is decoded only for the comparison, so "out%70ut=ts" is matched too. Without
        // "=", `equals` is -1 and left() gives the whole pair, so a bare "output" becomes
        // "output=m3u8".
        const QString key =
            QUrl::fromPercentEncoding(QStringView(pair).left(equals).toUtf8().replace('+', ' '));
        if (key == u"output") {
            pair = pair.left(equals < 0 ? pair.size() : equals) + u'=' + output.toString();
        }
    }
    return pairs.join(u'&');
}

} // namespace

// The order is the order of the attempts: a later profile is used only after the earlier ones
// failed for the same address.
const std::array<M3uDownloadProfile, 4>& m3uDownloadProfiles() {
    static const std::array<M3uDownloadProfile, 4> profiles{{
        {"VLC/3.0.20 LibVLC/3.0.20", "*/*"},
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 "
         "Safari/537.36",
         kPlaylistAccept},
        {"IPTVSmartersPlayer/4.0", "*/*"},
        {"Varno-IPTV/3.3.0", kPlaylistAccept},
    }};
    return profiles;
}

// The given address always comes first. For "get.php?output=ts" a second one with "output=m3u8"
// follows, and the reverse; other output values add none.
QList<QUrl> m3uCandidateUris(const QUrl& uri) {
    QList<QUrl> candidates{uri};
    if (uriLastSegmentLower(uri) != u"get.php") {
        return candidates;
    }
    const auto output = uriQueryParameter(uri, u"output");
    if (!output) {
        return candidates;
    }
    const QString lower = text::lowerCased(*output);
    if (lower != u"ts" && lower != u"m3u8") {
        return candidates;
    }
    QUrl variant = uri;
    // The fully encoded query keeps an escaped "&" inside a value as "%26", so splitting at "&"
    // cannot cut that value in two.
    variant.setQuery(queryWithOutput(uri.query(QUrl::FullyEncoded), lower == u"ts" ? u"m3u8" : u"ts"),
                     QUrl::TolerantMode);
    candidates.append(variant);
    return candidates;
}

HttpHeaderList m3uRequestHeaders(const M3uDownloadProfile& profile) {
    return {{"user-agent", profile.userAgent},
            {"accept", profile.accept},
            {"connection", "keep-alive"},
            {"cache-control", "no-cache"}};
}

QCoro::Task<QByteArray> openM3uUrlWithProfile(QUrl uri, M3uDownloadProfile profile, HttpGetLimits limits) {
    co_return co_await httpGet(uri, m3uRequestHeaders(profile), limits);
}

QCoro::Task<QByteArray> openM3uUrl(QUrl uri, HttpGetLimits limits) {
    M3uAttempt attempt = [limits](QUrl candidate, M3uDownloadProfile profile) {
        return openM3uUrlWithProfile(std::move(candidate), std::move(profile), limits);
    };
    return tryM3uCandidates(std::move(uri), std::move(attempt));
}

QCoro::Task<QByteArray> tryM3uCandidates(QUrl uri, M3uAttempt attempt) {
    std::exception_ptr lastFailure;
    bool lastWasTransfer = false;
    for (const QUrl& candidate : m3uCandidateUris(uri)) {
        for (const M3uDownloadProfile& profile : m3uDownloadProfiles()) {
            try {
                co_return co_await attempt(candidate, profile);
            } catch (const AppError& error) {
                lastFailure = std::current_exception();
                lastWasTransfer = error.kind() == AppError::Kind::Download;
            } catch (...) {
                lastFailure = std::current_exception();
                lastWasTransfer = false;
            }
        }
    }
    // Only the very last failure counts: an earlier download error is dropped when the final
    // attempt fails in another way, and the general message with the original address is thrown
    // instead.
    if (lastFailure && lastWasTransfer) {
        std::rethrow_exception(lastFailure);
    }
    throw AppError::download(kPlaylistNotLoadedMessage.toString(), uriText(uri));
}

} // namespace solvanta
