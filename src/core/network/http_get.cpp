#include "core/network/http_get.h"

#include "core/app_error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <memory>

namespace solvanta {

namespace {

struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

bool isRedirectHead(const QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400 && reply->hasRawHeader("Location");
}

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

bool isSuccessStatus(const QVariant& status) {
    return !status.isValid() || (status.toInt() >= 200 && status.toInt() <= 299);
}

// The body read so far and why reading stopped, for a GET whose body may be cut.
struct BodyReading {
    HttpBodyCut cut;
    QByteArray buffer;
    bool started = false;
    bool stopped = false; // enough arrived: the abort that follows is no failure
    bool failedStatus = false;
};

QCoro::Task<QByteArray> get(QUrl uri, HttpHeaderList headers, HttpGetLimits limits,
                            std::shared_ptr<BodyReading> reading) {

    const QString address = uri.toString(QUrl::FullyEncoded);
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager(new QNetworkAccessManager);
    QNetworkRequest request(uri);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(manager->get(request));
    QNetworkReply* const rawReply = reply.get();

    // The limits abort the reply through the event loop, so no timer is destroyed inside its own signal.
    auto connectTimer = std::unique_ptr<QTimer, LaterDeleter>(new QTimer);
    auto headTimer = std::unique_ptr<QTimer, LaterDeleter>(new QTimer);
    auto connectTimedOut = std::make_shared<bool>(false);
    auto headTimedOut = std::make_shared<bool>(false);
    for (QTimer* timer : {connectTimer.get(), headTimer.get()}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    QObject::connect(connectTimer.get(), &QTimer::timeout, rawReply, [rawReply, connectTimedOut] {
        *connectTimedOut = true;
        QMetaObject::invokeMethod(rawReply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    QObject::connect(headTimer.get(), &QTimer::timeout, rawReply, [rawReply, headTimedOut] {
        *headTimedOut = true;
        QMetaObject::invokeMethod(rawReply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    QTimer* const connectTimerRaw = connectTimer.get();
    QTimer* const headTimerRaw = headTimer.get();
    const auto connectLimit = limits.connect;
    QObject::connect(rawReply, &QNetworkReply::socketStartedConnecting, connectTimerRaw,
                     [connectTimerRaw, connectLimit] { connectTimerRaw->start(connectLimit); });
    QObject::connect(rawReply, &QNetworkReply::requestSent, connectTimerRaw, &QTimer::stop);
    QObject::connect(rawReply, &QNetworkReply::metaDataChanged, headTimerRaw, [rawReply, headTimerRaw] {
        if (!isRedirectHead(rawReply)) {
            headTimerRaw->stop();
        }
    });
    QObject::connect(rawReply, &QNetworkReply::readyRead, headTimerRaw, &QTimer::stop);
    headTimer->start(limits.head);

    auto bodyTimer = std::unique_ptr<QTimer, LaterDeleter>(new QTimer);
    bodyTimer->setSingleShot(true);
    bodyTimer->setTimerType(Qt::PreciseTimer);
    if (reading) {
        // The transport reads ahead only this far, so a fast server does not fill memory with what
        // would be cut anyway.
        rawReply->setReadBufferSize(std::min<qint64>(reading->cut.maxBytes, 512 * 1024));
        QTimer* const bodyTimerRaw = bodyTimer.get();
        auto stop = [rawReply, reading, bodyTimerRaw] {
            reading->stopped = true;
            bodyTimerRaw->stop();
            QMetaObject::invokeMethod(rawReply, &QNetworkReply::abort, Qt::QueuedConnection);
        };
        auto startBody = [rawReply, reading, bodyTimerRaw] {
            if (reading->started || reading->stopped || reading->failedStatus) {
                return !reading->stopped && !reading->failedStatus;
            }
            if (!isSuccessStatus(rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute))) {
                // The body of a failed status is of no interest.
                reading->failedStatus = true;
                QMetaObject::invokeMethod(rawReply, &QNetworkReply::abort, Qt::QueuedConnection);
                return false;
            }
            reading->started = true;
            bodyTimerRaw->start(reading->cut.maxTime);
            return true;
        };
        QObject::connect(bodyTimerRaw, &QTimer::timeout, rawReply, stop);
        QObject::connect(rawReply, &QNetworkReply::metaDataChanged, bodyTimerRaw, [rawReply, startBody] {
            if (!isRedirectHead(rawReply)) {
                startBody();
            }
        });
        QObject::connect(rawReply, &QNetworkReply::readyRead, bodyTimerRaw,
                         [rawReply, reading, startBody, stop] {
                             if (!startBody()) {
                                 return;
                             }
                             const QByteArray piece = rawReply->readAll();
                             const qsizetype room = reading->cut.maxBytes - reading->buffer.size();
                             reading->buffer.append(piece.constData(), std::min(room, piece.size()));
                             if (reading->buffer.size() >= reading->cut.maxBytes ||
                                 (reading->cut.enough && reading->cut.enough(reading->buffer))) {
                                 stop();
                             }
                         });
    }

    if (!rawReply->isFinished()) {
        co_await qCoro(rawReply, &QNetworkReply::finished);
    }
    connectTimer->stop();
    headTimer->stop();
    bodyTimer->stop();
    rawReply->disconnect();
    if (reading && reading->stopped) {
        co_return std::move(reading->buffer);
    }

    if (*connectTimedOut) {
        throw AppError::download(kConnectTimeoutMessage.toString(), address, kTimeoutCode.toString());
    }
    if (*headTimedOut) {
        throw AppError::download(kHeadTimeoutMessage.toString(), address, kTimeoutCode.toString());
    }
    const QVariant status = rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!isSuccessStatus(status)) {
        rawReply->abort();
        throw AppError::download(QStringLiteral("HTTP %1").arg(status.toInt()), address);
    }
    switch (rawReply->error()) {
    case QNetworkReply::NoError:
        break;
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
    if (!reading) {
        co_return rawReply->readAll();
    }
    const QByteArray rest = rawReply->readAll();
    const qsizetype room = reading->cut.maxBytes - reading->buffer.size();
    reading->buffer.append(rest.constData(), std::min(room, rest.size()));
    co_return std::move(reading->buffer);
}

} // namespace

QCoro::Task<QByteArray> httpGet(QUrl uri, HttpHeaderList headers, HttpGetLimits limits) {
    return get(std::move(uri), std::move(headers), limits, nullptr);
}

QCoro::Task<QByteArray> httpGetCut(QUrl uri, HttpHeaderList headers, HttpGetLimits limits, HttpBodyCut cut) {
    auto reading = std::make_shared<BodyReading>();
    reading->cut = std::move(cut);
    return get(std::move(uri), std::move(headers), limits, std::move(reading));
}

} // namespace solvanta
