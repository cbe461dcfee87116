/*
 * Builds the header list of a stream request: three fixed entries, then a referer cut down to the
 * origin, so that path, query and user info stay out of it.
 */
#include "features/player/data/stream_http_headers.h"

#include "core/text/lower_case.h"

#include <QUrl>

namespace solvanta {

namespace {

// Scheme, "://", host and a port other than the scheme's default; none for other addresses.
QString refererOrigin(const QString& url) {
    const QUrl uri(url, QUrl::TolerantMode);
    if (!uri.isValid()) {
        return {};
    }
    const QString scheme = text::lowerCased(uri.scheme());
    const bool http = scheme == QLatin1StringView("http");
    const bool https = scheme == QLatin1StringView("https");
    if ((!http && !https) || uri.host().isEmpty()) {
        return {};
    }
    QString host = uri.host(QUrl::FullyEncoded);
    // QUrl gives an IPv6 host without brackets; unbracketed, its colons would run into the port's.
    if (host.contains(QLatin1Char(':'))) {
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 address
    }
    QString origin = scheme + QStringLiteral("://") + host;
    const int defaultPort = https ? 443 : 80;
    // port() is -1 when the address names none; 443 is dropped for https but kept for http.
    if (uri.port() >= 0 && uri.port() != defaultPort) {
        origin += QLatin1Char(':') + QString::number(uri.port());
    }
    return origin;
}

} // namespace

QList<HttpHeader> streamHttpHeaders(const QString& url) {
    QList<HttpHeader> headers{
        {QStringLiteral("user-agent"), QStringLiteral("VLC/3.0.20 LibVLC/3.0.20")},
        {QStringLiteral("accept"), QStringLiteral("*/*")},
        {QStringLiteral("connection"), QStringLiteral("keep-alive")},
    };
    const QString referer = refererOrigin(url);
    // Without an origin the header is left out rather than sent empty.
    if (!referer.isEmpty()) {
        headers.append({QStringLiteral("referer"), referer});
    }
    return headers;
}

} // namespace solvanta
