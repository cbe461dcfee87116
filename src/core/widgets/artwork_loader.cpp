#include "core/widgets/artwork_loader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace solvanta::artwork {

namespace {

// Watches one reply until its response head has arrived (or it ended), and aborts it when a
// limit strikes: connecting, opening (until the request is sent) and waiting for the head.
class HeadWatch : public QObject {
    Q_OBJECT
public:
    HeadWatch(QNetworkReply* reply, const Limits& limits)
        : m_reply(reply) {
        for (QTimer* t : {&m_connect, &m_open, &m_head}) {
            t->setSingleShot(true);
            t->setTimerType(Qt::PreciseTimer);
            connect(t, &QTimer::timeout, this, &HeadWatch::strike);
        }
        m_connect.setInterval(limits.connect);
        m_head.setInterval(limits.head);
        m_open.start(limits.open);
        connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] { m_connect.start(); });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            m_connect.stop();
            m_open.stop();
            m_head.start();
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, &HeadWatch::arrived);
        connect(reply, &QNetworkReply::finished, this, &HeadWatch::arrived);
    }

    bool done() const { return m_done; }

signals:
    void headArrived();

private:
    void strike() {
        if (m_reply) {
            m_reply->abort();
        }
    }
    void arrived() {
        if (m_done) {
            return;
        }
        m_done = true;
        m_connect.stop();
        m_open.stop();
        m_head.stop();
        emit headArrived();
    }

    QPointer<QNetworkReply> m_reply;
    QTimer m_connect, m_open, m_head;
    bool m_done = false;
};

// Re-emits everything a body reader waits for as one signal.
class BodyEvents : public QObject {
    Q_OBJECT
public:
    explicit BodyEvents(QNetworkReply* reply) {
        connect(reply, &QNetworkReply::readyRead, this, &BodyEvents::changed);
        connect(reply, &QNetworkReply::finished, this, &BodyEvents::changed);
    }
signals:
    void changed();
};

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The coroutines below resume inside signal emissions of these objects, so they are never deleted
// on the spot; an unfinished reply is aborted first, which drops its connection.
struct LaterDeleter {
    void operator()(QObject* object) const {
        if (auto* reply = qobject_cast<QNetworkReply*>(object); reply && !reply->isFinished()) {
            reply->abort();
        }
        if (object) {
            object->deleteLater();
        }
    }
};
template <typename T> using LaterPtr = std::unique_ptr<T, LaterDeleter>;

} // namespace

std::optional<QString> normalizeUrl(const QString& raw) {
    QString text = raw.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    text.replace(QStringLiteral("\\/"), QStringLiteral("/"));
    text.replace(QLatin1Char(' '), QStringLiteral("%20"));
    if (text.startsWith(QLatin1String("//"))) {
        text.prepend(QStringLiteral("http:"));
    }
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))) {
        return text;
    }
    return std::nullopt;
}

void applyHeaders(QNetworkRequest& request, const QUrl& address) {
    request.setRawHeader("user-agent",
                         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                         "Gecko) Chrome/125.0 Safari/537.36");
    request.setRawHeader("accept", "image/avif,image/webp,image/apng,image/svg+xml,image/*,*/*;q=0.8");
    request.setRawHeader("accept-language", "en-US,en;q=0.9");
    request.setRawHeader(
        "referer", (address.scheme() + QStringLiteral("://") + address.host() + QLatin1Char('/')).toUtf8());
}

QCoro::Task<QByteArray> readResponse(QNetworkReply* reply, qint64 maxBytes) {
    QByteArray buffer;
    LaterPtr<BodyEvents> events(new BodyEvents(reply));
    while (true) {
        if (reply->bytesAvailable() > 0) {
            buffer += reply->readAll();
            if (buffer.size() > maxBytes) {
                reply->abort();
                co_return buffer;
            }
        }
        if (reply->isFinished()) {
            buffer += reply->readAll();
            co_return buffer;
        }
        co_await qCoro(events.get(), &BodyEvents::changed);
    }
}

QCoro::Task<std::optional<QByteArray>> fetch(QNetworkAccessManager& network, QString address, Limits limits) {
    QUrl current(address);
    if (!current.isValid() || current.scheme().isEmpty() || current.host().isEmpty()) {
        co_return std::nullopt;
    }
    for (int attempt = 0; attempt < limits.maxRequests; ++attempt) {
        QNetworkRequest request(current);
        applyHeaders(request, current);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        LaterPtr<QNetworkReply> reply(network.get(request));
        // Bounds what the network layer holds ahead of this reader.
        reply->setReadBufferSize(1024 * 1024);

        LaterPtr<HeadWatch> watch(new HeadWatch(reply.get(), limits));
        if (!watch->done()) {
            co_await qCoro(watch.get(), &HeadWatch::headArrived);
        }
        if (reply->isFinished() && reply->error() != QNetworkReply::NoError &&
            !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            co_return std::nullopt; // time-out, refused connection, TLS failure
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status <= 299) {
            QByteArray body = co_await readResponse(reply.get(), limits.maxBodyBytes);
            if (body.isEmpty()) {
                co_return std::nullopt;
            }
            co_return body;
        }
        if (isRedirect(status)) {
            const QString location = QString::fromUtf8(reply->rawHeader("location")).trimmed();
            co_await readResponse(reply.get(), limits.maxBodyBytes);
            if (location.isEmpty()) {
                co_return std::nullopt;
            }
            const QUrl next = current.resolved(QUrl(location));
            if (!next.isValid()) {
                co_return std::nullopt;
            }
            current = next;
            continue;
        }
        co_await readResponse(reply.get(), limits.maxBodyBytes);
        co_return std::nullopt;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> load(QNetworkAccessManager& network, QString address, Limits limits) {
    if (auto bytes = co_await fetch(network, address, limits)) {
        co_return bytes;
    }
    QString other;
    if (address.startsWith(QLatin1String("http://"))) {
        other = QStringLiteral("https://") + address.mid(7);
    } else if (address.startsWith(QLatin1String("https://"))) {
        other = QStringLiteral("http://") + address.mid(8);
    } else {
        co_return std::nullopt;
    }
    co_return co_await fetch(network, other, limits);
}

} // namespace solvanta::artwork

#include "artwork_loader.moc"
