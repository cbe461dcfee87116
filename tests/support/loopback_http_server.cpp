#include "support/loopback_http_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <chrono>
#include <future>

namespace solvanta::test {

namespace {

// The longest single wait on a socket before the stop flag is looked at again, so it bounds how
// long the destructor waits for an idle connection.
constexpr int kPollMs = 20;
constexpr qsizetype kMaxHeaderBytes = 256 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

bool headerIs(const QByteArray& a, const char* b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first match wins, and a missing header looks the same as an empty one; hasHeaderNamed tells
// the two apart.
QByteArray findHeader(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool hasHeaderNamed(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// ---- HttpRequest ----

QByteArray HttpRequest::header(const QByteArray& name) const {
    return findHeader(headers, name);
}

bool HttpRequest::hasHeader(const QByteArray& name) const {
    return hasHeaderNamed(headers, name);
}

QList<QByteArray> HttpRequest::headerNames() const {
    QList<QByteArray> names;
    names.reserve(headers.size());
    for (const auto& header : headers) {
        names.append(header.first);
    }
    return names;
}

// ---- HttpResponse ----

HttpResponse HttpResponse::ok(const QByteArray& body, const QByteArray& contentType) {
    HttpResponse response;
    response.body = body;
    if (!contentType.isEmpty()) {
        response.withHeader("Content-Type", contentType);
    }
    return response;
}

HttpResponse HttpResponse::withStatus(int status, const QByteArray& body) {
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

HttpResponse HttpResponse::redirect(const QByteArray& location, int status) {
    HttpResponse response;
    response.status = status;
    response.withHeader("Location", location);
    return response;
}

HttpResponse HttpResponse::closeConnection() {
    HttpResponse response;
    response.closeWithoutAnswer = true;
    return response;
}

// Leaves the body empty, for which serveConnection sends filler bytes; a body set afterwards is
// repeated instead. An interval of 0 sends the pieces without a pause.
HttpResponse HttpResponse::endlessBody(int bytesPerPiece, int intervalMs, const QByteArray& contentType) {
    HttpResponse response;
    response.endless = true;
    response.bytesPerInterval = bytesPerPiece > 0 ? bytesPerPiece : 1024;
    response.intervalMs = intervalMs;
    response.withHeader("Content-Type", contentType);
    return response;
}

// Appends and does not replace, so the same name given twice is sent twice, as several Set-Cookie
// headers need.
HttpResponse& HttpResponse::withHeader(const QByteArray& name, const QByteArray& value) {
    headers.append({name, value});
    return *this;
}

HttpResponse& HttpResponse::withHeaderDelay(int ms) {
    headerDelayMs = ms;
    return *this;
}

// With 1000 bytes a piece, a body of 2500 goes out as 1000, 1000 and 500, with the pause before
// the second and the third. A size of 0 sends the body in one go.
HttpResponse& HttpResponse::withSlowBody(int bytes, int everyMs) {
    bytesPerInterval = bytes;
    intervalMs = everyMs;
    return *this;
}

HttpResponse& HttpResponse::withChunkedBody() {
    chunked = true;
    return *this;
}

HttpResponse& HttpResponse::withCloseAfter() {
    closeAfter = true;
    return *this;
}

// ---- the listening socket, living on the acceptor thread ----

class LoopbackHttpServer::Listener : public QTcpServer {
public:
    explicit Listener(LoopbackHttpServer* owner)
        : m_owner(owner) {}

protected:
    // Takes the raw descriptor and makes no socket here, because the socket has to be created on
    // the thread that will use it.
    void incomingConnection(qintptr descriptor) override { m_owner->startConnection(descriptor); }

private:
    LoopbackHttpServer* m_owner;
};

// ---- server ----

LoopbackHttpServer::LoopbackHttpServer() {
    m_fallback = HttpResponse::withStatus(404, "not found");
    std::promise<quint16> portPromise;
    auto portFuture = portPromise.get_future();
    // The constructor waits on the future below, so the port is known and the server listens
    // before a test can ask for its address. A port of 0 reports that listening failed.
    m_acceptor = std::thread([this, &portPromise] {
        Listener listener(this);
        // Port 0 lets the system choose a free one, so test programs can run side by side.
        if (!listener.listen(QHostAddress::LocalHost, 0)) {
            portPromise.set_value(0);
            return;
        }
        portPromise.set_value(listener.serverPort());
        while (!m_stopping.load()) {
            // This thread runs no event loop; the call itself accepts a waiting connection and
            // leads to incomingConnection.
            listener.waitForNewConnection(kPollMs);
        }
        listener.close();
    });
    m_port = portFuture.get();
    if (m_port == 0) {
        m_acceptor.join();
        qFatal("loopback HTTP server: cannot listen on 127.0.0.1");
    }
}

// The order matters: the flag first, then the acceptor, so that no connection can be added while
// the others are collected and joined.
LoopbackHttpServer::~LoopbackHttpServer() {
    m_stopping.store(true);
    m_acceptor.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_mutex);
        // The threads are moved out so that the joins run without the lock. A connection thread
        // may still need m_mutex in record or answerFor, and joining it while holding the mutex
        // would block both for good.
        connections.swap(m_connections);
    }
    for (auto& connection : connections) {
        connection.join();
    }
}

QString LoopbackHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString LoopbackHttpServer::url(const QString& pathAndQuery) const {
    return baseUrl() + pathAndQuery;
}

// Replaces a handler set earlier for the path, as the other overload replaces a fixed response;
// answers set for single user agents stay in both cases.
void LoopbackHttpServer::setRoute(const QByteArray& path, const HttpResponse& response) {
    std::lock_guard lock(m_mutex);
    auto& route = m_routes[path];
    route.response = response;
    route.handler = nullptr;
}

void LoopbackHttpServer::setRoute(const QByteArray& path, Handler handler) {
    std::lock_guard lock(m_mutex);
    auto& route = m_routes[path];
    route.response.reset();
    route.handler = std::move(handler);
}

// The user agent has to match exactly. If the path has no other answer, requests from other agents
// go on to the folders and the fallback.
void LoopbackHttpServer::setUserAgentRoute(const QByteArray& path, const QByteArray& userAgent,
                                           const HttpResponse& response) {
    std::lock_guard lock(m_mutex);
    m_routes[path].byUserAgent[userAgent] = response;
}

void LoopbackHttpServer::removeRoute(const QByteArray& path) {
    std::lock_guard lock(m_mutex);
    m_routes.erase(path);
}

void LoopbackHttpServer::serveDirectory(const QByteArray& urlPrefix, const QString& folder) {
    std::lock_guard lock(m_mutex);
    QByteArray prefix = urlPrefix;
    // The prefix is kept without its final slash, since fileAnswer adds one when comparing:
    // "/media/" is stored as "/media" and does not match "/media2/a.ts". A plain "/" becomes empty
    // and matches all paths that begin with a slash.
    while (prefix.endsWith('/')) {
        prefix.chop(1);
    }
    m_folders.emplace_back(prefix, QDir(folder).absolutePath());
}

void LoopbackHttpServer::setFallback(const HttpResponse& response) {
    std::lock_guard lock(m_mutex);
    m_fallback = response;
}

QList<HttpRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}

QList<HttpRequest> LoopbackHttpServer::requestsTo(const QByteArray& path) const {
    std::lock_guard lock(m_mutex);
    QList<HttpRequest> matching;
    for (const auto& request : m_log) {
        if (request.path == path) {
            matching.append(request);
        }
    }
    return matching;
}

int LoopbackHttpServer::requestCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_log.size());
}

void LoopbackHttpServer::clearRequests() {
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

// Counts the whole log since the last clearRequests, not the requests that arrive during the wait.
bool LoopbackHttpServer::waitForRequests(int count, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    while (requestCount() < count) {
        if (deadline.hasExpired()) {
            return false;
        }
        if (QCoreApplication::instance() != nullptr) {
            // The client under test often lives on this thread and needs its events handled to
            // send anything at all.
            QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMs);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void LoopbackHttpServer::record(const HttpRequest& request) {
    std::lock_guard lock(m_mutex);
    m_log.append(request);
}

QByteArray LoopbackHttpServer::contentTypeFor(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"m3u8")
        return "application/vnd.apple.mpegurl";
    if (suffix == u"m3u")
        return "audio/x-mpegurl";
    if (suffix == u"ts")
        return "video/mp2t";
    if (suffix == u"mp4" || suffix == u"m4s")
        return "video/mp4";
    if (suffix == u"mkv")
        return "video/x-matroska";
    if (suffix == u"aac")
        return "audio/aac";
    if (suffix == u"json")
        return "application/json";
    if (suffix == u"xml")
        return "application/xml";
    if (suffix == u"txt")
        return "text/plain; charset=utf-8";
    if (suffix == u"html")
        return "text/html; charset=utf-8";
    if (suffix == u"jpg" || suffix == u"jpeg")
        return "image/jpeg";
    if (suffix == u"png")
        return "image/png";
    if (suffix == u"gif")
        return "image/gif";
    if (suffix == u"webp")
        return "image/webp";
    if (suffix == u"svg")
        return "image/svg+xml";
    return "application/octet-stream";
}

// Looks in a fixed order: the answer for this user agent, the fixed response, the handler, the
// served folders, the fallback.
HttpResponse LoopbackHttpServer::answerFor(const HttpRequest& request) const {
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_routes.find(request.path);
        if (found != m_routes.end()) {
            const Route& route = found->second;
            const auto byAgent = route.byUserAgent.find(request.userAgent());
            if (byAgent != route.byUserAgent.end()) {
                return byAgent->second;
            }
            if (route.response) {
                return *route.response;
            }
            handler = route.handler;
        }
    }
    if (handler) {
        // Called on the connection's thread with the lock released, so a handler may itself set
        // routes or read the log, and a slow one does not hold up other connections. Handlers of
        // parallel connections can run at the same time and must guard what they share.
        return handler(request);
    }
    if (auto file = fileAnswer(request)) {
        return *file;
    }
    std::lock_guard lock(m_mutex);
    return m_fallback;
}

// Works on a copy of the folder list, so files are read without the lock. A file missing in one
// folder is looked for in the next folder whose prefix matches; no value means that none had it.
std::optional<HttpResponse> LoopbackHttpServer::fileAnswer(const HttpRequest& request) const {
    std::vector<std::pair<QByteArray, QString>> folders;
    {
        std::lock_guard lock(m_mutex);
        folders = m_folders;
    }
    for (const auto& [prefix, folder] : folders) {
        if (!request.path.startsWith(prefix + '/')) {
            continue;
        }
        // Decoded before the check below, so that "%2e%2e" is seen as ".." as well.
        const QString relative = QUrl::fromPercentEncoding(request.path.mid(prefix.size() + 1));
        const QStringList segments = relative.split(u'/');
        if (relative.isEmpty() || segments.contains(QStringLiteral("..")) || relative.contains(u'\\')) {
            return HttpResponse::withStatus(403, "forbidden");
        }
        QFile file(folder + u'/' + relative);
        if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray content = file.readAll();
        const qint64 size = content.size();
        HttpResponse response = HttpResponse::ok({}, contentTypeFor(relative));
        response.withHeader("Accept-Ranges", "bytes");
        const QByteArray range = request.header("Range").trimmed();
        // Without a range, or with several, the whole file is sent with status 200, which HTTP
        // allows a server to do.
        if (!range.startsWith("bytes=") || range.contains(',')) {
            response.body = content;
            return response;
        }
        // One range: "a-b", "a-" or "-n".
        const QByteArray spec = range.mid(6);
        const qsizetype dash = spec.indexOf('-');
        bool okFirst = false;
        bool okLast = false;
        // In "-200" the part before the dash is empty, so okFirst stays false; in "900-" the same
        // happens to okLast.
        qint64 first = spec.left(dash).toLongLong(&okFirst);
        qint64 last = spec.mid(dash + 1).toLongLong(&okLast);
        if (dash < 0 || (!okFirst && !okLast)) {
            response.body = content;
            return response;
        }
        // For a file of 1000 bytes "-200" becomes 800 to 999, "900-" becomes 900 to 999 and
        // "0-5000" becomes 0 to 999. A suffix longer than the file starts at 0.
        if (!okFirst) { // suffix range
            first = qMax<qint64>(0, size - last);
            last = size - 1;
        } else if (!okLast || last >= size) {
            last = size - 1;
        }
        if (first >= size || first > last) {
            HttpResponse unsatisfiable = HttpResponse::withStatus(416);
            unsatisfiable.withHeader("Content-Range", "bytes */" + QByteArray::number(size));
            return unsatisfiable;
        }
        response.status = 206;
        // Both ends are included, hence the 1: "0-99" is 100 bytes.
        response.body = content.mid(first, last - first + 1);
        response.withHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' +
                                                 QByteArray::number(last) + '/' + QByteArray::number(size));
        return response;
    }
    return std::nullopt;
}

// Runs on the acceptor thread. A finished thread stays in m_connections until the destructor joins
// it.
void LoopbackHttpServer::startConnection(qintptr descriptor) {
    const int connectionId = ++m_connectionCount;
    std::lock_guard lock(m_mutex);
    m_connections.emplace_back(
        [this, descriptor, connectionId] { serveConnection(descriptor, connectionId); });
}

// Uses blocking calls on a socket that belongs to this thread. The buffer outlives a single
// request: bytes read past its end are the start of the next one on the same connection.
void LoopbackHttpServer::serveConnection(qintptr descriptor, int connectionId) {
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(descriptor)) {
        return;
    }
    QByteArray buffer;

