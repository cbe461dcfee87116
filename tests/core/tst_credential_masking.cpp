/*
 * Checks how user names and passwords are hidden in addresses before they are shown. The three
 * functions under test reach differently far: maskedSourceQuery changes query values only,
 * maskedPlaylistSource also covers path segments after live, movie or series, and
 * maskedCredentials finds addresses inside running text and masks user information too. Each has a
 * table of inputs and expected texts, including inputs that must come back unchanged.
 */
#include "core/text/credential_masking.h"

#include <QTest>

using namespace solvanta;

namespace {
// Six bullets whatever the value, so the mask does not give away the length of what it hides.
const QString kMask = QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022");
}

class CredentialMaskingTest : public QObject {
    Q_OBJECT
private slots:
    void sourceQuery_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        // A single arg(kMask) fills both places, because QString::arg replaces every occurrence of
        // the lowest numbered marker.
        QTest::newRow("get.php")
            << QStringLiteral("http://h/get.php?username=anna&password=s3cret&type=m3u")
            << QStringLiteral("http://h/get.php?username=%1&password=%1&type=m3u").arg(kMask);
        // Parameter names match in any case and keep their spelling. The empty value after "USER="
        // is masked as well, so the output does not show that it was empty.
        QTest::newRow("any case, empty value") << QStringLiteral("http://h/x?USER=&Pass=p")
                                               << QStringLiteral("http://h/x?USER=%1&Pass=%1").arg(kMask);
        // The same address is masked by maskedPlaylistSource below; this function leaves paths
        // alone.
        QTest::newRow("path credentials stay on the card")
            << QStringLiteral("http://h/live/anna/s3cret/1.ts")
            << QStringLiteral("http://h/live/anna/s3cret/1.ts");
    }
    void sourceQuery() {
        QFETCH(QString, source);
        QFETCH(QString, shown);
        QCOMPARE(text::maskedSourceQuery(source), shown);
    }

    void playlistSource_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        QTest::newRow("get.php keeps its type")
            << QStringLiteral("http://h:8080/get.php?username=anna&password=s3cret&type=m3u_plus")
            << QStringLiteral("http://h:8080/get.php?username=%1&password=%1&type=m3u_plus").arg(kMask);
        QTest::newRow("live path") << QStringLiteral("http://h/live/anna/s3cret/1.ts")
                                   << QStringLiteral("http://h/live/%1/%1/1.ts").arg(kMask);
        QTest::newRow("movie and series paths") << QStringLiteral("http://h/movie/a/b/1.mp4")
                                                << QStringLiteral("http://h/movie/%1/%1/1.mp4").arg(kMask);
        // Path and query are masked in the same pass: "a", "b" and the value of "pass" go, while
        // the file name stays.
        QTest::newRow("series path with query")
            << QStringLiteral("http://h/series/a/b/2.mkv?pass=x")
            << QStringLiteral("http://h/series/%1/%1/2.mkv?pass=%1").arg(kMask);
        // Credentials in a path need a user, a password and a further segment. Here just the file
        // name follows "live", and masking it would hide nothing secret.
        QTest::newRow("one segment after live")
            << QStringLiteral("http://h/live/index.m3u8") << QStringLiteral("http://h/live/index.m3u8");
        // "anna" stays, as a local path has no live, movie or series segment that marks
        // credentials.
        QTest::newRow("a file path") << QStringLiteral("/home/anna/Listen/tv.m3u")
                                     << QStringLiteral("/home/anna/Listen/tv.m3u");
    }
    void playlistSource() {
        QFETCH(QString, source);
        QFETCH(QString, shown);
        QCOMPARE(text::maskedPlaylistSource(source), shown);
    }

    void anyText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("error with address")
            << QStringLiteral("HTTP 404 (http://h:8080/get.php?username=anna&password=s3cret&type=m3u_plus)")
            << QStringLiteral("HTTP 404 (http://h:8080/get.php?username=%1&password=%1&type=m3u_plus)")
                   .arg(kMask);
        // In running text white space ends the value, so the word "def" after the address must
        // survive.
        QTest::newRow("value ends at white space")
            << QStringLiteral("failed: http://h/p.php?pass=abc def")
            << QStringLiteral("failed: http://h/p.php?pass=%1 def").arg(kMask);
        // The full stop that ends the sentence belongs to the text and is kept.
        QTest::newRow("xtream live path")
            << QStringLiteral("Failed to open http://h/live/anna/s3cret/14031.ts.")
            << QStringLiteral("Failed to open http://h/live/%1/%1/14031.ts.").arg(kMask);
        QTest::newRow("movie and series paths")
            << QStringLiteral("http://h/movie/a/b/1.mp4 http://h/series/c/d/2.mkv")
            << QStringLiteral("http://h/movie/%1/%1/1.mp4 http://h/series/%1/%1/2.mkv").arg(kMask);
        // A name counts only as a whole, directly after "?" or "&". "superuser" merely ends in
        // "user", and the second "pass=" is part of the value of "x".
        QTest::newRow("not a parameter name") << QStringLiteral("http://h/x?superuser=1&x=pass=2")
                                              << QStringLiteral("http://h/x?superuser=1&x=pass=2");
        QTest::newRow("one segment after live is no credential")
            << QStringLiteral("http://h/live/index.m3u8") << QStringLiteral("http://h/live/index.m3u8");
        // Everything between "//" and "@" becomes one mask, with or without a password, so the
        // output does not tell the two forms apart.
        QTest::newRow("user information")
            << QStringLiteral("rtmp://anna:s3cret@h:1935/app and http://a@h/x")
            << QStringLiteral("rtmp://%1@h:1935/app and http://%1@h/x").arg(kMask);
        QTest::newRow("plain text") << QStringLiteral("Keine Verbindung")
                                    << QStringLiteral("Keine Verbindung");
    }
    void anyText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(text::maskedCredentials(text), shown);
    }
};

QTEST_GUILESS_MAIN(CredentialMaskingTest)
#include "tst_credential_masking.moc"
