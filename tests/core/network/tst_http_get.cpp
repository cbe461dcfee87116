#include "core/app_error.h"
#include "core/network/http_get.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace solvanta;
using namespace solvanta::test;
using namespace std::chrono_literals;

namespace {

AppError failureOf(QCoro::Task<QByteArray> task) {
    try {
        awaitTask(std::move(task));
    } catch (const AppError& error) {
        return error;
    }
    return AppError(AppError::Kind::Other, QStringLiteral("<no failure>"));
}

const HttpHeaderList kHeaders{{"user-agent", "test"}};

} // namespace

// The downloads' limits (connect, head, stall, size) and their redirect rule, on hostile servers.
class TestHttpGet : public QObject {
    Q_OBJECT

private slots:
    void defaultsAreTheDocumentedOnes() {
        const HttpGetLimits limits;
        QCOMPARE(limits.stall, 30000ms);
        QCOMPARE(limits.maxBodyBytes, qint64(256) * 1024 * 1024);
        QCOMPARE(stallTimeoutMessage(limits.stall),
                 QStringLiteral("Zeitüberschreitung: keine Daten seit 30 Sekunden."));
        QCOMPARE(bodyTooLargeMessage(limits.maxBodyBytes),
                 QStringLiteral("Antwort zu groß (mehr als 256 MiB)."));
    }

    // A redirect is followed only to http or https; every other target is a clear failure, and the
    // target is never read (a local file named by the server stays unread).
    void redirectsOnlyToHttp_data() {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("followed");
        QTest::newRow("http") << QByteArray("/target") << true;
        QTest::newRow("file") << QByteArray("file://%1") << false;
        QTest::newRow("file with host") << QByteArray("file://127.0.0.1%1") << false;
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/list.m3u") << false;
        QTest::newRow("data") << QByteArray("data:text/plain,secret") << false;
        QTest::newRow("unknown") << QByteArray("gopher://127.0.0.1/") << false;
    }
    void redirectsOnlyToHttp() {
        QFETCH(QByteArray, location);
        QFETCH(bool, followed);
        QTemporaryDir dir;
        const QString localFile = dir.filePath(QStringLiteral("secret.txt"));
        QFile file(localFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("secret");
        file.close();
        location.replace("%1", localFile.toUtf8());

        LoopbackHttpServer server;
        server.setRoute("/start", HttpResponse::redirect(location));
        server.setRoute("/target", HttpResponse::ok("served"));
        const QUrl start(server.url(QStringLiteral("/start")));
        if (followed) {
            QCOMPARE(awaitTask(httpGet(start, kHeaders, {})), QByteArray("served"));
            return;
        }
        const AppError error = failureOf(httpGet(start, kHeaders, {}));
        QCOMPARE(error.message(), kRedirectRefusedMessage.toString());
        QCOMPARE(error.kind(), AppError::Kind::Download);
        QCOMPARE(error.detail(), start.toString(QUrl::FullyEncoded));
    }

    // Qt's transport opens local files and data: addresses too; a download is refused before any
    // request unless its address is http or https.
    void onlyHttpAddressesAreRead_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << QStringLiteral("file://%1");
        QTest::newRow("data") << QStringLiteral("data:text/plain,secret");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/list.m3u");
    }
    void onlyHttpAddressesAreRead() {
        QFETCH(QString, address);
        QTemporaryDir dir;
        const QString localFile = dir.filePath(QStringLiteral("secret.txt"));
        QFile file(localFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("secret");
        file.close();
        const AppError error =
            failureOf(httpGet(QUrl(address.replace(QStringLiteral("%1"), localFile)), kHeaders, {}));
        QCOMPARE(error.message(), kSchemeRefusedMessage.toString());
        // Not a transfer failure: callers that pass those on give their own general message.
        QCOMPARE(error.kind(), AppError::Kind::Other);
    }

    // A body over the cap fails as soon as the excess arrives, whether its size is announced,
    // chunked or delimited by the end of the connection; a body of exactly the cap is whole.
    void bodyCap_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fits");
        QTest::newRow("exactly the cap") << "exact" << true;
        QTest::newRow("announced, one byte over") << "announced" << false;
        QTest::newRow("chunked, one byte over") << "chunked" << false;
        QTest::newRow("endless, until the connection ends") << "endless" << false;
        QTest::newRow("chunked in many pieces, far over") << "chunked pieces" << false;
    }
    void bodyCap() {
        QFETCH(QString, kind);
        QFETCH(bool, fits);
        constexpr qint64 cap = 64 * 1024;
        LoopbackHttpServer server;
        HttpResponse response = HttpResponse::ok(QByteArray(kind == u"exact" ? cap : cap + 1, 'x'));
        if (kind.startsWith(u"endless")) {
            response = HttpResponse::endlessBody(64 * 1024);
        }
        if (kind == u"chunked pieces") {
            response = HttpResponse::ok(QByteArray(1024 * 1024, 'x')).withSlowBody(16 * 1024, 0);
        }
        if (kind.contains(u"chunked")) {
            response.withChunkedBody();
        }
        server.setRoute("/big", response);
        HttpGetLimits limits;
        limits.maxBodyBytes = cap;
        const QUrl uri(server.url(QStringLiteral("/big")));
        if (fits) {
            QCOMPARE(awaitTask(httpGet(uri, kHeaders, limits)).size(), cap);
            return;
        }
        const AppError error = failureOf(httpGet(uri, kHeaders, limits));
        QCOMPARE(error.message(), QStringLiteral("Antwort zu groß (mehr als 65536 Bytes)."));
        QCOMPARE(error.code(), kTooLargeCode.toString());
    }

    // No byte for the stall limit fails the download, whether the server keeps its head back
    // (within a longer head limit) or sends the head and then nothing of the body; a body that
    // keeps coming slowly outlives the limit many times over.
    void stall_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("fails");
        QTest::newRow("nothing at all") << "nothing" << true;
        QTest::newRow("head, then nothing") << "head only" << true;
        QTest::newRow("a trickle") << "trickle" << false;
    }
    void stall() {
        QFETCH(QString, server);
        QFETCH(bool, fails);
        LoopbackHttpServer loopback;
        if (server == u"nothing") {
            loopback.setRoute("/list", HttpResponse::ok("x").withHeaderDelay(5000));
        } else if (server == u"head only") {
            loopback.setRoute("/list", HttpResponse::ok({}).withHeader("Content-Length", "100"));
        } else {
            loopback.setRoute("/list", HttpResponse::ok(QByteArray(20, 'y')).withSlowBody(1, 100));
        }
        HttpGetLimits limits;
        limits.head = 10s;
        limits.stall = 400ms;
        QElapsedTimer clock;
        clock.start();
        const QUrl uri(loopback.url(QStringLiteral("/list")));
        if (!fails) {
            QCOMPARE(awaitTask(httpGet(uri, kHeaders, limits)), QByteArray(20, 'y'));
            return;
        }
        const AppError error = failureOf(httpGet(uri, kHeaders, limits));
        QCOMPARE(error.message(), QStringLiteral("Zeitüberschreitung: keine Daten seit 400 Millisekunden."));
        QCOMPARE(error.code(), kTimeoutCode.toString());
        QVERIFY2(clock.elapsed() >= 380 && clock.elapsed() < 4000, QByteArray::number(clock.elapsed()));
    }
};

QTEST_GUILESS_MAIN(TestHttpGet)
#include "tst_http_get.moc"
