#include "features/player/data/stream_reachability_probe.h"

#include "core/network/reply_watch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace solvanta {

namespace {

// One client for every probe of the thread, kept until the thread ends. A client of its own per
// probe would be closed right after the probe, and closing a client whose connection a server
// keeps feeding stalls the calling thread for up to five seconds while the client's network thread
// winds down. Every probe drops its connections itself, so nothing is carried over but the client.
QNetworkAccessManager& probeClient() {
    static thread_local QPointer<QNetworkAccessManager> client;
    if (!client) {
        QThread* thread = QThread::currentThread();
        QCoreApplication* application = QCoreApplication::instance();
        const bool applicationThread = application != nullptr && application->thread() == thread;
        client = new QNetworkAccessManager(applicationThread ? application : nullptr);
        if (!applicationThread) {
            QObject::connect(thread, &QThread::finished, client, &QObject::deleteLater);
        }
    }
    return *client;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One probe: a request, possibly a chain of them along redirects, each connection given the connect
// limit and the whole chain the header limit. Ends exactly once with the address to open.
//
// Awaited directly: the waiting open goes on inside the signal that brought the answer, not one
// turn of the event loop later. A turn can cost a whole frame of the picture still playing (the UI
// thread waits for the renderer at each frame), and the probe sits in every channel switch.
class ProbeRun : public QObject {
public:
    ProbeRun(QString address, PlayerRequestHeaders headers, StreamProbeLimits limits)
        : m_address(std::move(address))
        , m_headers(std::move(headers))
        , m_limits(limits) {}

    void start() {
        m_headerDeadline.setRemainingTime(m_limits.headers, Qt::PreciseTimer);
        send(QUrl(m_address));
    }

    // Ends the run once its result is taken.
    struct Awaiter {
        ProbeRun* run;
        bool await_ready() const noexcept { return run->m_result.has_value(); }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { run->m_waiting = waiting; }
        ProbedStream await_resume() {
            ProbedStream result = std::move(*run->m_result);
            run->deleteLater();
            return result;
        }
    };
    Awaiter ended() {
        Awaiter awaiter;
        awaiter.run = this;
        return awaiter;
    }

private:
    void send(const QUrl& url) {
        m_current = url;
        QNetworkRequest request(url);
        // Redirects are followed here, one by one, to count them and keep the last target.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Only the range and the stream headers go out: no cookie of an earlier answer is sent
        // along, and none is kept.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setRawHeader("range", "bytes=0-1");
        for (const auto& [name, value] : m_headers) {
            request.setRawHeader(name.toUtf8(), value.toUtf8());
        }
        m_reply = probeClient().get(request);
        // The body is never read: a tiny buffer makes the client stop taking it off the socket.
        m_reply->setReadBufferSize(16);
        // Each connection has the connect limit; the header limit spans the whole redirect chain.
        // A limit that strikes aborts the reply, which ends the probe with the address unchanged.
        const auto left = std::max(
            std::chrono::milliseconds(1),
            std::chrono::ceil<std::chrono::milliseconds>(m_headerDeadline.remainingTimeAsDuration()));
        new ReplyWatch(m_reply, {.connect = m_limits.connect, .head = left});
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { headersArrived(); });
        // A refusal can end the reply without a separate headers signal (the client handles 401 itself).
        connect(m_reply, &QNetworkReply::finished, this, [this] {
            finish(m_address, m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        });
    }

    void headersArrived() {
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = m_reply->rawHeader("Location");
        if (!isRedirect(status) || location.isEmpty()) {
            finish(m_redirects > 0 ? m_current.toString(QUrl::FullyEncoded) : m_address, status);
            return;
        }
        if (++m_redirects > m_limits.maxRedirects) {
            finish(m_address);
            return;
        }
        const QUrl next = m_current.resolved(QUrl::fromEncoded(location));
        if (!isFollowableRedirect(next)) {
            // Only http and https are followed: a server must not send the player to a local file or share.
            finish(m_address);
            return;
        }
        dropReply();
        send(next);
    }

    void dropReply() {
        if (m_reply != nullptr) {
            disconnect(m_reply, nullptr, this, nullptr);
            // Closes the connection right after the signal that brought the headers returns (an abort
            // inside it confuses the reply): a server that keeps sending never holds the open up.
            QNetworkReply* reply = m_reply;
            m_reply = nullptr;
            QTimer::singleShot(0, reply, [reply] {
                reply->abort();
                reply->deleteLater();
            });
        }
    }

    void finish(const QString& result, int status = 0) {
        if (m_result) {
            return;
        }
        dropReply();
        m_result = ProbedStream{result, status};
        // The reply is already let go of (dropReply), so the open may go on from here.
        if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, nullptr)) {
            waiting.resume();
        }
    }

    QString m_address;
    PlayerRequestHeaders m_headers;
    StreamProbeLimits m_limits;
    QNetworkReply* m_reply = nullptr;
    QUrl m_current;
    int m_redirects = 0;
    QDeadlineTimer m_headerDeadline;
    std::optional<ProbedStream> m_result;
    std::coroutine_handle<> m_waiting;
};

} // namespace

QCoro::Task<ProbedStream> probeStream(QString address, StreamProbeLimits limits) {
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        co_return ProbedStream{address, 0};
    }
    auto* run = new ProbeRun(address, streamHttpHeaders(address), limits);
    run->start();
    co_return co_await run->ended();
}

QCoro::Task<QString> resolvedStreamUrl(QString address, StreamProbeLimits limits) {
    const ProbedStream probed = co_await probeStream(std::move(address), limits);
    co_return probed.address;
}

QString withProbedRefusal(const QString& error, int status) {
    if ((status != 401 && status != 403) ||
        error.contains(QLatin1String("HTTP error"), Qt::CaseInsensitive)) {
        return error;
    }
    return QStringLiteral("HTTP error %1: %2").arg(status).arg(error);
}

} // namespace solvanta
