/*
 * Runs the artwork download path against a local HTTP server, from cleaning up a raw address
 * through redirects, time and size limits and the try over the other scheme, to decoding and the
 * tiles of a QML window. Most tests call the download functions directly with limits they may
 * shorten, and judge the outcome by the returned bytes and by what the server counted. A few go
 * through the process-wide cache instead, whose state outlives a single test, so they compare with
 * a value taken beforehand or put its limits back. Each test gets a new server and default limits,
 * while the network manager is kept for the whole run.
 */
#include "core/widgets/artwork_cache.h"
#include "core/widgets/artwork_image_provider.h"
#include "core/widgets/artwork_loader.h"
#include "core/widgets/network_artwork_source.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace solvanta;
using test::HttpResponse;

// Test data columns are stored by meta type, so the optional needs one to pass through addColumn
// and QFETCH. The macro specialises a global Qt template and therefore stands outside any
// namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The 40 x 60 size is what decodeCoversTheRequestedBox calculates with. Other tests compare
// downloads with a fresh call, which relies on the encoder giving the same bytes for the same
// image.
QByteArray pngBytes() {
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

HttpResponse png() {
    return HttpResponse::ok(pngBytes(), "image/png");
}

// A listening socket whose accept queue is full: a new connection to it waits for an answer that
// never comes.
class FullListenQueue {
public:
    // The port stays 0 for bind, so the system picks a free one and getsockname reads it back. If
    // any step fails, the constructor returns early with m_port still 0, which isFull reports as
    // false.
    FullListenQueue() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), length) != 0 || ::listen(m_fd, 0) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
            return;
        }
        m_port = ntohs(addr.sin_port);
        // Never accepted: these fill the queue.
        for (int i = 0; i < 3; ++i) {
            // Held in m_fillers for the lifetime of the object, because destroying a socket would
            // drop its connection and could free a place in the queue.
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, m_port);
            m_fillers.push_back(std::move(socket));
        }
        // connectToHost only starts connecting; the wait runs the event loop, so that the fillers
        // the queue has room for leave the connecting state before isFull looks at them.
        QTest::qWait(300);
    }
    // The destructor body runs before the members go, so the listening socket closes first and the
    // fillers are destroyed after it.
    ~FullListenQueue() { ::close(m_fd); }
    quint16 port() const { return m_port; }
    // A filler that is still connecting after the wait shows that the queue takes no more. Tests
    // check this first, since otherwise a connection could succeed and the limit under test would
    // never be reached.
    bool isFull() const {
        return m_port != 0 && std::any_of(m_fillers.begin(), m_fillers.end(), [](const auto& s) {
                   return s->state() == QAbstractSocket::ConnectingState;
               });
    }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

} // namespace

class NetworkArtworkTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LoopbackHttpServer> m_server;
    // Shared by all tests of the run, so connections it keeps open could carry over from one test
    // to the next; init clears them.
    QNetworkAccessManager m_network;
    artwork::Limits m_limits;

    QString address(const QString& path) const { return m_server->url(path); }
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_server->port()); }

    // Used where the try over the other scheme matters or the whole path is wanted; the tests of
    // redirects, answers and limits call fetch. Both block until the task has ended.
    std::optional<QByteArray> load(const QString& address) {
        return test::awaitTask(artwork::load(m_network, address, m_limits));
    }
    std::optional<QByteArray> fetch(const QString& address) {
        return test::awaitTask(artwork::fetch(m_network, address, m_limits));
    }

