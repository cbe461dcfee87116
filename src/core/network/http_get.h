#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringView>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace solvanta {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

// Time limits of one GET. Connecting covers each TCP connect (until the request is sent); the head
// limit runs from the start until the final response head arrived (redirects included). The body
// itself has no limit.
struct HttpGetLimits {
    std::chrono::milliseconds connect{8000};
    std::chrono::milliseconds head{15000};
};

// The messages of the two time limits.
inline constexpr QStringView kConnectTimeoutMessage = u"Zeitüberschreitung beim Verbindungsaufbau.";
inline constexpr QStringView kHeadTimeoutMessage = u"Zeitüberschreitung beim Warten auf die Antwort.";

// Sends GET `uri` with `headers` (in this order, as written; the transport adds only what is not set)
// on a client of its own, follows redirects that do not lower security, and returns the whole body.
// Failures of the transfer (connection, TLS, time-outs, a status outside 200..299 as "HTTP " + status)
// throw AppError (download) carrying the address; a request that cannot be made at all (no or an
// unknown scheme) throws AppError (other). The client is closed with force on every failure.
QCoro::Task<QByteArray> httpGet(QUrl uri, HttpHeaderList headers, HttpGetLimits limits);

} // namespace solvanta
