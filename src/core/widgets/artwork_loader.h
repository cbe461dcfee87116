#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;
class QUrl;

namespace solvanta::artwork {

// The limits of one artwork download.
struct Limits {
    // From the start of connecting until the request is on its way.
    std::chrono::milliseconds connect{8000};
    // From opening the request until it has been sent.
    std::chrono::milliseconds open{10000};
    // From sending the request until the response head has arrived; also the longest silence
    // while the body arrives, so that a server that stops sending frees its slot.
    std::chrono::milliseconds head{15000};
    // Requests per address: the first and at most four redirect hops.
    int maxRequests = 5;
    // A body is cut as soon as more than this has arrived.
    qint64 maxBodyBytes = 8 * 1024 * 1024;
};

// Ends the downloads started with it. The owner of a network client stops its downloads before
// the client goes: a download left waiting on a reply that is gone would never end, and would keep
// its buffers for the rest of the run.
class Stopper : public QObject {
    Q_OBJECT
public:
    // Aborts the request of every running download, which then ends with nothing before this
    // returns. A download started with it afterwards ends at once, without a request.
    void stop();
    bool stopped() const { return m_stopped; }

signals:
    void stopping();

private:
    bool m_stopped = false;
};

// The address of an image as playlists write it, made requestable: trimmed, "\/" read as "/",
// blanks as "%20", "//host/..." as http. Only "http://" and "https://" (lower case) addresses are
// used; anything else gives nothing.
std::optional<QString> normalizeUrl(const QString& raw);

// The same address over the other scheme (http <-> https); nothing for any other address.
std::optional<QString> otherSchemeAddress(const QString& address);

// Browser-like request headers for an image address (user agent, accept, language, referer).
void applyHeaders(QNetworkRequest& request, const QUrl& address);

// One download with manual redirects under the limits; nothing on any failure or once `stopper`
// (when given) has stopped.
QCoro::Task<std::optional<QByteArray>> fetch(QNetworkAccessManager& network, QString address, Limits limits,
                                             const Stopper* stopper = nullptr);

// `fetch`, then once more with the other scheme when the first try gave nothing.
QCoro::Task<std::optional<QByteArray>> load(QNetworkAccessManager& network, QString address, Limits limits,
                                            const Stopper* stopper = nullptr);

} // namespace solvanta::artwork
