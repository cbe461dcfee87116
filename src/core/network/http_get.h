#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringView>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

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

// Codes (AppError::code) of download errors that callers tell apart from other transfer failures:
// the server could not be reached (refused, unknown host, connection lost), or a time limit struck.
inline constexpr QStringView kConnectionFailureCode = u"connection";
inline constexpr QStringView kTimeoutCode = u"timeout";

// Where reading a body may stop early: after `maxBytes`, after `maxTime` counted from the final
// response head, or as soon as `enough` (asked after every piece, with everything received so far)
// says so. What arrived until then is the body; a cut is no failure.
struct HttpBodyCut {
    qsizetype maxBytes = 0;
    std::chrono::milliseconds maxTime{0};
    std::function<bool(const QByteArray& received)> enough;
};

// Sends GET `uri` with `headers` (in this order, as written; the transport adds only what is not set)
// on a client of its own, follows redirects that do not lower security, and returns the whole body.
// Failures of the transfer (connection, TLS, time-outs, a status outside 200..299 as "HTTP " + status)
// throw AppError (download) carrying the address; a request that cannot be made at all (no or an
// unknown scheme) throws AppError (other). The client is closed with force on every failure.
// Connection failures carry kConnectionFailureCode, time-outs kTimeoutCode.
QCoro::Task<QByteArray> httpGet(QUrl uri, HttpHeaderList headers, HttpGetLimits limits);

// The same GET, reading the body only until `cut` says stop; the connection is then closed with
// force. A status outside 200..299 fails as soon as the head arrives, without reading its body.
QCoro::Task<QByteArray> httpGetCut(QUrl uri, HttpHeaderList headers, HttpGetLimits limits, HttpBodyCut cut);

} // namespace solvanta
