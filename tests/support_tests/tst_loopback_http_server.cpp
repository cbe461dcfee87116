/*
 * Tests the loopback HTTP server from the client's side: each test sets up routes on its own
 * server, sends requests, then checks the answers and often the server's request log. Most
 * requests are raw text sent through exchange(), which gives full control over headers and
 * connection reuse; the redirect test uses QNetworkAccessManager and curl instead. exchange()
 * blocks without running this thread's event loop, so the server has to answer without relying on
 * that loop.
 */
#include "support/loopback_http_server.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace solvanta::test;

namespace {

// Sends raw bytes and reads until the server closes or `expectBytes` arrived.
QByteArray exchange(quint16 port, const QByteArray& request, qsizetype expectBytes = -1) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000)) {
        // The text stands in for an answer, so the caller's comparison fails and the cause can
        // show in its message.
        return "no connection";
    }
    socket.write(request);
    socket.waitForBytesWritten(5000);
    QByteArray answer;
    // With the default `expectBytes` of -1 only a close by the server ends the loop early. That is
    // why requests without a byte count send "Connection: close" or use a route that closes;
    // otherwise the call would last the full 10 seconds.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && (expectBytes < 0 || answer.size() < expectBytes)) {
        // A 100 ms slice without data is not the end while the socket is still connected, as the
        // server may just be slow. Once it is disconnected, the remaining bytes are collected and
        // the loop stops.
        if (socket.waitForReadyRead(100)) {
            answer += socket.readAll();
        } else if (socket.state() != QAbstractSocket::ConnectedState) {
            answer += socket.readAll();
            break;
        }
    }
    return answer;
}

