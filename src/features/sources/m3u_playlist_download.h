#pragma once

#include "core/network/http_get.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>

namespace solvanta {

// One client identity for downloading a playlist. Servers of playlists often answer only some
// players, so several identities are tried in a fixed order.
struct M3uDownloadProfile {
    QByteArray userAgent;
    QByteArray accept;
};

// The four identities, in the order they are tried.
const std::array<M3uDownloadProfile, 4>& m3uDownloadProfiles();

// Limits of one attempt: 8 seconds to connect, 15 seconds until the response head.
inline constexpr HttpGetLimits kM3uAttemptLimits{std::chrono::seconds(8), std::chrono::seconds(15)};

// The message when every attempt failed without a transfer failure to report.
inline constexpr QStringView kPlaylistNotLoadedMessage = u"Playlist konnte nicht geladen werden.";

// The addresses to try: `uri` itself, then, for a "get.php" address whose "output" is "ts" or
// "m3u8" (any case), the same address with the other output, all other parameters kept in order.
QList<QUrl> m3uCandidateUris(const QUrl& uri);

// The request headers of an attempt with `profile`: "user-agent", "accept", "connection: keep-alive",
// "cache-control: no-cache", in this order.
HttpHeaderList m3uRequestHeaders(const M3uDownloadProfile& profile);

// One attempt: GET with the identity's "user-agent" and "accept", "connection: keep-alive" and
// "cache-control: no-cache"; redirects followed. A status outside 200..299 fails with "HTTP " + status.
QCoro::Task<QByteArray> openM3uUrlWithProfile(QUrl uri, M3uDownloadProfile profile,
                                              HttpGetLimits limits = kM3uAttemptLimits);

// Every profile on every candidate address in order; the first success is the body. When all
// fail, the last failure is passed on when it is a failure of the transfer (connection, TLS,
// time-out, status), otherwise AppError (download) "Playlist konnte nicht geladen werden." with `uri`.
QCoro::Task<QByteArray> openM3uUrl(QUrl uri, HttpGetLimits limits = kM3uAttemptLimits);

// The order of attempts and the final failure of openM3uUrl, with each attempt made by `attempt`
// (the source test reads only the beginning of a playlist, with the same candidates and profiles).
using M3uAttempt = std::function<QCoro::Task<QByteArray>(QUrl candidate, M3uDownloadProfile profile)>;
QCoro::Task<QByteArray> tryM3uCandidates(QUrl uri, M3uAttempt attempt);

} // namespace solvanta
