/*
 * Checks the functions that judge the text behind a playlist source: whether its bytes open an HLS
 * stream, whether it is an M3U playlist and how many live channels, films and series it holds, and
 * when an account expires. For a table-driven test, Qt Test first runs the `_data` slot to fill
 * the rows, then calls the slot of the same name once per row, which fetches the input and
 * compares the result. Input is literal text throughout, without network or files. The tests share
 * nothing but a constant header, so their order does not matter.
 */
#include "features/playlists/data/source_text_check.h"

#include <QTest>

// Lets the test tables carry these types as columns for `QFETCH`. The macro belongs at global
// scope, ahead of the `using` lines, hence the qualified names.
Q_DECLARE_METATYPE(solvanta::PlaylistContentCounts)
Q_DECLARE_METATYPE(solvanta::json::Value)

using namespace solvanta;
using namespace solvanta::source_check;

namespace {

// 49 bytes that count as a complete HLS header. The closing line break lets rows append further
// lines directly.
const QByteArray kHlsHead = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n";

} // namespace

class TestSourceTextCheck : public QObject {
    Q_OBJECT

private slots:
    // In these rows a header is complete when `#EXTM3U` comes first and a target duration, stream
    // or media sequence tag follows. `#EXTINF` or the version tag is not enough, since ordinary
    // channel lists carry `#EXTINF` too.
    void hlsHeader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("complete");
        QTest::newRow("target duration") << kHlsHead << true;
        QTest::newRow("stream inf") << QByteArray("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n")
                                    << true;
        QTest::newRow("media sequence")
            << QByteArray("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:17\n#EXTINF:6,\n") << true;
        QTest::newRow("byte-order mark and blank lines")
            << QByteArray("\xEF\xBB\xBF\r\n \t\n" + kHlsHead) << true;
        // C2 A0 is the UTF-8 form of the no-break space, which has to be skipped like ASCII white
        // space.
        QTest::newRow("no-break space before header") << QByteArray("\xC2\xA0" + kHlsHead) << true;
        // The full text has 8 + 24 = 32 bytes, so `left(31)` drops just the last line break. Both
        // tags are still there, yet the answer is false.
        QTest::newRow("31 bytes are too few")
            << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:6\n").left(31) << false;
        QTest::newRow("tag without header")
            << QByteArray("#EXT-X-TARGETDURATION:6\n#EXTM3U\n#EXT-X-VERSION:3\n") << false;
        QTest::newRow("channel list")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\nhttp://h/a.ts\n#EXTINF:-1,B\n") << false;
        QTest::newRow("version tag alone")
            << QByteArray("#EXTM3U\n#EXT-X-VERSION:3\n#EXTINF:6,\nseg.ts\n") << false;
    }
    void hlsHeader() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, complete);
        QCOMPARE(hasCompleteHlsHeader(bytes), complete);

        // Fed piece by piece, byte by byte, the detector ends up with the same answer.
        HlsHeaderDetector detector;
        QByteArray growing;
        bool seen = false;
        // `feed` gets the whole text so far on each call, not just the new byte. Only the last
        // answer is kept, so once the header is found the detector has to go on answering true.
        for (char c : bytes) {
            growing.append(c);
            seen = detector.feed(growing);
        }
        QCOMPARE(seen, complete);
    }

    // The first piece ends after `#EXT-X-TARG`, far behind the start because of the 4000 filler
    // bytes. A detector that resumed exactly where the first piece ended would see only
    // `ETDURATION:6` and miss the tag.
    void hlsTagSplitAcrossPieces() {
        HlsHeaderDetector detector;
        QByteArray body = "#EXTM3U\n#EXT-X-VERSION:3\n" + QByteArray(4000, '#') + "\n#EXT-X-TARG";
        QVERIFY(!detector.feed(body));
        body += "ETDURATION:6\n";
        QVERIFY(detector.feed(body));
    }

    void judge_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("count");
        QTest::addColumn<PlaylistContentCounts>("counts");
        // A stream counts as one live content, however many segments it lists.
        QTest::newRow("hls") << QString::fromUtf8(kHlsHead + "#EXTINF:6,\nseg1.ts\n") << true
                             << "HLS-Stream erkannt und erreichbar." << 1 << PlaylistContentCounts{1, 0, 0};
        QTest::newRow("byte-order mark and blank lines")
            << QStringLiteral("\uFEFF\n\n  #EXTM3U\n#EXTINF:-1 group-title=\"News\",A\nhttp://h/live/1.ts\n")
            << true << "Playlist gueltig: 1 Inhalte (1 Live, 0 Filme, 0 Serien)." << 1
            << PlaylistContentCounts{1, 0, 0};
        QTest::newRow("no header") << QStringLiteral("#EXTINF:-1,A\nhttp://h/a\n") << false
                                   << "Keine gueltige M3U-Playlist: #EXTM3U fehlt." << 0
                                   << PlaylistContentCounts{};
        // An address counts only with an `#EXTINF` line before it, so a valid header with two bare
        // addresses still fails.
        QTest::newRow("addresses only")
            << QStringLiteral("#EXTM3U\nhttp://h/a\nhttp://h/b\n") << false
            << "M3U erkannt, aber keine Sender-Eintraege gefunden." << 0 << PlaylistContentCounts{};
        // A is live because "Sport" names no other kind, B is a film by its group, C names both
        // kinds and counts as a series, and D has no group but a film's file ending, in upper
        // case. That makes 1 + 2 + 1 = 4.
        QTest::newRow("kinds counted")
            << QStringLiteral("#EXTM3U\n#EXTINF:-1 group-title=\"Sport\",A\nhttp://h/1\n"
                              "#EXTINF:-1 group-title=\"Movies\",B\nhttp://h/2\n"
                              "#EXTINF:-1 group-title=\"Serien & Filme\",C\nhttp://h/3\n"
                              "#EXTINF:-1,D\nhttp://h/4.MP4\n")
            << true << "Playlist gueltig: 4 Inhalte (1 Live, 2 Filme, 1 Serien)." << 4
            << PlaylistContentCounts{1, 2, 1};
    }
    void judge() {
        QFETCH(QString, text);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(int, count);
        QFETCH(PlaylistContentCounts, counts);
        const PlaylistTestResult result = judgeM3uText(text);
        QCOMPARE(result.message, message);
        QCOMPARE(result.success, success);
        QCOMPARE(result.channelCount, count);
        QCOMPARE(result.contentCounts, counts);
        QVERIFY(!result.expiresAt);
    }

    // The test counts the lines as they are, unlike the import, which trims them.
    void countsUntrimmedLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<PlaylistContentCounts>("counts");
        // The leading spaces keep the second line from being a tag, so it is taken as the address
        // of A. The real address then finds no pending entry, and the total stays 1.
        QTest::newRow("indented EXTINF is an address")
            << QStringLiteral("#EXTINF:-1,A\n  #EXTINF:-1,B\nhttp://h/1\n") << PlaylistContentCounts{1, 0, 0};
        QTest::newRow("blank line is an address")
            << QStringLiteral("#EXTINF:-1,A\n  \nhttp://h/1\n") << PlaylistContentCounts{1, 0, 0};
        QTest::newRow("empty line is skipped")
            << QStringLiteral("#EXTINF:-1,A\n\nhttp://h/1\n") << PlaylistContentCounts{1, 0, 0};
        // Were the pending `#EXTINF` dropped at the option line, the address would count for
        // nothing and the film would be missing.
        QTest::newRow("option line keeps the pending line")
            << QStringLiteral("#EXTINF:-1 group-title=\"VOD\",A\n#EXTVLCOPT:x=1\nhttp://h/1\n")
            << PlaylistContentCounts{0, 1, 0};
        // Mixes CRLF, a lone CR and a last line without any line end. Each CR has to end a line
        // for B to be found, which the `.mkv` ending makes a film.
        QTest::newRow("CRLF and CR") << QStringLiteral(
                                            "#EXTINF:-1,A\r\nhttp://h/1\r#EXTINF:-1,B\rhttp://h/2.mkv")
                                     << PlaylistContentCounts{1, 1, 0};
        QTest::newRow("group title not trimmed")
            << QStringLiteral("#EXTINF:-1 group-title=\" Series \",A\nhttp://h/1\n")
            << PlaylistContentCounts{0, 0, 1};
        // The group says film, but `/series/` in the address decides.
        QTest::newRow("path marker wins")
            << QStringLiteral("#EXTINF:-1 group-title=\"Filme\",A\nhttp://h/series/1\n")
            << PlaylistContentCounts{0, 0, 1};
    }
    void countsUntrimmedLines() {
        QFETCH(QString, text);
        QFETCH(PlaylistContentCounts, counts);
        QCOMPARE(countM3uContents(text), counts);
    }

    void formatsCounts() {
        // The braces hold live, films and series in that order, and the leading total is their
        // sum: 10 + 2 + 0 = 12.
        QCOMPARE(formatCounts({10, 2, 0}), QStringLiteral("12 Inhalte (10 Live, 2 Filme, 0 Serien)"));
    }

    void expiry_data() {
        QTest::addColumn<json::Value>("value");
        QTest::addColumn<QString>("local"); // expected local time, "" for none
        // 1735689600 is this same moment in epoch seconds. Converting it here to the machine's own
        // zone keeps the rows valid wherever the test runs.
        const QDateTime newYear2025(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
        const QString newYearLocal = newYear2025.toLocalTime().toString(Qt::ISODateWithMs);
        QTest::newRow("epoch seconds as text") << json::Value("1735689600") << newYearLocal;
        QTest::newRow("epoch seconds as number") << json::Value(qint64(1735689600)) << newYearLocal;
        QTest::newRow("padded text") << json::Value(" 1735689600 ") << newYearLocal;
        // Text without a zone is taken as local time, so the expected value is the same clock time
        // and not a converted one.
        QTest::newRow("date and time with a space")
            << json::Value("2026-05-04 13:14:15") << QStringLiteral("2026-05-04T13:14:15.000");
        QTest::newRow("date only") << json::Value("2026-05-04") << QStringLiteral("2026-05-04T00:00:00.000");
        QTest::newRow("UTC text") << json::Value("2025-01-01T00:00:00Z") << newYearLocal;
        // Zero means no expiry, not the year 1970, both as text and as a number.
        QTest::newRow("zero text") << json::Value("0") << QString();
        QTest::newRow("zero number") << json::Value(0) << QString();
        QTest::newRow("null text") << json::Value("NULL") << QString();
        QTest::newRow("null") << json::Value() << QString();
        QTest::newRow("empty") << json::Value("") << QString();
        QTest::newRow("unlimited") << json::Value("Unlimited") << QString();
        QTest::newRow("out of range") << json::Value("99999999999999999") << QString();
        QTest::newRow("boolean") << json::Value(true) << QString();
    }
    void expiry() {
        QFETCH(json::Value, value);
        QFETCH(QString, local);
        const auto parsed = parseExpiry(value);
        // An empty `local` stands for no expiry. Returning here keeps the lines below from reading
        // an empty optional.
        if (local.isEmpty()) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        // The result has to be in local time: Qt would end the ISO text of a UTC time with "Z".
        QVERIFY(!parsed->isUtc());
        QCOMPARE(parsed->toQDateTime().toString(Qt::ISODateWithMs), local);
    }

    void expiryFromUserInfoFallsBackToExpireDate() {
        const json::Value info = json::Value::Object{{QStringLiteral("exp_date"), json::Value()},
                                                     {QStringLiteral("expire_date"), "2026-05-04 13:14:15"}};
        const auto expiry = expiryFromUserInfo(info);
        QVERIFY(expiry);
        QCOMPARE(expiry->toIso8601(), QStringLiteral("2026-05-04T13:14:15.000"));
        const json::Value both = json::Value::Object{{QStringLiteral("exp_date"), "0"},
                                                     {QStringLiteral("expire_date"), "2026-05-04 13:14:15"}};
        QVERIFY(!expiryFromUserInfo(both)); // "exp_date" is present: "0" means none
    }
};

QTEST_GUILESS_MAIN(TestSourceTextCheck)
#include "tst_source_text_check.moc"