QByteArray bodyOf(const QByteArray& answer) {
    // The answer must contain the blank line that ends the headers; 4 is the length of that
    // "\r\n\r\n".
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in `_data` supplies the rows
// for the test of the same name.
class TestLoopbackHttpServer : public QObject {
    Q_OBJECT

private slots:
    void answersRoutesAndLogsRequests() {
        LoopbackHttpServer server;
        server.setRoute("/list.m3u",
                        HttpResponse::ok("#EXTM3U\n", "audio/x-mpegurl").withHeader("X-Custom", "1"));
        // The route is set for the path alone, so the query must not prevent the match.
        // "Content-Length: 4" covers exactly "abcd".
        const QByteArray answer =
            exchange(server.port(), "POST /list.m3u?user=a%20b HTTP/1.1\r\nHost: x\r\n"
                                    "user-agent: VLC/3\r\nX-Forwarded-For: 1.2.3.4\r\n"
                                    "Content-Length: 4\r\nConnection: close\r\n\r\nabcd");
        QVERIFY(answer.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(answer.contains("Content-Type: audio/x-mpegurl\r\n"));
        QVERIFY(answer.contains("X-Custom: 1\r\n"));
        // "#EXTM3U" and its newline make 8 bytes.
        QVERIFY(answer.contains("Content-Length: 8\r\n"));
        QCOMPARE(bodyOf(answer), QByteArray("#EXTM3U\n"));

        const auto log = server.requests();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].method, QByteArray("POST"));
        // The log keeps the target as it was sent: "%20" stays encoded, and the "?" belongs to
        // neither path nor query.
        QCOMPARE(log[0].target, QByteArray("/list.m3u?user=a%20b"));
        QCOMPARE(log[0].path, QByteArray("/list.m3u"));
        QCOMPARE(log[0].query, QByteArray("user=a%20b"));
        // Names keep their order and spelling, yet userAgent() must still find the lower-case
        // "user-agent".
        QCOMPARE(log[0].headerNames(), (QList<QByteArray>{"Host", "user-agent", "X-Forwarded-For",
                                                          "Content-Length", "Connection"}));
        QCOMPARE(log[0].userAgent(), QByteArray("VLC/3"));
        QCOMPARE(log[0].body, QByteArray("abcd"));
        QCOMPARE(server.requestsTo("/list.m3u").size(), 1);
        server.clearRequests();
        QCOMPARE(server.requestCount(), 0);

        QVERIFY(exchange(server.port(), "GET /nothing HTTP/1.1\r\nConnection: close\r\n\r\n")
                    .startsWith("HTTP/1.1 404 "));
    }

    void choosesAnswersByUserAgentAndHandler() {
        LoopbackHttpServer server;
        server.setRoute("/p", HttpResponse::withStatus(403, "blocked"));
        // The same path has two answers: the one for the exact agent "Good/1" must win over the
        // plain route, which still serves "Bad/1".
        server.setUserAgentRoute("/p", "Good/1", HttpResponse::ok("welcome"));
        server.setRoute("/echo", [](const HttpRequest& request) { return HttpResponse::ok(request.query); });
        QVERIFY(exchange(server.port(), "GET /p HTTP/1.1\r\nUser-Agent: Bad/1\r\nConnection: close\r\n\r\n")
                    .startsWith("HTTP/1.1 403 "));
        QCOMPARE(bodyOf(exchange(server.port(),
                                 "GET /p HTTP/1.1\r\nUser-Agent: Good/1\r\nConnection: close\r\n\r\n")),
                 QByteArray("welcome"));
        QCOMPARE(bodyOf(exchange(server.port(), "GET /echo?a=1 HTTP/1.1\r\nConnection: close\r\n\r\n")),
                 QByteArray("a=1"));
    }

    void keepsConnectionsAlive() {
        LoopbackHttpServer server;
        server.setRoute("/a", HttpResponse::ok("one"));
        // Both requests go out in one write. Only the second asks for a close, so the server must
        // keep the connection open after the first and find the second in the bytes already
        // received.
        const QByteArray twoRequests =
            "GET /a HTTP/1.1\r\nHost: x\r\n\r\nGET /a HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        const QByteArray answer = exchange(server.port(), twoRequests);
        QCOMPARE(answer.count("HTTP/1.1 200 OK"), 2);
        const auto log = server.requests();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].connectionId, log[1].connectionId);
        QCOMPARE(server.connectionCount(), 1);
    }

    void followsRedirectsAndDeliversSlowBodies() {
        LoopbackHttpServer server;
        // "next" is relative and resolves against "/start" to "/next"; the second hop uses an
        // absolute address and status 301, so both forms are covered.
        server.setRoute("/start", HttpResponse::redirect("next"));
        server.setRoute("/next", HttpResponse::redirect(server.url("/final").toUtf8(), 301));
        server.setRoute("/final", HttpResponse::ok("slow body text").withHeaderDelay(50).withSlowBody(3, 10));
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.url("/start"))));
        QEventLoop loop;
        // get() only starts the request, so connecting afterwards but before exec() cannot miss
        // the signal.
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("slow body text"));
        QCOMPARE(reply->url(), QUrl(server.url("/final")));
        reply->deleteLater();
        // curl follows the same chain on one keep-alive connection; the log shows each hop once.
        server.clearRequests();
        QProcess curl;
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-sS"), QStringLiteral("-L"), server.url("/start")});
        QVERIFY(curl.waitForFinished(10000));
        QCOMPARE(curl.readAllStandardOutput(), QByteArray("slow body text"));
        QStringList hops;
        for (const auto& request : server.requests()) {
            hops << QString::fromUtf8(request.target + ' ' + QByteArray::number(request.connectionId));
        }
        // The id itself is not fixed, so it is taken from the first hop and expected on all three.
        // value(0) also copes with an empty log, where the comparison below then fails normally.
        const QString connection = QString::number(server.requests().value(0).connectionId);
        QCOMPARE(hops, (QStringList{"/start " + connection, "/next " + connection, "/final " + connection}));
    }

    void endlessBodiesAndSilentCloses() {
        LoopbackHttpServer server;
        server.setRoute("/live.ts", HttpResponse::endlessBody(4096));
        server.setRoute("/drop", HttpResponse::closeConnection());
        // This body never ends, so the byte count is what stops the reading. The count includes
        // the headers.
        const QByteArray answer = exchange(server.port(), "GET /live.ts HTTP/1.1\r\n\r\n", 100000);
        QVERIFY(answer.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(!answer.contains("Content-Length"));
        QVERIFY(answer.size() >= 100000);
        // The connection closes without a single byte, not even a status line, but the request
        // must still be logged as the second one.
        QCOMPARE(exchange(server.port(), "GET /drop HTTP/1.1\r\n\r\n"), QByteArray());
        QVERIFY(server.waitForRequests(2));
    }

    void servesFilesWithRanges_data() {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");
        // The file has 10 bytes and range ends are inclusive: "2-4" gives three bytes, "-2" means
        // the last two (8-9), and a start at 20 lies past the end, so the answer is 416 with only
        // the size.
        QTest::newRow("whole") << QByteArray() << QByteArray("200") << QByteArray("0123456789")
                               << QByteArray();
        QTest::newRow("closed") << QByteArray("bytes=2-4") << QByteArray("206") << QByteArray("234")
                                << QByteArray("bytes 2-4/10");
        QTest::newRow("open") << QByteArray("bytes=7-") << QByteArray("206") << QByteArray("789")
                              << QByteArray("bytes 7-9/10");
        QTest::newRow("suffix") << QByteArray("bytes=-2") << QByteArray("206") << QByteArray("89")
                                << QByteArray("bytes 8-9/10");
        QTest::newRow("beyond") << QByteArray("bytes=20-") << QByteArray("416") << QByteArray()
                                << QByteArray("bytes */10");
    }

    void servesFilesWithRanges() {
        QFETCH(QByteArray, range);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);
        QTemporaryDir dir;
        // The space in the name is requested as "%20", so the server must decode the path before
        // it looks for the file.
        QFile file(dir.filePath(QStringLiteral("seg 1.ts")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
        // Closing flushes the data, so the server sees all 10 bytes.
        file.close();
        LoopbackHttpServer server;
        server.serveDirectory("/hls", dir.path());
        QByteArray request = "GET /hls/seg%201.ts HTTP/1.1\r\nConnection: close\r\n";
        if (!range.isEmpty()) {
            request += "Range: " + range + "\r\n";
        }
        const QByteArray answer = exchange(server.port(), request + "\r\n");
        QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.constData());
        QCOMPARE(bodyOf(answer), body);
        if (!contentRange.isEmpty()) {
            QVERIFY(answer.contains("Content-Range: " + contentRange + "\r\n"));
        }
        if (status != "416") {
            QVERIFY(answer.contains("Content-Type: video/mp2t\r\n"));
        }
        // A path with ".." is refused with 403, while a name that does not exist gives 404. These
        // checks repeat for every row.
        QVERIFY(exchange(server.port(), "GET /hls/../x HTTP/1.1\r\nConnection: close\r\n\r\n")
                    .startsWith("HTTP/1.1 403"));
        QVERIFY(exchange(server.port(), "GET /hls/none.ts HTTP/1.1\r\nConnection: close\r\n\r\n")
                    .startsWith("HTTP/1.1 404"));
        // The upper-case extension shows that the type lookup ignores case.
        QCOMPARE(LoopbackHttpServer::contentTypeFor(QStringLiteral("index.M3U8")),
                 QByteArray("application/vnd.apple.mpegurl"));
    }

    void headAnswersWithoutBody() {
        LoopbackHttpServer server;
        server.setRoute("/x", HttpResponse::ok("12345"));
        const QByteArray answer = exchange(server.port(), "HEAD /x HTTP/1.1\r\nConnection: close\r\n\r\n");
        // HEAD announces the 5 bytes that a GET would deliver but sends none of them.
        QVERIFY(answer.contains("Content-Length: 5\r\n"));
        QCOMPARE(bodyOf(answer), QByteArray());
    }
};

// No GUI is needed, but the event loop and the network classes need the QCoreApplication that this
// macro creates.
QTEST_GUILESS_MAIN(TestLoopbackHttpServer)
#include "tst_loopback_http_server.moc"
