/*
 * Turns the signals of one reply into timer starts and stops, and into a yes or no for each
 * redirect. A timer that runs out records its limit and then takes the same abort path as a
 * refused redirect or a reader that has enough. The abort is queued and happens at most once, so
 * the owner reads struck() and refusedRedirect() after the reply has finished. Redirects are
 * judged only for requests prepared with askBeforeRedirects before sending.
 */
#include "core/network/reply_watch.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace solvanta {

namespace {

// For a request with another policy, the watch treats each head as final and leaves redirects
// alone.
bool asksBeforeRedirects(const QNetworkReply& reply) {
    return reply.request().attribute(QNetworkRequest::RedirectPolicyAttribute).toInt() ==
           QNetworkRequest::UserVerifiedRedirectPolicy;
}

// A head after which the transport goes on to another address: not the final one.
bool isIntermediateHead(const QNetworkReply& reply) {
    if (!asksBeforeRedirects(reply)) {
        return false;
    }
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400 && reply.hasRawHeader("Location");
}

} // namespace

bool isFollowableRedirect(const QUrl& target) {
    const QString scheme = target.scheme().toLower();
    return target.isValid() && (scheme == u"http" || scheme == u"https") && !target.host().isEmpty();
}

void askBeforeRedirects(QNetworkRequest& request, int maxRedirects) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
}

ReplyWatch::ReplyWatch(QNetworkReply* reply, ReplyTimeLimits limits)
    : QObject(reply)
    , m_reply(reply) {
    const std::pair<QTimer*, std::chrono::milliseconds> timers[] = {{&m_connect, limits.connect},
                                                                    {&m_send, limits.send},
                                                                    {&m_head, limits.head},
                                                                    {&m_stall, limits.stall}};
    for (const auto& [timer, limit] : timers) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(limit);
    }
    connect(&m_connect, &QTimer::timeout, this, [this] { strike(ReplyLimit::connect); });
    connect(&m_send, &QTimer::timeout, this, [this] { strike(ReplyLimit::send); });
    connect(&m_head, &QTimer::timeout, this, [this] { strike(ReplyLimit::head); });
    connect(&m_stall, &QTimer::timeout, this, [this] { strike(ReplyLimit::stall); });

    // Unlike send and head, this timer starts with the socket, and starts afresh for each connect,
    // so a redirect to a new host gets the full limit.
    if (limits.connect.count() > 0) {
        connect(reply, &QNetworkReply::socketStartedConnecting, &m_connect, qOverload<>(&QTimer::start));
    }
    // Silence counts only from here, since no answer can be expected earlier. With a stall limit
    // of zero the timer stays inactive and progress() does nothing.
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        m_connect.stop();
        m_send.stop();
        if (m_stall.interval() > 0) {
            m_stall.start();
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        // The head timer keeps running over a redirect's head, so all hops share one limit.
        if (!isIntermediateHead(*m_reply)) {
            m_head.stop();
        }
        progress();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        m_head.stop();
        progress();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::progress);
    connect(reply, &QNetworkReply::redirected, this, &ReplyWatch::redirected);
    // The reply object can outlive its transfer; a timer left running would then record a limit
    // that ended nothing.
    connect(reply, &QNetworkReply::finished, this, [this] {
        for (QTimer* timer : {&m_connect, &m_send, &m_head, &m_stall}) {
            timer->stop();
        }
    });
    if (limits.send.count() > 0) {
        m_send.start();
    }
    if (limits.head.count() > 0) {
        m_head.start();
    }
}

void ReplyWatch::abortReply() {
    if (m_aborting) {
        return;
    }
    m_aborting = true;
    for (QTimer* timer : {&m_connect, &m_send, &m_head, &m_stall}) {
        timer->stop();
    }
    // The reply is the context object, so the queued call is dropped if the reply is deleted
    // first.
    QMetaObject::invokeMethod(
        m_reply,
        [reply = m_reply] {
            // A reply that failed already ends by itself; aborting it would report a second error.
            if (!reply->isFinished() && reply->error() == QNetworkReply::NoError) {
                reply->abort();
            }
        },
        Qt::QueuedConnection);
}

void ReplyWatch::strike(ReplyLimit limit) {
    // The first cause stays. A limit that runs out after a reader's abort is not recorded, so a
    // deliberate stop does not look like a time-out.
    if (m_struck == ReplyLimit::none && !m_aborting) {
        m_struck = limit;
    }
    abortReply();
}

void ReplyWatch::progress() {
    // Restarting only an active timer keeps early signals from starting the stall limit before the
    // request is out, or again after an abort.
    if (m_stall.isActive()) {
        m_stall.start();
    }
}

void ReplyWatch::redirected(const QUrl& target) {
    if (!asksBeforeRedirects(*m_reply)) {
        return;
    }
    // The address the redirect leaves: the one before this hop (the reply may already show the target).
    const QUrl from = m_lastAddress.isEmpty() ? m_reply->request().url() : m_lastAddress;
    // A chain from http to https and back to http is refused at the second hop, because
    // m_lastAddress then holds the https address.
    const bool downgrade = from.scheme().toLower() == u"https" && target.scheme().toLower() == u"http";
    if (!isFollowableRedirect(target) || downgrade) {
        m_refusedRedirect = true;
        abortReply();
        return;
    }
    m_lastAddress = target;
    // The transport holds the redirect until this signal arrives; without it the hop would not be
    // followed.
    emit m_reply->redirectAllowed();
}

} // namespace solvanta
