#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace solvanta {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

// Limits of one GET. Connecting covers each TCP connect (until the request is sent); the head
// limit runs from the start until the final response head arrived (redirects included); the stall
// limit ends a transfer that brings no byte (head or body) for that long once the request is out.
// A body larger than `maxBodyBytes` fails the download as soon as the excess arrives.
struct HttpGetLimits {
    std::chrono::milliseconds connect{8000};
    std::chrono::milliseconds head{15000};
    std::chrono::milliseconds stall{30000};
    qint64 maxBodyBytes = 256 * 1024 * 1024;
};

// At most this many redirects are followed, each only to http or https and never from https to http.
inline constexpr int kMaxDownloadRedirects = 10;

// The messages of the time limits, the size cap and a refused redirect.
inline constexpr QStringView kConnectTimeoutMessage = u"Zeitüberschreitung beim Verbindungsaufbau.";
inline constexpr QStringView kHeadTimeoutMessage = u"Zeitüberschreitung beim Warten auf die Antwort.";
inline constexpr QStringView kRedirectRefusedMessage = u"Weiterleitung an eine nicht erlaubte Adresse.";
// "Zeitüberschreitung: keine Daten seit 30 Sekunden."
QString stallTimeoutMessage(std::chrono::milliseconds stall);
// "Antwort zu groß (mehr als 256 MiB)."
QString bodyTooLargeMessage(qint64 maxBodyBytes);

// Codes (AppError::code) of download errors that callers tell apart from other transfer failures:
// the server could not be reached (refused, unknown host, connection lost), or a time limit struck.
inline constexpr QStringView kConnectionFailureCode = u"connection";
inline constexpr QStringView kTimeoutCode = u"timeout";
// The body passed the size cap.
inline constexpr QStringView kTooLargeCode = u"too-large";

// Where reading a body may stop early: after `maxBytes`, after `maxTime` counted from the final
// response head, or as soon as `enough` (asked after every piece, with everything received so far)
// says so. What arrived until then is the body; a cut is no failure.
struct HttpBodyCut {
    qsizetype maxBytes = 0;
    std::chrono::milliseconds maxTime{0};
    std::function<bool(const QByteArray& received)> enough;
};

// Sends GET `uri` with `headers` (in this order, as written; the transport adds only what is not set)
// on a client of its own, follows redirects to http and https that do not lower security (any other
// target fails with kRedirectRefusedMessage), and returns the whole body.
// Failures of the transfer (connection, TLS, time-outs, a status outside 200..299 as "HTTP " + status)
// throw AppError (download) carrying the address; a request that cannot be made at all (no or an
// unknown scheme) throws AppError (other). The client is closed with force on every failure.
// Connection failures carry kConnectionFailureCode, time-outs (stall included) kTimeoutCode, a body
// over the cap kTooLargeCode. The body is gathered piece by piece as it arrives, in one buffer.
QCoro::Task<QByteArray> httpGet(QUrl uri, HttpHeaderList headers, HttpGetLimits limits);

// The same GET, reading the body only until `cut` says stop; the connection is then closed with
// force. A status outside 200..299 fails as soon as the head arrives, without reading its body.
QCoro::Task<QByteArray> httpGetCut(QUrl uri, HttpHeaderList headers, HttpGetLimits limits, HttpBodyCut cut);

} // namespace solvanta
