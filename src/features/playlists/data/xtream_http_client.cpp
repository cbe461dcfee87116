/*
 * Downloads a server's answer with the curl program and, if that fails in some way, once more with
 * the built-in HTTP client. Both ways send the same user agent, accept and cache headers, and both
 * refuse malformed UTF-8. The public methods only choose the way and whether the caller gets bytes
 * or decoded text. They pass the address and the limits by value into free coroutines, so a
 * running download does not use the client object again.
 */
#include "features/playlists/data/xtream_http_client.h"

#include "core/app_error.h"
#include "core/network/http_get.h"
#include "core/utf8.h"
#include "features/playlists/data/xtream_url_builder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <qcoro/qcoroprocess.h>

namespace solvanta {

namespace {

constexpr QStringView kAccept = u"application/json, text/plain, */*";

// One value of a curl config line, quoted so that no character can end it early.
QString curlConfigValue(const QString& value) {
    // The value a"b\c becomes "a\"b\\c". An unescaped line break would end the line, and curl
    // would read the rest as a further option.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            quoted += u"\\\\";
            break;
        case '"':
            quoted += u"\\\"";
            break;
        case '\n':
            quoted += u"\\n";
            break;
        case '\r':
            quoted += u"\\r";
            break;
        case '\t':
            quoted += u"\\t";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + u'"';
}

// Runs one curl process and returns the body it wrote. A failed start, a time-out, a bad exit and
// a status outside 200 to 299 are thrown as download errors, which downloadBytesWith() takes as
// the sign to try the other client.
QCoro::Task<QByteArray> curlDownload(QUrl uri, XtreamHttpClient::Limits limits) {
    const QString address = uriText(uri);
    if (uri.scheme().isEmpty()) {
        throw AppError::download(QStringLiteral("Adresse ohne Schema"), address);
    }
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        throw AppError::download(QStringLiteral("curl nicht gefunden"), address);
    }
    // Exclusive creation, random name, owner-only; removed when `bodyFile` goes, on every path.
    QTemporaryFile bodyFile(QDir::tempPath() + QStringLiteral("/varno_iptv_xtream_XXXXXX.tmp"));
    if (!bodyFile.open()) {
        throw AppError::fileSystem(QStringLiteral("Temporäre Datei konnte nicht angelegt werden."),
                                   bodyFile.fileTemplate());
    }
    // Only the name is needed from here on: curl writes to the file by its path, and the object
    // still removes it at the end.
    bodyFile.close();

    QProcess process;
    process.setProgram(curl);
    // "-K -" makes curl read its options from standard input, so the address does not appear among
    // the process arguments. The body goes to the file, which leaves standard output to the status
    // code of "-w" alone. "-sS" hides the progress but keeps error messages, which are read
    // further down.
    process.setArguments({QStringLiteral("-L"), QStringLiteral("-sS"), QStringLiteral("--max-time"),
                          QString::number(limits.curlMaxTimeSeconds), QStringLiteral("-K"),
                          QStringLiteral("-"), QStringLiteral("-o"), bodyFile.fileName(),
                          QStringLiteral("-w"), QStringLiteral("%{http_code}")});
    process.start();
    if (!co_await qCoro(process).waitForStarted(limits.curlWait)) {
        throw AppError::download(
            QStringLiteral("curl konnte nicht gestartet werden: %1").arg(process.errorString()), address);
    }
    const QString config =
        QStringLiteral("url = ") + curlConfigValue(address) + u'\n' + QStringLiteral("user-agent = ") +
        curlConfigValue(kXtreamBrowserUserAgent.toString()) + u'\n' + QStringLiteral("header = ") +
        curlConfigValue(QStringLiteral("Accept: ") + kAccept.toString()) + u'\n' +
        QStringLiteral("header = ") + curlConfigValue(QStringLiteral("Cache-Control: no-cache")) + u'\n';
    process.write(config.toUtf8());
    // curl reads its configuration up to the end of the input, so without this it would go on
    // waiting and never send the request.
    process.closeWriteChannel();
    // A curl that gave up at once may have ended already; then there is nothing to wait for and
    // its exit code is judged below.
    if (process.state() != QProcess::NotRunning &&
        !co_await qCoro(process).waitForFinished(limits.curlWait)) {
        process.kill();
        process.waitForFinished(2000);
        throw AppError::download(QStringLiteral("Zeitüberschreitung beim Herunterladen."), address);
    }
    bool isNumber = false;
    // An unreadable status becomes 0, which the range check below refuses.
    int status = QString::fromUtf8(process.readAllStandardOutput()).trimmed().toInt(&isNumber);
    if (!isNumber) {
        status = 0;
    }
    // The exit code is judged before the status, so a failed connection is reported with curl's
    // own message and not as "HTTP 0". After a crash the exit code means nothing, hence -1.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString errorText = QString::fromUtf8(process.readAllStandardError()).trimmed();
        const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        throw AppError::download(
            errorText.isEmpty() ? QStringLiteral("curl exit %1").arg(exitCode) : errorText, address);
    }
    // Without its "--fail" option curl ends with code 0 even on a 404, so the status needs its own
    // check.
    if (status < 200 || status > 299) {
        throw AppError::download(QStringLiteral("HTTP %1").arg(status), address);
    }
    QFile body(bodyFile.fileName());
    if (!body.open(QIODevice::ReadOnly)) {
        co_return QByteArray();
    }
    QByteArray bytes = body.readAll();
    utf8::checkStrict(bytes); // malformed text counts as a failed download: the built-in client follows
    co_return bytes;
}

// The second way, with no further fallback: errors of the request and of the UTF-8 check go to the
// caller.
QCoro::Task<QByteArray> directDownload(QUrl uri, XtreamHttpClient::Limits limits) {
    const HttpHeaderList headers{{"user-agent", kXtreamBrowserUserAgent.toUtf8()},
                                 {"accept", kAccept.toUtf8()},
                                 {"cache-control", "no-cache"}};
    QByteArray body = co_await httpGet(uri, headers, {limits.directConnect, limits.directHead});
    utf8::checkStrict(body);
    co_return body;
}

QCoro::Task<QByteArray> downloadBytesWith(QUrl uri, XtreamHttpClient::Limits limits) {
    try {
        // The co_await has to stand inside the try block for the failure to be caught here. The
        // second attempt stands behind the block because C++ allows no co_await in a catch
        // handler.
        co_return co_await curlDownload(uri, limits);
    } catch (...) {
        // Any failure of curl (missing, exit code, status, time-out, body) hands over to the
        // built-in client, whose result or failure is the answer.
    }
    co_return co_await directDownload(uri, limits);
}

// Takes the task by value, so the coroutine owns the download until it has finished.
QCoro::Task<QString> decoded(QCoro::Task<QByteArray> download) {
    co_return utf8::decodeStrict(co_await std::move(download));
}

} // namespace

QCoro::Task<QByteArray> XtreamHttpClient::downloadBytes(const QUrl& uri) const {
    return downloadBytesWith(uri, m_limits);
}

QCoro::Task<QString> XtreamHttpClient::downloadText(const QUrl& uri) const {
    return decoded(downloadBytesWith(uri, m_limits));
}

// Stays with curl: its failure reaches the caller and the built-in client is not tried.
QCoro::Task<QString> XtreamHttpClient::downloadWithCurl(const QUrl& uri) const {
    return decoded(curlDownload(uri, m_limits));
}

QCoro::Task<QString> XtreamHttpClient::downloadDirect(const QUrl& uri) const {
    return decoded(directDownload(uri, m_limits));
}

} // namespace solvanta
