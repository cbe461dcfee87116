#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace solvanta::test {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as the server received it.
struct HttpRequest {
    QByteArray method;   // "GET", "HEAD", ...
    QByteArray target;   // path with query, exactly as sent ("/get.php?username=a")
    QByteArray path;     // target without the query ("/get.php")
    QByteArray query;    // text after the first "?", without it (empty when there is none)
    HttpHeaders headers; // in the order and case they arrived
    QByteArray body;
    int connectionId = 0; // requests on one keep-alive connection share the id

    // The first header of that name (case-insensitive), or an empty array.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    QByteArray userAgent() const { return header("User-Agent"); }
    // The header names in arrival order, original case.
    QList<QByteArray> headerNames() const;
};

// What the server answers. Build one with the factories, refine it with the `with...` setters.
struct HttpResponse {
    int status = 200;
    QByteArray reason;   // empty: the standard phrase for the status
    HttpHeaders headers; // sent in this order; Content-Length is added unless set or delimited by close
    QByteArray body;

    int headerDelayMs = 0;           // wait this long before sending anything
    int bytesPerInterval = 0;        // > 0: send the body in pieces of this size ...
    int intervalMs = 0;              // ... with this pause before every piece after the first
    bool endless = false;            // repeat `body` (or filler bytes when empty) until the client leaves
    bool closeWithoutAnswer = false; // read the request, then close the connection silently
    bool closeAfter = false;         // send "Connection: close" and close after this answer
    bool chunked = false;            // send the body with "Transfer-Encoding: chunked", one chunk a piece

    static HttpResponse ok(const QByteArray& body,
                           const QByteArray& contentType = "text/plain; charset=utf-8");
    static HttpResponse withStatus(int status, const QByteArray& body = {});
    // 302 by default; `location` may be absolute or relative, it is sent as given.
    static HttpResponse redirect(const QByteArray& location, int status = 302);
    static HttpResponse closeConnection();
    // An endless body in pieces of `bytesPerPiece` every `intervalMs` (0: as fast as the client reads).
    static HttpResponse endlessBody(int bytesPerPiece = 1024, int intervalMs = 0,
                                    const QByteArray& contentType = "video/mp2t");

    HttpResponse& withHeader(const QByteArray& name, const QByteArray& value);
    HttpResponse& withHeaderDelay(int ms);
    HttpResponse& withSlowBody(int bytes, int everyMs);
    HttpResponse& withCloseAfter();
    HttpResponse& withChunkedBody();
};

// An HTTP/1.1 server on 127.0.0.1 with a free port, answering on its own threads (one acceptor and
// one per connection), so a test may block its own thread while a client in another thread or
// process talks to it. Keep-alive is honoured unless the client or the answer asks for close.
//
// Which answer a request gets, first match wins:
//   1. a user-agent answer set for its path and its exact User-Agent (setUserAgentRoute);
//   2. the route for its exact path, query ignored (setRoute with an answer or a handler);
//   3. a file below a served folder (serveDirectory), with Range support and content types;
//   4. the fallback answer (404 unless setFallback changed it).
// A HEAD request gets the same headers as GET without the body.
//
// Handlers run on the connection's thread and must be thread-safe. All methods are thread-safe.
// The destructor stops the server: endless and slow bodies end, every connection closes.
class LoopbackHttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    LoopbackHttpServer(); // listens at once; port() is valid after the constructor
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // baseUrl() + pathAndQuery ("/list.m3u?x=1")
    QString url(const QString& pathAndQuery) const;

    void setRoute(const QByteArray& path, const HttpResponse& response);
    void setRoute(const QByteArray& path, Handler handler);
    void setUserAgentRoute(const QByteArray& path, const QByteArray& userAgent, const HttpResponse& response);
    void removeRoute(const QByteArray& path); // the route and its user-agent answers
    // Files of `folder` are served below `urlPrefix` ("/hls" -> "/hls/index.m3u8").
    void serveDirectory(const QByteArray& urlPrefix, const QString& folder);
    void setFallback(const HttpResponse& response);

    // The log of every complete request received, oldest first.
    QList<HttpRequest> requests() const;
    QList<HttpRequest> requestsTo(const QByteArray& path) const; // exact path, query ignored
    int requestCount() const;
    void clearRequests();
    // Waits (processing the caller's Qt events) until the log holds at least `count` requests.
    bool waitForRequests(int count, int timeoutMs = 10000) const;
    // Number of connections accepted so far.
    int connectionCount() const { return m_connectionCount.load(); }

    static QByteArray contentTypeFor(const QString& fileName);

private:
    struct Route {
        std::optional<HttpResponse> response;
        Handler handler;
        std::map<QByteArray, HttpResponse> byUserAgent;
    };
    class Listener;

    void startConnection(qintptr descriptor);
    void serveConnection(qintptr descriptor, int connectionId);
    HttpResponse answerFor(const HttpRequest& request) const;
    std::optional<HttpResponse> fileAnswer(const HttpRequest& request) const;
    void record(const HttpRequest& request);

    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connectionCount{0};
    quint16 m_port = 0;
    std::thread m_acceptor;

    mutable std::mutex m_mutex; // guards everything below
    std::map<QByteArray, Route> m_routes;
    std::vector<std::pair<QByteArray, QString>> m_folders;
    HttpResponse m_fallback;
    QList<HttpRequest> m_log;
    std::vector<std::thread> m_connections;
};

} // namespace solvanta::test
