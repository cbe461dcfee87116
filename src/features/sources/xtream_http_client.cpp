/*
 * Fetches the body of one address by two routes and returns it as checked UTF-8 bytes or as
 * decoded text. curlDownload runs the curl program, which writes to a temporary file that a worker
 * then reads and checks; directDownload uses the built-in client and checks the bytes in memory.
 * downloadBytesWith chains the two and drops the failure of the first. Both work under the same
 * size cap and stall limit, and errors report the address in its encoded form.
 */
#include "features/sources/xtream_http_client.h"

#include "core/app_error.h"
#include "core/network/http_get.h"
#include "core/network/running_downloads.h"
#include "core/utf8.h"
#include "core/worker.h"
#include "features/sources/xtream_url_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <qcoro/qcoroprocess.h>

#include <algorithm>

namespace solvanta {

namespace {

constexpr QStringView kAccept = u"application/json, text/plain, */*";

// One value of a curl config line, quoted so that no character can end it early.
QString curlConfigValue(const QString& value) {
    // The value a"b becomes "a\"b" with its outer quotes. A raw line break would end the config
    // line and let the rest be read as another option, so it is written as an escape that curl
    // turns back.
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

// curl's exit code for a body over "--max-filesize", and its text when "--speed-time" struck.
constexpr int kCurlFileTooLarge = 63;
constexpr int kCurlTimedOut = 28;
// Exit code 28 also stands for an exceeded "--max-time", so this piece of curl's error text is
// what marks a stall.
constexpr QStringView kCurlTooSlow = u"too slow";

// curl counts its stall limit in whole seconds.
std::chrono::seconds curlStallLimit(const XtreamHttpClient::Limits& limits) {
    // Rounded up so that curl never gives up earlier than the limit asks: 1500 ms gives (1500 +
    // 999) / 1000 = 2 seconds, 30000 ms stays 30, and 0 is raised to 1.
    return std::chrono::seconds(std::max<qint64>(1, (limits.stall.count() + 999) / 1000));
}

// With the body sent to `bodyFile`, standard output carries nothing but the status code from "-w".
// "-sS" hides the progress display but keeps error messages, which curlDownload reads from
// standard error. A speed limit of 1 byte per second over the stall time makes a transfer that
// stands still fail.
QStringList curlArguments(const XtreamHttpClient::Limits& limits, const QString& bodyFile) {
    // "-q" must come first to keep curl from reading the user's configuration files. Redirects lead
    // only to http and https, as in the built-in client.
    return {QStringLiteral("-q"),
            QStringLiteral("-L"),
            QStringLiteral("-sS"),
            QStringLiteral("--globoff"),
            QStringLiteral("--proto"),
            QStringLiteral("=http,https"),
            QStringLiteral("--proto-redir"),
            QStringLiteral("=http,https"),
            QStringLiteral("--max-time"),
            QString::number(limits.curlMaxTimeSeconds),
            QStringLiteral("--speed-limit"),
            QStringLiteral("1"),
            QStringLiteral("--speed-time"),
            QString::number(curlStallLimit(limits).count()),
            QStringLiteral("--max-filesize"),
            QString::number(limits.maxBodyBytes),
            QStringLiteral("-K"),
            QStringLiteral("-"),
            QStringLiteral("-o"),
            bodyFile,
            QStringLiteral("-w"),
            QStringLiteral("%{http_code}")};
}

// The body file read and checked as strict UTF-8; runs on a worker.
QByteArray readBodyFile(const QString& path, const QString& address, qint64 maxBodyBytes) {
    QFile body(path);
    if (!body.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Checked again before the body is read into memory: the size watch looks only at intervals,
    // so a quick transfer can pass the cap and end between two looks.
    if (body.size() > maxBodyBytes) {
        throw AppError::download(bodyTooLargeMessage(maxBodyBytes), address, kTooLargeCode.toString());
    }
    QByteArray bytes = body.readAll();
    utf8::checkStrict(bytes); // malformed text counts as a failed download: the built-in client follows
    return bytes;
}

QCoro::Task<QByteArray> curlDownload(QUrl uri, XtreamHttpClient::Limits limits) {
    const QString address = uriText(uri);
    // curl would guess a protocol for such an address, so it is refused before a process is
    // started.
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
    // Closing keeps the file on disk, and curl then writes to it by name. `bodyFile` must live
    // until the worker has read the body, because its destructor removes the file.
    bodyFile.close();
    const QString bodyPath = bodyFile.fileName();

    QProcess process;
    // Declared after `process` and `bodyFile`, so it is destroyed before either of them.
    const RunningDownload running(process, bodyPath);
    process.setProgram(curl);
    process.setArguments(curlArguments(limits, bodyPath));
    // "--max-filesize" stops curl early only when the server announces the size: the growing file
    // is watched as well, and curl is ended once it passes the cap.
    QTimer sizeWatch;
    // Remembers that the kill came from the size watch. A killed curl does not exit normally and
    // would otherwise be reported as a general failure with exit code -1.
    bool tooLarge = false;
    sizeWatch.setInterval(50);
    QObject::connect(&sizeWatch, &QTimer::timeout, &process, [&process, &tooLarge, bodyPath, limits] {
        if (!tooLarge && QFileInfo(bodyPath).size() > limits.maxBodyBytes) {
            tooLarge = true;
            process.kill();
        }
    });
    process.start();
    const bool started = co_await qCoro(process).waitForStarted(limits.curlWait);
    if (!started) {
        throw AppError::download(
            QStringLiteral("curl konnte nicht gestartet werden: %1").arg(process.errorString()), address);
    }
    sizeWatch.start();
    const QString config =
        QStringLiteral("url = ") + curlConfigValue(address) + u'\n' + QStringLiteral("user-agent = ") +
        curlConfigValue(kXtreamBrowserUserAgent.toString()) + u'\n' + QStringLiteral("header = ") +
        curlConfigValue(QStringLiteral("Accept: ") + kAccept.toString()) + u'\n' +
        QStringLiteral("header = ") + curlConfigValue(QStringLiteral("Cache-Control: no-cache")) + u'\n';
    process.write(config.toUtf8());
    // curl reads its config to the end of the input, so the transfer begins only once this channel
    // is closed.
    process.closeWriteChannel();
    // curl may have ended already; only a process that still runs has an end to wait for.
    bool finished = process.state() == QProcess::NotRunning;
    if (!finished) {
        finished = co_await qCoro(process).waitForFinished(limits.curlWait);
    }
    // With the default limits curl's own 35 seconds run out before this wait of 40, so this is the
    // fallback for a process that hangs. The wait after the kill blocks for up to 2 seconds,
    // giving curl time to end before its file is removed.
    if (!finished) {
        process.kill();
        process.waitForFinished(2000);
        throw AppError::download(QStringLiteral("Zeitüberschreitung beim Herunterladen."), address);
    }
    sizeWatch.stop();
    bool isNumber = false;
    // curl prints "000" when no response came, which reads as 0. Unreadable output becomes 0 as
    // well, and the range check below refuses both.
    int status = QString::fromUtf8(process.readAllStandardOutput()).trimmed().toInt(&isNumber);
    if (!isNumber) {
        status = 0;
    }
    const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Must come before the general check of the exit code: both cases also end with a code other
    // than 0 and would lose their kTooLargeCode.
    if (tooLarge || exitCode == kCurlFileTooLarge) {
        throw AppError::download(bodyTooLargeMessage(limits.maxBodyBytes), address, kTooLargeCode.toString());
    }
    if (exitCode != 0) {
        const QString errorText = QString::fromUtf8(process.readAllStandardError()).trimmed();
        if (exitCode == kCurlTimedOut && errorText.contains(kCurlTooSlow)) {
            throw AppError::download(stallTimeoutMessage(curlStallLimit(limits)), address,
                                     kTimeoutCode.toString());
        }
        throw AppError::download(
            errorText.isEmpty() ? QStringLiteral("curl exit %1").arg(exitCode) : errorText, address);
    }
    // curl exits with 0 for an answer such as 404, because "-f" is not among its arguments, so the
    // status needs a check of its own. After redirects it is the status of the last response.
    if (status < 200 || status > 299) {
        throw AppError::download(QStringLiteral("HTTP %1").arg(status), address);
    }
    // The job holds copies of the path, address and cap, so it needs nothing from this coroutine's
    // frame while it runs on the worker.
    auto read = [bodyPath, address, cap = limits.maxBodyBytes] {
        return readBodyFile(bodyPath, address, cap);
    };
    co_return co_await runOnWorker(std::move(read));
}

QCoro::Task<QByteArray> directDownload(QUrl uri, XtreamHttpClient::Limits limits) {
    const HttpHeaderList headers{{"user-agent", kXtreamBrowserUserAgent.toUtf8()},
                                 {"accept", kAccept.toUtf8()},
                                 {"cache-control", "no-cache"}};
    const HttpGetLimits getLimits{.connect = limits.directConnect,
                                  .head = limits.directHead,
                                  .stall = limits.stall,
                                  .maxBodyBytes = limits.maxBodyBytes};
    QByteArray body = co_await httpGet(uri, headers, getLimits);
    // The body is moved into the job and out again instead of being copied; moving out of a
    // capture is why the lambda is `mutable`.
    auto check = [body = std::move(body)]() mutable {
        utf8::checkStrict(body);
        return std::move(body);
    };
    co_return co_await runOnWorker(std::move(check));
}

QCoro::Task<QByteArray> downloadBytesWith(QUrl uri, XtreamHttpClient::Limits limits) {
    try {
        co_return co_await curlDownload(uri, limits);
    } catch (...) {
        // Any failure of curl (missing, exit code, status, time-out, body) hands over to the
        // built-in client, whose result or failure is the answer.
    }
    // Stands after the try block because C++ allows no co_await inside a handler.
    co_return co_await directDownload(uri, limits);
}

// Works on the result of either route. The route has been chosen by the time the bytes arrive, so
// a failure in here could not start the other one; that is why both routes check the UTF-8
// themselves.
QCoro::Task<QString> decoded(QCoro::Task<QByteArray> download) {
    QByteArray bytes = co_await std::move(download);
    auto decode = [bytes = std::move(bytes)] {
        return utf8::decodeStrict(bytes);
    };
    co_return co_await runOnWorker(std::move(decode));
}

} // namespace

// Not a coroutine itself: `uri` and m_limits are copied into the frame of downloadBytesWith, so
// the returned task depends neither on the caller's QUrl nor on this object.
QCoro::Task<QByteArray> XtreamHttpClient::downloadBytes(const QUrl& uri) const {
    return downloadBytesWith(uri, m_limits);
}

QCoro::Task<QString> XtreamHttpClient::downloadText(const QUrl& uri) const {
    return decoded(downloadBytesWith(uri, m_limits));
}

// Without the second route, so curl's own failure reaches the caller.
QCoro::Task<QString> XtreamHttpClient::downloadWithCurl(const QUrl& uri) const {
    return decoded(curlDownload(uri, m_limits));
}

QCoro::Task<QString> XtreamHttpClient::downloadDirect(const QUrl& uri) const {
    return decoded(directDownload(uri, m_limits));
}

} // namespace solvanta
