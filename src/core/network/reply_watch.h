#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QNetworkReply;
class QNetworkRequest;

namespace solvanta {

// The time limits of one HTTP reply. A limit of zero is off.
struct ReplyTimeLimits {
    // Each TCP connect, from its start until the request is on its way.
    std::chrono::milliseconds connect{0};
    // From the start until the request has been sent.
    std::chrono::milliseconds send{0};
    // From the start until the final response head has arrived (followed redirects included).
    std::chrono::milliseconds head{0};
    // The longest silence once the request has been sent: no head and no body byte for this long.
    std::chrono::milliseconds stall{0};
};

// Which limit ended a reply.
enum class ReplyLimit { none, connect, send, head, stall };

// A redirect may lead only to another http or https address with a host. Any other scheme (file:,
// which on Windows reaches network shares, ftp:, data:, ...) is never followed.
bool isFollowableRedirect(const QUrl& target);

// Makes the transport ask before following a redirect, so that a ReplyWatch can check each target.
// `maxRedirects` bounds the hops.
void askBeforeRedirects(QNetworkRequest& request, int maxRedirects);

// Watches one reply: enforces its time limits by aborting it, and decides the redirects the
// transport asks about (askBeforeRedirects): followable targets that do not go from https to http
// are allowed, anything else ends the reply. Lives as a child of the reply.
//
// Aborts are delivered through the event loop, so no reply is aborted inside one of its own signals.
class ReplyWatch : public QObject {
public:
    ReplyWatch(QNetworkReply* reply, ReplyTimeLimits limits);

    ReplyLimit struck() const { return m_struck; }
    bool refusedRedirect() const { return m_refusedRedirect; }

    // Ends the reply now (queued), as any limit does; for readers that have seen enough or too much.
    void abortReply();

private:
    void strike(ReplyLimit limit);
    void progress();
    void redirected(const QUrl& target);

    QNetworkReply* m_reply;
    QTimer m_connect, m_send, m_head, m_stall;
    QUrl m_lastAddress; // the target of the last allowed redirect
    ReplyLimit m_struck = ReplyLimit::none;
    bool m_refusedRedirect = false;
    bool m_aborting = false;
};

} // namespace solvanta
