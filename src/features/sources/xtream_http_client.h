#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace solvanta {

// Downloads the text of an Xtream player API answer: first through the system's curl with the
// browser identity, and when that fails in any way through the built-in HTTP client.
//
// The address carries the account's user name and password in its query, so curl gets the address
// and the headers from a config on its standard input ("-K -"), never as arguments, where every
// local user could read them. curl reads no configuration of the user ("-q") and takes the address
// literally ("--globoff"). Its body goes to a temporary file created exclusively under an
// unpredictable name and removed on every path, an interrupted run included (RunningDownload).
// Reading, checking and decoding the body run on a worker.
class XtreamHttpClient {
public:
    struct Limits {
        int curlMaxTimeSeconds = 35;               // curl's own "--max-time"
        std::chrono::milliseconds curlWait{40000}; // how long the process is waited for
        std::chrono::milliseconds directConnect{8000};
        std::chrono::milliseconds directHead{35000};
        // Both paths: no byte for this long fails the download (curl counts whole seconds).
        std::chrono::milliseconds stall{30000};
        // Both paths: a larger body fails the download.
        qint64 maxBodyBytes = 256 * 1024 * 1024;
    };

    XtreamHttpClient() = default;
    explicit XtreamHttpClient(Limits limits)
        : m_limits(limits) {}

    // The body as checked UTF-8 bytes, not decoded: for answers that are parsed as JSON, which reads
    // UTF-8 itself. Fails exactly as downloadText does, malformed UTF-8 included.
    QCoro::Task<QByteArray> downloadBytes(const QUrl& uri) const;

    // The body decoded as strict UTF-8. Failures: AppError (download) "HTTP " + status, the
    // transport's or curl's own text, or a time-out, always the direct client's failure.
    QCoro::Task<QString> downloadText(const QUrl& uri) const;

    // The curl path alone (exposed for tests and diagnostics).
    QCoro::Task<QString> downloadWithCurl(const QUrl& uri) const;
    // The built-in client alone.
    QCoro::Task<QString> downloadDirect(const QUrl& uri) const;

private:
    Limits m_limits;
};

} // namespace solvanta