    const auto connected = [&] {
        return socket.state() == QAbstractSocket::ConnectedState;
    };
    // Reads more bytes into the buffer; false when the peer left or the server stops.
    const auto readMore = [&]() -> bool {
        while (!m_stopping.load()) {
            if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(kPollMs)) {
                buffer += socket.readAll();
                return true;
            }
            if (!connected()) {
                buffer += socket.readAll();
                return false;
            }
        }
        return false;
    };
    // Waits until the bytes have left the socket's own queue, so that pauses between pieces show
    // on the wire. A wait that merely times out is tried again while the peer is connected.
    const auto writeAll = [&](const QByteArray& bytes) -> bool {
        if (socket.write(bytes) != bytes.size()) {
            return false;
        }
        while (socket.bytesToWrite() > 0) {
            if (m_stopping.load() || (!socket.waitForBytesWritten(kPollMs) && !connected())) {
                return false;
            }
        }
        return true;
    };
    // Sleeps in steps of at most 5 ms, so that a long delay does not hold up the destructor.
    const auto pause = [&](int ms) -> bool {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (m_stopping.load()) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(qMin<qint64>(5, deadline.remainingTime())));
        }
        return true;
    };

    while (!m_stopping.load()) {
        // Request line and headers.
        qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        // The blank line that ends the headers may arrive over several reads. The size limit is
        // checked before each read, so the buffer can pass it by one read.
        while (headerEnd < 0) {
            if (buffer.size() > kMaxHeaderBytes || !readMore()) {
                return;
            }
            headerEnd = buffer.indexOf("\r\n\r\n");
        }
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        buffer.remove(0, headerEnd + 4);
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3) {
            writeAll("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        HttpRequest request;
        request.connectionId = connectionId;
        request.method = requestLine[0];
        request.target = requestLine[1];
        // "/list?id=3" gives the path "/list" and the query "id=3". Routes are found by the path
        // alone; the target keeps both.
        const qsizetype question = request.target.indexOf('?');
        request.path = question < 0 ? request.target : request.target.left(question);
        request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
        const bool http10 = requestLine[2] == "HTTP/1.0";
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            // Lines without a colon, or with nothing before it, are dropped.
            if (colon > 0) {
                request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
            }
        }
        // A missing header reads as 0, and the request then has an empty body.
        const qint64 bodyLength = request.header("Content-Length").toLongLong();
        while (buffer.size() < bodyLength) {
            if (!readMore()) {
                return;
            }
        }
        request.body = buffer.left(bodyLength);
        buffer.remove(0, bodyLength);
        // Logged before the answer is chosen or delayed, so waitForRequests sees a request whose
        // reply is still held back or never comes.
        record(request);

        HttpResponse response = answerFor(request);
        if (response.closeWithoutAnswer) {
            socket.close();
            return;
        }
        if (response.headerDelayMs > 0 && !pause(response.headerDelayMs)) {
            return;
        }
        const QByteArray connectionHeader = request.header("Connection");
        // An endless body without chunks has no announced length, so its end can be shown only by
        // closing. HTTP/1.0 clients expect a close unless they ask for keep-alive, HTTP/1.1
        // clients the opposite.
        const bool close = response.closeAfter || (response.endless && !response.chunked) ||
                           headerIs(connectionHeader, "close") ||
                           (http10 && !headerIs(connectionHeader, "keep-alive"));
        // HTTP defines these statuses as having no body; bytes sent after them would be taken for
        // the start of the next response.
        const bool noBody = response.status == 204 || response.status == 304 || response.status < 200;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                          (response.reason.isEmpty() ? reasonPhrase(response.status) : response.reason) +
                          "\r\n";
        for (const auto& [name, value] : std::as_const(response.headers)) {
            head += name + ": " + value + "\r\n";
        }
        // A chunked body must not also carry a length. A Content-Length that the response brings
        // itself is left as it is, so a test can announce more than it sends; HEAD gets the length
        // of the body it does not receive.
        if (response.chunked) {
            head += "Transfer-Encoding: chunked\r\n";
        } else if (!noBody && !response.endless && !hasHeaderNamed(response.headers, "Content-Length")) {
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        }
        if (close && !hasHeaderNamed(response.headers, "Connection")) {
            head += "Connection: close\r\n";
        }
        head += "\r\n";
        if (!writeAll(head)) {
            return;
        }
        // A piece of the body as it goes on the wire.
        const auto writePiece = [&](const QByteArray& piece) {
            if (!response.chunked) {
                return writeAll(piece);
            }
            // An empty piece is left out because its size line "0" would end the chunked body
            // early. Sizes are hexadecimal: 26 bytes are announced as "1a".
            return piece.isEmpty() ||
                   writeAll(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        };
        if (request.method != "HEAD" && !noBody) {
            if (response.endless) {
                const QByteArray piece = response.body.isEmpty()
                                             ? QByteArray(qMax(response.bytesPerInterval, 1024), 'G')
                                             : response.body;
                // Ends when a write fails, because the client has gone or the server stops.
                while (writePiece(piece)) {
                    if (response.intervalMs > 0 && !pause(response.intervalMs)) {
                        return;
                    }
                }
                return;
            }
            if (response.bytesPerInterval > 0) {
                for (qsizetype offset = 0; offset < response.body.size();
                     offset += response.bytesPerInterval) {
                    // The first piece follows the headers without a pause.
                    if ((offset > 0 && !pause(response.intervalMs)) ||
                        !writePiece(response.body.mid(offset, response.bytesPerInterval))) {
                        return;
                    }
                }
            } else if (!writePiece(response.body)) {
                return;
            }
            // The chunk of size 0 tells the client that the body is complete, so the connection
            // can be used again.
            if (response.chunked && !writeAll("0\r\n\r\n")) {
                return;
            }
        }
        if (close) {
            // Closes after pending bytes are sent. The state is checked because the socket may be
            // unconnected already, where waitForDisconnected must not be called; the wait lasts at
            // most a second.
            socket.disconnectFromHost();
            if (socket.state() != QAbstractSocket::UnconnectedState) {
                socket.waitForDisconnected(1000);
            }
            return;
        }
    }
}

} // namespace solvanta::test
