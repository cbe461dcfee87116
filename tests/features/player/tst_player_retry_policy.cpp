#include "features/player/data/player_retry_policy.h"

#include <QTest>

using namespace solvanta;
using namespace std::chrono_literals;

class TestPlayerRetryPolicy : public QObject {
    Q_OBJECT
private slots:
    void shouldRetry_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<bool>("retry");
        QTest::newRow("403 is final at once") << "HTTP error 403" << 0 << false;
        QTest::newRow("401 is final") << "server said 401" << 1 << false;
        QTest::newRow("unauthorized in capitals") << "UNAUTHORIZED" << 0 << false;
        QTest::newRow("forbidden") << "Forbidden by server" << 0 << false;
        QTest::newRow("invalid credentials") << "Invalid Credentials supplied" << 0 << false;
        QTest::newRow("unsupported codec any case") << "Unsupported Codec (hevc)" << 0 << false;
        QTest::newRow("codec not found is retried") << "codec not found" << 0 << true;
        QTest::newRow("timeout retried at attempt 2") << "connection timed out" << 2 << true;
        QTest::newRow("everything final at attempt 3") << "network hiccup" << 3 << false;
        QTest::newRow("and beyond") << "" << 7 << false;
        QTest::newRow("empty text retried") << "" << 0 << true;
        QTest::newRow("negative attempt retried") << "socket closed" << -1 << true;
    }
    void shouldRetry() {
        QFETCH(QString, error);
        QFETCH(int, attempt);
        QFETCH(bool, retry);
        QCOMPARE(PlayerRetryPolicy::shouldRetry(error, attempt), retry);
    }

    void delayFor_data() {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<qint64>("milliseconds");
        QTest::newRow("negative") << -5 << qint64(1000);
        QTest::newRow("first") << 0 << qint64(1000);
        QTest::newRow("second") << 1 << qint64(3000);
        QTest::newRow("third") << 2 << qint64(7000);
        QTest::newRow("later") << 9 << qint64(7000);
    }
    void delayFor() {
        QFETCH(int, attempt);
        QFETCH(qint64, milliseconds);
        QCOMPARE(PlayerRetryPolicy::delayFor(attempt).count(), milliseconds);
    }

    void friendlyMessage_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("401") << "HTTP 401"
                             << "Zugriff verweigert";
        QTest::newRow("403") << "status 403 forbidden"
                             << "Zugriff verweigert";
        QTest::newRow("timeout before 404") << "404 after Timeout"
                                            << "Zeitüberschreitung";
        QTest::newRow("404") << "HTTP 404 Not Found"
                             << "Stream nicht gefunden";
        QTest::newRow("codec") << "Codec not found"
                               << "Codec nicht unterstützt";
        QTest::newRow("network") << "Network unreachable"
                                 << "Netzwerkfehler";
        QTest::newRow("socket") << "SOCKET closed"
                                << "Netzwerkfehler";
        QTest::newRow("401 beats timeout") << "timeout 401"
                                           << "Zugriff verweigert";
        QTest::newRow("timed out is no timeout") << "connection timed out"
                                                 << "Unbekannter Playerfehler";
        QTest::newRow("nothing known") << "loading failed"
                                       << "Unbekannter Playerfehler";
        QTest::newRow("empty") << ""
                               << "Unbekannter Playerfehler";
    }
    void friendlyMessage() {
        QFETCH(QString, error);
        QFETCH(QString, message);
        QCOMPARE(PlayerRetryPolicy::friendlyMessage(error), message);
    }
};

QTEST_GUILESS_MAIN(TestPlayerRetryPolicy)
#include "tst_player_retry_policy.moc"
