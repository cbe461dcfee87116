/*
 * Runs one GET as a coroutine. While it waits for the reply to finish, signal handlers gather the
 * body into a shared BodyReading and a ReplyWatch enforces the time limits and redirect rules. The
 * handlers do not throw: they set a flag and request an abort, and the code after the wait turns
 * the flags into a body or an AppError. Since an abort leaves an error on the reply as well, the
 * order of those checks decides which cause is reported. Both public functions share this
 * coroutine and differ in whether a cut is set.
 */
#include "core/network/http_get.h"

#include "core/app_error.h"
#include "core/network/reply_watch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace solvanta {

namespace {

// The coroutine may resume inside the reply's finished signal, where a direct delete would destroy
// an object that is still emitting; deleteLater waits for the event loop.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// A reply without a status reads as 0 here and so is no redirect.
bool isRedirectHead(const QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400 && reply->hasRawHeader("Location");
}

// Errors outside this list, such as a failed TLS handshake, still fail the download but carry no
// connection code.
bool isConnectionFailure(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

// An error page up to this size is read to its end rather than cut off.
constexpr qint64 kShortErrorBody = 64 * 1024;

// A missing status passes, so that a failure before any head is reported with the transport's own
// error and not as "HTTP 0".
bool isSuccessStatus(const QVariant& status) {
    return !status.isValid() || (status.toInt() >= 200 && status.toInt() <= 299);
}

// The body read so far and why reading stopped.
struct BodyReading {
    // Without a cut, maxBodyBytes applies instead and passing it is a failure.
    std::optional<HttpBodyCut> cut; // read only the beginning
    QByteArray buffer;
    bool started = false;
    bool stopped = false; // enough arrived: the abort that follows is no failure
    bool failedStatus = false;
    bool tooLarge = false;
};

// Adds a piece of the body under the cut or the cap; false when reading has to end.
bool take(BodyReading& reading, const QByteArray& piece, qint64 maxBodyBytes) {
    if (reading.cut) {
        // With maxBytes 1000, 900 bytes held and a piece of 300, room is 100: the buffer ends at
        // exactly 1000 and reading stops.
        const qsizetype room = reading.cut->maxBytes - reading.buffer.size();
        reading.buffer.append(piece.constData(), std::min(room, piece.size()));
        if (reading.buffer.size() >= reading.cut->maxBytes ||
            (reading.cut->enough && reading.cut->enough(reading.buffer))) {
            reading.stopped = true;
            return false;
        }
        return true;
    }
    // A body of exactly maxBodyBytes still passes. The piece that would exceed it is not appended,
    // so the buffer never grows beyond the cap.
    if (reading.buffer.size() + piece.size() > maxBodyBytes) {
        reading.tooLarge = true;
        return false;
    }
    reading.buffer.append(piece);
    return true;
}

// The parameters are taken by value because the coroutine frame outlives the caller's arguments.
// The reading is shared with the signal handlers below.
QCoro::Task<QByteArray> get(QUrl uri, HttpHeaderList headers, HttpGetLimits limits,
                            std::shared_ptr<BodyReading> reading) {

    const QString address = uri.toString(QUrl::FullyEncoded);
    // Qt's transport would also open file: and data: addresses; a download is network traffic only.
    if (!uri.scheme().isEmpty() && !isFollowableRedirect(uri)) {
        // An address with no scheme gets past this check; the transport's protocol error is mapped
        // to the same kind further down.
        throw AppError(AppError::Kind::Other, kSchemeRefusedMessage.toString(), address);
    }
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager(new QNetworkAccessManager);
    QNetworkRequest request(uri);
    askBeforeRedirects(request, kMaxDownloadRedirects);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(manager->get(request));
    QNetworkReply* const rawReply = reply.get();
    // The watch is a child of the reply and is deleted with it, so it may be used only while the
    // reply exists.
    ReplyWatch* const watch =
        new ReplyWatch(rawReply, {.connect = limits.connect, .head = limits.head, .stall = limits.stall});

    auto bodyTimer = std::unique_ptr<QTimer, LaterDeleter>(new QTimer);
    bodyTimer->setSingleShot(true);
    bodyTimer->setTimerType(Qt::PreciseTimer);
    QTimer* const bodyTimerRaw = bodyTimer.get();
    if (reading->cut) {
        // The transport reads ahead only this far, so a fast server does not fill memory with what
        // would be cut anyway.
        rawReply->setReadBufferSize(std::min<qint64>(reading->cut->maxBytes, 512 * 1024));
    }
    // The abort is queued, so more pieces can arrive after this. Callers set their flag in the
    // reading first, which makes startBody turn those pieces away.
    auto stop = [watch, bodyTimerRaw] {
        bodyTimerRaw->stop();
        watch->abortReply();
    };
    // Called on the head and on every piece, whichever comes first. The first call judges the
    // status and starts the body; later calls only tell whether pieces are still wanted.
    auto startBody = [rawReply, reading, watch, bodyTimerRaw] {
        if (reading->started || reading->stopped || reading->failedStatus || reading->tooLarge) {
            return reading->started && !reading->stopped && !reading->tooLarge;
        }
        if (!isSuccessStatus(rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute))) {
            // The body of a failed status is of no interest: a short one that announced its size is
            // let through (aborting a reply whose failure is on its way makes the transport report
            // a second error), anything else is cut off.
            reading->failedStatus = true;
            bool announced = false;
            const qint64 length =
                rawReply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
            // A 404 announcing 2000 bytes runs to its end; one announcing 100000, or no length, is
            // aborted.
            if (!announced || length > kShortErrorBody) {
                watch->abortReply();
            }
            return false;
        }
        reading->started = true;
        if (reading->cut) {
            // Started here and not with the request, so that connecting and redirects do not use
            // up the time for the body.
            bodyTimerRaw->start(reading->cut->maxTime);
        }
        return true;
    };
    // Running out of time under a cut is a normal end: what has arrived becomes the result.
    QObject::connect(bodyTimerRaw, &QTimer::timeout, rawReply, [reading, stop] {
        reading->stopped = true;
        stop();
    });
    QObject::connect(rawReply, &QNetworkReply::metaDataChanged, bodyTimerRaw, [rawReply, startBody] {
        // The head of a redirect must not reach startBody, which would record its 3xx as a failed
        // status and reject the pieces of the final response.
        if (!isRedirectHead(rawReply)) {
            startBody();
        }
    });
    const qint64 maxBodyBytes = limits.maxBodyBytes;
    QObject::connect(rawReply, &QNetworkReply::readyRead, bodyTimerRaw,
                     [rawReply, reading, startBody, stop, maxBodyBytes] {
                         // When startBody refuses, the piece stays unread in the reply.
                         if (startBody() && !take(*reading, rawReply->readAll(), maxBodyBytes)) {
                             stop();
                         }
                     });

    // If the reply has already finished, the signal will not come again and waiting for it would
    // hang.
    if (!rawReply->isFinished()) {
        co_await qCoro(rawReply, &QNetworkReply::finished);
    }
    bodyTimer->stop();
    const ReplyLimit struck = watch->struck();
    // The transport itself ends a redirect to a scheme it does not speak before asking about it.
    const bool refusedRedirect =
        watch->refusedRedirect() ||
        (isRedirectHead(rawReply) && rawReply->error() != QNetworkReply::NoError &&
         !isFollowableRedirect(rawReply->url().resolved(QUrl::fromEncoded(rawReply->rawHeader("Location")))));
    // Drops the handlers, so that reading the rest or aborting below cannot change the flags
    // again.
    rawReply->disconnect();
    // Checked first because the deliberate abort leaves a cancellation error on the reply, which
    // would otherwise be thrown as a failure.
    if (reading->stopped) {
        co_return std::move(reading->buffer);
    }
    if (refusedRedirect) {
        throw AppError::download(kRedirectRefusedMessage.toString(), address);
    }
    // A struck limit also ends in an abort, so it has to be told before error() is consulted. No
    // send limit is passed to the watch above; its case shares the connect message.
    switch (struck) {
    case ReplyLimit::connect:
    case ReplyLimit::send:
        throw AppError::download(kConnectTimeoutMessage.toString(), address, kTimeoutCode.toString());
    case ReplyLimit::head:
        throw AppError::download(kHeadTimeoutMessage.toString(), address, kTimeoutCode.toString());
    case ReplyLimit::stall:
        throw AppError::download(stallTimeoutMessage(limits.stall), address, kTimeoutCode.toString());
    case ReplyLimit::none:
        break;
    }
    // The excess piece was dropped, so the buffer is incomplete and must not be returned.
    if (reading->tooLarge) {
        throw AppError::download(bodyTooLargeMessage(limits.maxBodyBytes), address, kTooLargeCode.toString());
    }
    // The status goes before the transport error, because Qt also reports a 404 as an error of its
    // own and the message has to be "HTTP 404".
    const QVariant status = rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!isSuccessStatus(status)) {
        rawReply->abort();
        throw AppError::download(QStringLiteral("HTTP %1").arg(status.toInt()), address);
    }
    switch (rawReply->error()) {
    case QNetworkReply::NoError:
        break;
    // These mean that the request could not be made at all, hence not the download kind.
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        throw AppError(AppError::Kind::Other, rawReply->errorString(), address);
    case QNetworkReply::TimeoutError:
        throw AppError::download(rawReply->errorString(), address, kTimeoutCode.toString());
    default:
        throw AppError::download(rawReply->errorString(), address,
                                 isConnectionFailure(rawReply->error()) ? kConnectionFailureCode.toString()
                                                                        : QString());
    }
    // What arrived with the end, after the last piece was taken.
    if (!take(*reading, rawReply->readAll(), limits.maxBodyBytes) && reading->tooLarge) {
        throw AppError::download(bodyTooLargeMessage(limits.maxBodyBytes), address, kTooLargeCode.toString());
    }
    // Under a cut, take may have returned false just above without setting tooLarge; the shortened
    // body is then a valid result.
    co_return std::move(reading->buffer);
}

} // namespace

