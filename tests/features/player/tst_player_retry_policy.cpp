/*
 * Checks how playback errors are classified: whether another attempt is made, how long to wait
 * first, and which German message the user sees. Each test is a table plus a slot of the same
 * name, and Qt Test runs the slot once per row. The policy is called statically and keeps no state
 * between rows. The last table feeds the same text to the retry decision and the message, so both
 * must treat addresses in it alike.
 */
#include "features/player/data/player_retry_policy.h"

#include <QTest>

using namespace solvanta;
using namespace std::chrono_literals;

class TestPlayerRetryPolicy : public QObject {
    Q_OBJECT
private slots:
    // Attempts count from 0 and the limit is 3: attempt 2 may still retry, attempt 3 may not. Rows
    // that expect a final error from their text stay below that limit, so only the text can decide
    // them.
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
        // The word codec alone is not final; it takes "unsupported codec", as in the row above.
        QTest::newRow("codec not found is retried") << "codec not found" << 0 << true;
        QTest::newRow("timeout retried at attempt 2") << "connection timed out" << 2 << true;
        QTest::newRow("everything final at attempt 3") << "network hiccup" << 3 << false;
        QTest::newRow("and beyond") << "" << 7 << false;
        QTest::newRow("empty text retried") << "" << 0 << true;
        // A negative attempt counts as below the limit instead of being rejected.
        QTest::newRow("negative attempt retried") << "socket closed" << -1 << true;
    }
    void shouldRetry() {
        QFETCH(QString, error);
        QFETCH(int, attempt);
        QFETCH(bool, retry);
        QCOMPARE(PlayerRetryPolicy::shouldRetry(error, attempt), retry);
    }

    // Waits are 1, 3 and 7 seconds, clamped at both ends: -5 is treated like 0, and 9 like 2.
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
        // count() drops the unit, so this also pins milliseconds: a result in seconds would give 1
        // where 1000 is expected.
        QCOMPARE(PlayerRetryPolicy::delayFor(attempt).count(), milliseconds);
    }

    // Several keywords can occur in one text, so order matters: 401 beats timeout, and timeout
    // beats 404, wherever they stand in the text.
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
        // "not found" without the number 404 does not select the missing stream message.
        QTest::newRow("codec") << "Codec not found"
                               << "Codec nicht unterstützt";
        QTest::newRow("network") << "Network unreachable"
                                 << "Netzwerkfehler";
        QTest::newRow("socket") << "SOCKET closed"
                                << "Netzwerkfehler";
        QTest::newRow("401 beats timeout") << "timeout 401"
                                           << "Zugriff verweigert";
        // Only the single word "timeout" is matched, so this text gets the default message,
        // although shouldRetry does retry it.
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

    // Digits of an address are no status code: the error decides as if the address were not there.
    void addressesDoNotDecide_data() {
        // A leaked 401 or 403 would turn retry to false and change the message. A leaked 404 shows
        // only in the message, since 404 is retried anyway.
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<QString>("message");
        const QString unknown = "Unbekannter Playerfehler";
        QTest::newRow("stream id 14031")
            << "Failed to open http://h:8080/live/u/p/14031.ts." << true << unknown;
        // Two traps in one address: 8403 contains 403, and the query contains "timeout", which
        // would select the timeout message.
        QTest::newRow("port 8403") << "tcp: Connection to tcp://10.0.0.1:8403?timeout=5000000 failed: "
                                      "Connection refused"
                                   << true << unknown;
        QTest::newRow("password with 403")
            << "Failed to open 'http://h/get.php?username=a&password=x403y'." << true << unknown;
        QTest::newRow("user name 401 in the path")
            << "Failed to open https://h/movie/401/pw/7.mkv" << true << unknown;
        QTest::newRow("path 404 after a quote") << "Cannot open \"/media/404/film.mkv\"" << true << unknown;
        // After C++ escaping the text holds \\nas\403\x.ts, a path with no scheme to recognise it
        // by.
        QTest::newRow("share path") << "Failed to open \\\\nas\\403\\x.ts" << true << unknown;
        QTest::newRow("drive path") << "Failed to open C:\\Videos\\4031.ts" << true << unknown;
        QTest::newRow("masked address")
            << "Failed to open http://h/live/\u2022\u2022/\u2022\u2022/4040.ts" << true << unknown;
        QTest::newRow("status beside an address stays")
            << "http: HTTP error 403 Forbidden for http://h:8401/live/u/p/1.ts" << false
            << "Zugriff verweigert";
        // Port 4031 contains 403, which would beat the real 404 and stop retries; only the status
        // outside the address may count.
        QTest::newRow("404 beside a port")
            << "HTTP error 404 Not Found (http://h:4031/a.m3u8)" << true << "Stream nicht gefunden";
        QTest::newRow("timeout of an address with 403")
            << "Timeout while opening http://h/403.ts" << true << "Zeitüberschreitung";
        // A slash between digits starts no path, so this 403 still counts.
        QTest::newRow("a ratio is no path") << "decoder error 1/403 frames" << false << "Zugriff verweigert";
        QTest::newRow("refused address is final")
            << "Stream address refused (the player opens internet stream addresses): fd://3" << false
            << "Stream-Adresse nicht erlaubt";
    }
    void addressesDoNotDecide() {
        QFETCH(QString, error);
        QFETCH(bool, retry);
        QFETCH(QString, message);
        QCOMPARE(PlayerRetryPolicy::shouldRetry(error, 0), retry);
        QCOMPARE(PlayerRetryPolicy::friendlyMessage(error), message);
    }
};

// Runs without a GUI application. The moc include after it is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestPlayerRetryPolicy)
#include "tst_player_retry_policy.moc"