private slots:
    // There is no cleanup: assigning the new server destroys the one from the test before.
    // Resetting the limits undoes what timeLimits and otherSchemeIsTriedOnce shorten.
    void init() {
        m_server = std::make_unique<test::LoopbackHttpServer>();
        m_network.clearConnectionCache();
        m_limits = artwork::Limits{};
    }

    // Other tests build on these defaults: atMostFiveRequests on the 5 requests,
    // bodyIsCutAfter8MiB on the byte bound, and timeLimits on the limits it leaves alone being far
    // longer than its 300 ms.
    void limitsAreTheDocumentedOnes() {
        const artwork::Limits l;
        QCOMPARE(l.connect.count(), 8000);
        QCOMPARE(l.open.count(), 10000);
        QCOMPARE(l.head.count(), 15000);
        QCOMPARE(l.maxRequests, 5);
        QCOMPARE(l.maxBodyBytes, qint64(8388608));
    }

    void normalize_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<QString>>("expected");
        using O = std::optional<QString>;
        QTest::newRow("trimmed") << " http://h/a.png\n" << O("http://h/a.png");
        // In the C++ literal each \\/ is a backslash and a slash, as JSON may escape a slash. The
        // backslashes go and the blank becomes %20.
        QTest::newRow("escaped slashes and blank")
            << "http:\\/\\/h\\/dir\\/my image.png" << O("http://h/dir/my%20image.png");
        QTest::newRow("two slashes") << "//h/a.png" << O("http://h/a.png");
        QTest::newRow("https") << "https://h/a.png" << O("https://h/a.png");
        QTest::newRow("empty") << "" << O();
        QTest::newRow("blank") << "   " << O();
        QTest::newRow("ftp") << "ftp://h/a.png" << O();
        // The scheme is compared as written, without folding case, so this address is refused
        // rather than lower-cased.
        QTest::newRow("upper-case scheme") << "HTTP://h/a.png" << O();
        QTest::newRow("no scheme") << "h/a.png" << O();
        QTest::newRow("data") << "data:image/png;base64,AAAA" << O();
    }
    void normalize() {
        QFETCH(QString, raw);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(artwork::normalizeUrl(raw), expected);
    }

    void escapedAddressIsRequestedPlainWithTheHeaders() {
        m_server->setRoute("/dir/my%20image.png", png());
        const QString raw = QStringLiteral("http:\\/\\/%1\\/dir\\/my image.png").arg(hostPort());
        const auto bytes = load(*artwork::normalizeUrl(raw));
        QVERIFY(bytes);
        QCOMPARE(*bytes, pngBytes());
        const auto requests = m_server->requests();
        QCOMPARE(requests.size(), 1);
        // Refers into the local copy of the request list, which must stay alive for the checks
        // below.
        const test::HttpRequest& r = requests[0];
        QCOMPARE(r.target, QByteArray("/dir/my%20image.png"));
        QCOMPARE(r.header("user-agent"),
                 QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                            "(KHTML, like Gecko) Chrome/125.0 Safari/537.36"));
        QCOMPARE(r.header("accept"),
                 QByteArray("image/avif,image/webp,image/apng,image/svg+xml,image/*,*/*;q=0.8"));
        QCOMPARE(r.header("accept-language"), QByteArray("en-US,en;q=0.9"));
        // The referer is built from the scheme and host alone: the server's port, though part of
        // the address, does not appear in it.
        QCOMPARE(r.header("referer"), QByteArray("http://127.0.0.1/"));
    }

    void twoSlashAddressGoesOverHttp() {
        m_server->setRoute("/a.png", png());
        const auto address = artwork::normalizeUrl(QStringLiteral("//%1/a.png").arg(hostPort()));
        QVERIFY(address);
        QVERIFY(load(*address));
        QCOMPARE(m_server->requestsTo("/a.png").size(), 1);
    }

    void unusableAddressesMakeNoRequest_data() {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("ftp") << "ftp://%1/a.png";
        QTest::newRow("upper-case scheme") << "HTTP://%1/a.png";
        QTest::newRow("no scheme") << "%1/a.png";
        QTest::newRow("empty") << "";
    }
    void unusableAddressesMakeNoRequest() {
        QFETCH(QString, pattern);
        // Any path would be answered with an image, so a request made by mistake would succeed and
        // show up in the count.
        m_server->setFallback(png());
        // The instance is shared by the whole process and other tests start downloads in it, so
        // only the difference counts.
        const int before = ArtworkCache::instance().downloadsStarted();
        ArtworkSource source;
        // The empty pattern has no place marker, and QString::arg prints a warning when it finds
        // none.
        source.setUrl(pattern.contains(QLatin1String("%1")) ? pattern.arg(hostPort()) : pattern);
        // Called by hand, because here no QML engine creates the object and reports that its
        // properties are set.
        source.componentComplete();
        QCOMPARE(source.status(), ArtworkSource::Unusable);
        QVERIFY(source.source().isEmpty());
        QTest::qWait(50);
        QCOMPARE(ArtworkCache::instance().downloadsStarted(), before);
        QCOMPARE(m_server->requestCount(), 0);
    }

    void redirects_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QByteArray>("body");
        // Resolved against /dir/old, so img/new.png becomes /dir/img/new.png. All rows lead to
        // that same route, and a body sent with the redirect must not end up in the result.
        QTest::newRow("301 relative") << 301 << QByteArray("img/new.png") << QByteArray();
        QTest::newRow("302 absolute path") << 302 << QByteArray("/dir/img/new.png") << QByteArray();
        QTest::newRow("303 with blanks around") << 303 << QByteArray("  img/new.png ") << QByteArray();
        QTest::newRow("307 with a body") << 307 << QByteArray("img/new.png") << QByteArray(5000, 'x');
        QTest::newRow("308") << 308 << QByteArray("img/new.png") << QByteArray("moved");
    }
    void redirects() {
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        QFETCH(QByteArray, body);
        HttpResponse moved = HttpResponse::redirect(location, status);
        moved.body = body;
        m_server->setRoute("/dir/old", moved);
        m_server->setRoute("/dir/img/new.png", png());
        const auto bytes = fetch(address(QStringLiteral("/dir/old")));
        QVERIFY(bytes);
        QCOMPARE(*bytes, pngBytes());
        QCOMPARE(m_server->requestsTo("/dir/img/new.png").size(), 1);
    }

    void atMostFiveRequests_data() {
        QTest::addColumn<int>("imageAtHop");
        QTest::addColumn<bool>("loads");
        // With 4, hop0 to hop3 redirect and hop4 is the image, which makes five requests. With 5,
        // hop0 to hop4 use up the five requests and hop5 is never asked for, so both rows expect a
        // count of 5.
        QTest::newRow("fourth redirect followed") << 4 << true;
        QTest::newRow("fifth redirect refused") << 5 << false;
    }
    void atMostFiveRequests() {
        QFETCH(int, imageAtHop);
        QFETCH(bool, loads);
        for (int i = 0; i < imageAtHop; ++i) {
            m_server->setRoute(QByteArray("/hop") + QByteArray::number(i),
                               HttpResponse::redirect(QByteArray("/hop") + QByteArray::number(i + 1)));
        }
        m_server->setRoute(QByteArray("/hop") + QByteArray::number(imageAtHop), png());
        QCOMPARE(fetch(address(QStringLiteral("/hop0"))).has_value(), loads);
        QCOMPARE(m_server->requestCount(), 5);
    }

    void answersThatGiveNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArrayList>("locations");
        QTest::newRow("204") << 204 << QByteArray() << QByteArrayList();
        QTest::newRow("200 empty") << 200 << QByteArray() << QByteArrayList();
        QTest::newRow("404") << 404 << QByteArray("missing") << QByteArrayList();
        QTest::newRow("500") << 500 << QByteArray("oops") << QByteArrayList();
        QTest::newRow("redirect without location") << 302 << QByteArray() << QByteArrayList();
        QTest::newRow("redirect to a blank location") << 301 << QByteArray() << QByteArrayList{"   "};
    }
    void answersThatGiveNothing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArrayList, locations);
        HttpResponse answer = HttpResponse::withStatus(status, body);
        // Only the last row lists a location; the other redirect row is sent without the header.
        for (const QByteArray& location : locations) {
            answer.withHeader("Location", location);
        }
        m_server->setRoute("/x", answer);
        m_server->setRoute("/img.png", png());
        QVERIFY(!fetch(address(QStringLiteral("/x"))));
        // The count of 1 shows that the answer was neither asked for again nor followed to another
        // path.
        QCOMPARE(m_server->requestCount(), 1);
    }

    // A redirect only leads to http or https: a picture that a server points to on the local disk,
    // in a data address or on another protocol is never loaded, however readable it would be.
    void redirectsOnlyToHttp_data() {
        QTest::addColumn<QByteArray>("location");
        QTest::newRow("file") << QByteArray("file://%1");
        QTest::newRow("file with host") << QByteArray("file://127.0.0.1%1");
        QTest::newRow("data") << QByteArray("data:image/png;base64,%2");
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1:%3/img.png");
    }
    void redirectsOnlyToHttp() {
        QFETCH(QByteArray, location);
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("img.png"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes());
        file.close();
        location.replace("%1", local.toUtf8())
            .replace("%2", pngBytes().toBase64())
            .replace("%3", QByteArray::number(m_server->port()));
        m_server->setRoute("/moved.png", HttpResponse::redirect(location));
        QVERIFY(!fetch(address(QStringLiteral("/moved.png"))));
        QCOMPARE(m_server->requestCount(), 1);
    }

    void bodyIsCutAfter8MiB() {
        m_server->setRoute("/endless.png", HttpResponse::endlessBody(64 * 1024, 0, "image/png"));
        const auto bytes = fetch(address(QStringLiteral("/endless.png")));
        QVERIFY(bytes);
        // The cut body is returned, not dropped, and is longer than the bound: reading stops once
        // the bound has been passed, and up to 2 MiB of excess is accepted here. It is decode that
        // turns the result into a null image.
        QVERIFY2(bytes->size() > 8388608, QByteArray::number(bytes->size()));
        QVERIFY2(bytes->size() < 8388608 + 2 * 1024 * 1024, QByteArray::number(bytes->size()));
        QVERIFY(ArtworkImageProvider::decode(*bytes, {}).isNull());
    }

    // Each limit in turn is shortened to 300 ms against a server that keeps it waiting there:
    // one whose listen queue is full (connecting never ends), and one that is slow to answer.
    void timeLimits_data() {
        QTest::addColumn<QString>("limit");
        QTest::newRow("connect") << "connect";
        QTest::newRow("open") << "open";
        QTest::newRow("head") << "head";
        QTest::newRow("silence in the body") << "body";
    }
    void timeLimits() {
        QFETCH(QString, limit);
        const std::chrono::milliseconds shortLimit(300);
        QString target;
        std::unique_ptr<FullListenQueue> unreachable;
        // Only one of the two is shortened; the other keeps its default of several seconds, so an
        // end within the accepted time must come from the limit named in the row.
        if (limit == QLatin1String("connect") || limit == QLatin1String("open")) {
            (limit == QLatin1String("connect") ? m_limits.connect : m_limits.open) = shortLimit;
            unreachable = std::make_unique<FullListenQueue>();
            QVERIFY(unreachable->isFull());
            target = QStringLiteral("http://127.0.0.1:%1/a.png").arg(unreachable->port());
        } else if (limit == QLatin1String("head")) {
            m_limits.head = shortLimit;
            m_server->setRoute("/slow.png", png().withHeaderDelay(3000));
            target = address(QStringLiteral("/slow.png"));
        } else {
            // The head limit is shortened here as well, because it also ends a body that falls
            // silent after its first bytes.
            m_limits.head = shortLimit;
            m_server->setRoute("/slow.png",
                               HttpResponse::ok(QByteArray(4000, 'x'), "image/png").withSlowBody(1000, 3000));
            target = address(QStringLiteral("/slow.png"));
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!fetch(target));
        // The lower bound leaves 20 ms for a timer that fires early. The upper one stays below the
        // server's 3000 ms delay and the default limits, so none of those can have ended the
        // download.
        QVERIFY2(clock.elapsed() >= 280 && clock.elapsed() < 2500, QByteArray::number(clock.elapsed()));
    }

    void otherSchemeIsTriedOnce() {
        // The server speaks plain HTTP only: a TLS handshake with it never ends, and the open
        // limit ends that try.
        m_limits.open = std::chrono::milliseconds(1000);
        m_server->setRoute("/a.png", png());
        const auto bytes = load(QStringLiteral("https://%1/a.png").arg(hostPort()));
        QVERIFY(bytes);
        QCOMPARE(*bytes, pngBytes());
        // The try over https never becomes a readable request on this server, so only the one over
        // http is counted.
        QCOMPARE(m_server->requestsTo("/a.png").size(), 1);

        // An http address that fails is tried once over https (a connection of its own), then
        // given up.
        m_network.clearConnectionCache();
        const int connections = m_server->connectionCount();
        QVERIFY(!load(address(QStringLiteral("/missing.png"))));
        QCOMPARE(m_server->requestsTo("/missing.png").size(), 1);
        // One connection for http and one for https. The macro polls, as the server may note the
        // second connection only after load has returned.
        QTRY_COMPARE(m_server->connectionCount(), connections + 2);
    }

    // A stop ends a running download before it returns, wherever the download waits, and with
    // nothing: no try over the other scheme, and no request from a download started after it.
    void stopEndsRunningDownloadsAtOnce_data() {
        QTest::addColumn<QString>("waitingFor");
        QTest::newRow("the head") << "head";
        QTest::newRow("the body") << "body";
    }
    void stopEndsRunningDownloadsAtOnce() {
        QFETCH(QString, waitingFor);
        if (waitingFor == QLatin1String("head")) {
            m_server->setRoute("/slow.png", png().withHeaderDelay(5000));
        } else {
            m_server->setRoute("/slow.png",
                               HttpResponse::ok(QByteArray(4000, 'x'), "image/png").withSlowBody(1000, 5000));
        }
        // Declared before the two runs that get its address, so it is destroyed after them.
        artwork::Stopper stopper;
        TaskRun<std::optional<QByteArray>> run(
            artwork::load(m_network, address(QStringLiteral("/slow.png")), m_limits, &stopper));
        QVERIFY(m_server->waitForRequests(1));
        if (waitingFor == QLatin1String("body")) {
            // waitForRequests returns as soon as the request is in, which is too early to be
            // waiting in the body.
            QTest::qWait(300); // the head and the first bytes have arrived
        }
        QVERIFY(!run.finished());
        const int connections = m_server->connectionCount();

        stopper.stop();
        // No event loop runs between stop and this check, so the download must have ended inside
        // the call.
        QVERIFY(run.finished());
        QVERIFY(!run.take());
        // The stopper stays stopped: a load given it afterwards has finished with nothing by the
        // time it is handed back.
        TaskRun<std::optional<QByteArray>> later(
            artwork::load(m_network, address(QStringLiteral("/slow.png")), m_limits, &stopper));
        QVERIFY(later.finished());
        QVERIFY(!later.take());
        QTest::qWait(300);
        QCOMPARE(m_server->requestCount(), 1);
        // A try over the other scheme would show here as a new connection, even though it would
        // not raise the request count.
        QCOMPARE(m_server->connectionCount(), connections);
    }

    // Three times as many addresses on one server as run at once: the later ones wait in the
    // cache without their open limit running, so none of them fails for having waited.
    void manyAddressesOnOneServerWaitTheirTurn() {
        ArtworkCache& cache = ArtworkCache::instance();
        // The instance is shared with other tests, so its limits are put back at the end.
        const artwork::Limits before = cache.limits();
        artwork::Limits limits;
        limits.open = std::chrono::milliseconds(600);
        cache.setLimits(limits);
        QList<ArtworkEntry*> entries;
        for (int i = 0; i < 3 * ArtworkCache::parallelPerServer; ++i) {
            const QByteArray path = "/many/" + QByteArray::number(i) + ".png";
            // With 400 ms per answer, the third group can start only after about 800 ms. If the
            // 600 ms open limit ran from acquire, those entries would fail while still waiting.
            m_server->setRoute(path, png().withHeaderDelay(400));
            entries << cache.acquire(address(QString::fromLatin1(path)));
        }
        for (ArtworkEntry* entry : entries) {
            QTRY_VERIFY_WITH_TIMEOUT(entry->state() != ArtworkEntry::State::Pending, 10000);
            QCOMPARE(entry->state(), ArtworkEntry::State::Loaded);
        }
        cache.setLimits(before);
    }

    void decodeCoversTheRequestedBox() {
        const QImage full = ArtworkImageProvider::decode(pngBytes(), {});
        QCOMPARE(full.size(), QSize(40, 60));
        // The larger of the two ratios is used: 20/40 = 0.5 against 20/60, so 40 x 60 becomes 20 x
        // 30 and covers the box. For 400 x 400 the ratio would be 10, but the image is never
        // enlarged.
        QCOMPARE(ArtworkImageProvider::decode(pngBytes(), QSize(20, 20)).size(), QSize(20, 30));
        QCOMPARE(ArtworkImageProvider::decode(pngBytes(), QSize(400, 400)).size(), QSize(40, 60));
        // The blank, the query characters and an already escaped slash must survive the round
        // trip; %2F must not come back as a plain slash.
        const QString address = QStringLiteral("http://h/a b?c=d&e=%2F");
        QCOMPARE(ArtworkImageProvider::addressFor(ArtworkImageProvider::idFor(address)), address);
    }

    void twoTilesOneRequest() {
        // The delay keeps the download running while the second tile asks for the same address, so
        // sharing a running download is tested and not just reading finished bytes.
        m_server->setRoute("/shared.png", png().withHeaderDelay(200));
        // Declared before the component and the window, so it outlives both.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(
            &engine, QUrl::fromLocalFile(QStringLiteral(SOLVANTA_TEST_DATA_DIR "/frame/ArtworkHarness.qml")));
        std::unique_ptr<QObject> window(component.createWithInitialProperties(
            {{QStringLiteral("url"), address(QStringLiteral("/shared.png"))}}));
        QVERIFY2(window, qPrintable(component.errorString()));
        auto* w = qobject_cast<QQuickWindow*>(window.get());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QList<QQuickItem*> tiles;
        // Walks the item tree breadth first: each item taken from the front adds its children at
        // the end, so tiles are found at any depth.
        QList<QQuickItem*> todo{w->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem* item = todo.takeFirst();
            if (item->objectName().startsWith(QStringLiteral("tile"))) {
                tiles << item;
            }
            todo << item->childItems();
        }
        QCOMPARE(tiles.size(), 2);
        for (QQuickItem* tile : tiles) {
            QTRY_VERIFY(tile->property("showsImage").toBool());
        }
        QCOMPARE(m_server->requestsTo("/shared.png").size(), 1);

        // A failed address stays on the placeholder and is not tried again.
        m_server->setRoute("/cut.png", HttpResponse::endlessBody(256 * 1024, 0, "image/png"));
        window->setProperty("url", address(QStringLiteral("/cut.png")));
        // Waits until the request has arrived; the pause after it leaves time for the endless body
        // to reach the size bound and be refused by the decoder.
        QTRY_COMPARE(m_server->requestsTo("/cut.png").size(), 1);
        QTest::qWait(500);
        for (QQuickItem* tile : tiles) {
            QVERIFY(!tile->property("showsImage").toBool());
        }
        // Assigning the address it already has would change nothing, so it is emptied first to
        // make the tiles ask again.
        window->setProperty("url", QString());
        window->setProperty("url", address(QStringLiteral("/cut.png")));
        QTest::qWait(100);
        QCOMPARE(m_server->requestsTo("/cut.png").size(), 1);
    }
};

// Creates the application object that the QML window needs and runs the private slots. It finds
// them through the meta-object from the .moc include, needed because the Q_OBJECT class is defined
// in a .cpp file.
QTEST_MAIN(NetworkArtworkTest)
#include "tst_network_artwork.moc"
