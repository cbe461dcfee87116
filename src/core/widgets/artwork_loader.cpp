#include "core/widgets/artwork_loader.h"

#include "core/network/reply_watch.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <coroutine>
#include <memory>
#include <utility>

namespace solvanta::artwork {

namespace {

// Wakes the coroutine that reads a reply whenever the reply has news (its head, body bytes, its
// end). The time limits are the reply's ReplyWatch's.
//
// Wake-ups are delivered queued and at most one at a time: the reply often reports several
// things within one emission (bytes and end), and a coroutine must neither resume inside the
// reply's own signal nor be resumed twice. Only a stop resumes it at once: a stop never comes from
// inside the reply's signals, and its caller counts on the download having ended when it returns.
class ReplyWaker : public QObject {
public:
    ReplyWaker(QNetworkReply* reply, const Stopper* stopper)
        : m_reply(reply) {
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWaker::wake);
        connect(reply, &QNetworkReply::readyRead, this, &ReplyWaker::wake);
        connect(reply, &QNetworkReply::finished, this, &ReplyWaker::wake);
        if (stopper) {
            connect(stopper, &Stopper::stopping, this, &ReplyWaker::stop);
        }
    }

    // Suspends the reading coroutine until the reply has news.
    auto next() {
        struct Awaiter {
            ReplyWaker* waker;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { waker->m_waiter = handle; }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

private:
    void wake() {
        if (!m_waiter || m_wakePosted) {
            return;
        }
        m_wakePosted = true;
        // The waker lives in the waiting coroutine's frame, which cannot end while it waits.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = QPointer<ReplyWaker>(this)] {
                if (self) {
                    self->resumeWaiter();
                }
            },
            Qt::QueuedConnection);
    }

    // The reply ends as aborted, which every reading loop takes as its end.
    void stop() {
        if (!m_reply->isFinished()) {
            m_reply->abort();
        }
        resumeWaiter();
    }

    void resumeWaiter() {
        m_wakePosted = false;
        if (const std::coroutine_handle<> waiter = std::exchange(m_waiter, nullptr)) {
            waiter.resume();
        }
    }

    QNetworkReply* m_reply;
    std::coroutine_handle<> m_waiter;
    bool m_wakePosted = false;
};

// The time limits of one request: the head limit is also the longest silence in the body, so a
// server that stops sending frees its slot.
ReplyTimeLimits replyLimits(const Limits& limits) {
    return {.connect = limits.connect, .send = limits.open, .stall = limits.head};
}

// A reply is released later, never inside its own signals; an unfinished one is aborted first,
// which drops its connection.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (!reply->isFinished()) {
            reply->abort();
        }
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int statusOf(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

// The body of a reply: all of it, or what has arrived once it holds more than `maxBytes` (the
// rest is cancelled). Nothing when the transfer broke off before its end.
QCoro::Task<std::optional<QByteArray>> readResponse(QNetworkReply* reply, ReplyWaker& waker,
                                                    qint64 maxBytes) {
    QByteArray buffer;
    for (;;) {
        const bool finished = reply->isFinished();
        if (reply->isOpen()) { // an aborted reply is closed
            buffer += reply->readAll();
        }
        if (buffer.size() > maxBytes) {
            reply->abort();
            co_return buffer;
        }
        if (finished) {
            if (reply->error() != QNetworkReply::NoError && statusOf(*reply) / 100 == 2) {
                co_return std::nullopt;
            }
            co_return buffer;
        }
        co_await waker.next();
    }
}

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

std::optional<QString> otherSchemeAddress(const QString& address) {
    if (address.startsWith(QLatin1String("http://"))) {
        return QStringLiteral("https://") + address.mid(7);
    }
    if (address.startsWith(QLatin1String("https://"))) {
        return QStringLiteral("http://") + address.mid(8);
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

void Stopper::stop() {
    m_stopped = true;
    emit stopping();
}

QCoro::Task<std::optional<QByteArray>> fetch(QNetworkAccessManager& network, QString address, Limits limits,
                                             const Stopper* stopper) {
    QUrl current(address);
    if (!current.isValid() || current.scheme().isEmpty() || current.host().isEmpty()) {
        co_return std::nullopt;
    }
    for (int request = 0; request < limits.maxRequests; ++request) {
        if (stopper && stopper->stopped()) {
            co_return std::nullopt;
        }
        QNetworkRequest get(current);
        applyHeaders(get, current);
        get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        ReplyPtr reply(network.get(get));
        // Bounds what the network layer holds ahead of this reader.
        reply->setReadBufferSize(1024 * 1024);
        new ReplyWatch(reply.get(), replyLimits(limits));
        ReplyWaker waker(reply.get(), stopper);

        while (statusOf(*reply) == 0 && !reply->isFinished()) {
            co_await waker.next();
        }
        const int status = statusOf(*reply);
        if (status == 0) {
            co_return std::nullopt; // time-out, refused connection, TLS failure
        }
        if (status >= 200 && status <= 299) {
            std::optional<QByteArray> body = co_await readResponse(reply.get(), waker, limits.maxBodyBytes);
            if (!body || body->isEmpty()) {
                co_return std::nullopt;
            }
            co_return body;
        }
        if (!isRedirect(status)) {
            co_await readResponse(reply.get(), waker, limits.maxBodyBytes);
            co_return std::nullopt;
        }
        // Qt's HTTP layer keeps only the last of several "location" headers.
        const QString location = QString::fromUtf8(reply->rawHeader("location")).trimmed();
        co_await readResponse(reply.get(), waker, limits.maxBodyBytes);
        if (location.isEmpty()) {
            co_return std::nullopt;
        }
        const QUrl next = current.resolved(QUrl(location));
        if (!isFollowableRedirect(next)) {
            co_return std::nullopt;
        }
        current = next;
    }
    co_return std::nullopt; // the last answer was one more redirect
}

QCoro::Task<std::optional<QByteArray>> load(QNetworkAccessManager& network, QString address, Limits limits,
                                            const Stopper* stopper) {
    std::optional<QByteArray> bytes = co_await fetch(network, address, limits, stopper);
    if (bytes) {
        co_return bytes;
    }
    const std::optional<QString> other = otherSchemeAddress(address);
    if (!other) {
        co_return std::nullopt;
    }
    co_return co_await fetch(network, *other, limits, stopper);
}

} // namespace solvanta::artwork
