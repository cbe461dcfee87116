#include "core/network/http_get.h"

#include "core/app_error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <qcoro/qcorosignal.h>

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

} // namespace

QCoro::Task<QByteArray> httpGet(QUrl uri, HttpHeaderList headers, HttpGetLimits limits) {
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

    if (!rawReply->isFinished()) {
        co_await qCoro(rawReply, &QNetworkReply::finished);
    }
    connectTimer->stop();
    headTimer->stop();
    rawReply->disconnect();

    if (*connectTimedOut) {
        throw AppError::download(kConnectTimeoutMessage.toString(), address);
    }
    if (*headTimedOut) {
        throw AppError::download(kHeadTimeoutMessage.toString(), address);
    }
    const QVariant status = rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        rawReply->abort();
        throw AppError::download(QStringLiteral("HTTP %1").arg(status.toInt()), address);
    }
    switch (rawReply->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        throw AppError(AppError::Kind::Other, rawReply->errorString(), address);
    default:
        throw AppError::download(rawReply->errorString(), address);
    }
    co_return rawReply->readAll();
}

} // namespace solvanta