// 1500 gives "1500 Millisekunden", 1000 gives "1 Sekunde" and 30000 gives "30 Sekunden"; only
// whole seconds are shortened.
QString stallTimeoutMessage(std::chrono::milliseconds stall) {
    const qint64 ms = stall.count();
    const QString amount = ms % 1000 != 0 ? QStringLiteral("%1 Millisekunden").arg(ms)
                           : ms == 1000   ? QStringLiteral("1 Sekunde")
                                          : QStringLiteral("%1 Sekunden").arg(ms / 1000);
    return QStringLiteral("Zeitüberschreitung: keine Daten seit %1.").arg(amount);
}

// 268435456 is a multiple of 1048576 and gives "256 MiB"; 1500000 is not and stays in bytes.
QString bodyTooLargeMessage(qint64 maxBodyBytes) {
    constexpr qint64 mebibyte = 1024 * 1024;
    const QString amount = maxBodyBytes % mebibyte == 0
                               ? QStringLiteral("%1 MiB").arg(maxBodyBytes / mebibyte)
                               : QStringLiteral("%1 Bytes").arg(maxBodyBytes);
    return QStringLiteral("Antwort zu groß (mehr als %1).").arg(amount);
}

// The fresh BodyReading has no cut, so the whole body is read under maxBodyBytes.
QCoro::Task<QByteArray> httpGet(QUrl uri, HttpHeaderList headers, HttpGetLimits limits) {
    return get(std::move(uri), std::move(headers), limits, std::make_shared<BodyReading>());
}

// With a cut set, limits.maxBodyBytes is not consulted; cut.maxBytes bounds the buffer instead.
// The time limits apply unchanged until reading stops.
QCoro::Task<QByteArray> httpGetCut(QUrl uri, HttpHeaderList headers, HttpGetLimits limits, HttpBodyCut cut) {
    auto reading = std::make_shared<BodyReading>();
    reading->cut = std::move(cut);
    return get(std::move(uri), std::move(headers), limits, std::move(reading));
}

} // namespace solvanta
