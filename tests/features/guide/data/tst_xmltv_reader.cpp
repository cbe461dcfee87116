/*
 * Takes XMLTV bytes, plain or gzipped, through an XmltvReader and checks the index that comes out.
 * The reader gets the catalog and the current time when it is built, because both decide what is
 * kept: a programme must belong to a catalog entry and lie near that time. Bytes then go to feed()
 * in pieces and finish() gives the index. Input that is no guide or breaks a limit ends in an
 * AppError, which may come from either call, so the tests of failures wrap the whole reading.
 */
#include "core/app_error.h"
#include "features/guide/data/xmltv_reader.h"
#include "support/guide_fixtures.h"

#include <QTest>

using namespace solvanta;
using namespace solvanta::guide;
using solvanta::test::liveEntry;

namespace {

// Noon makes the edges of the time window easy to follow: 06:00 on the 16th and 12:00 on the 23rd.
const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// e1 matches "one.de" by id, e2 the channel named "ZDF HD" by name, e3 nothing.
QList<IptvEntry> catalog() {
    // "zdf hd " differs from the channel's "ZDF HD" in case and a trailing blank, so a match by
    // name has to ignore both.
    return {liveEntry(u"e1"_qs, u"Das Erste"_qs, u"one.de"_qs), liveEntry(u"e2"_qs, u"zdf hd "_qs),
            liveEntry(u"e3"_qs, u"Arte"_qs, u"arte.fr"_qs)};
}

// Declares two channels, then adds the body inside the root. The name that fits the catalog is the
// second one of zdf, so the reader cannot stop at the first display-name.
QByteArray xmltv(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
           "<tv>\n<channel id=\"one.de\"><display-name>Das Erste</display-name></channel>\n"
           "<channel id=\"zdf\"><display-name lang=\"de\">ZDF</display-name><display-name>ZDF "
           "HD</display-name>"
           "</channel>\n" +
           body + "</tv>\n";
}

// An empty stop leaves the attribute out altogether. The title goes in unescaped, so that a case
// can pass entities or CDATA; it must be valid XML as given.
QByteArray programme(const QByteArray& channel, const QByteArray& start, const QByteArray& stop,
                     const QByteArray& title) {
    return "<programme start=\"" + start + "\"" + (stop.isEmpty() ? QByteArray() : " stop=\"" + stop + "\"") +
           " channel=\"" + channel + "\"><title>" + title + "</title></programme>\n";
}

// Every kept programme as "entry HH:mm-HH:mm title" in UTC, in catalog and time order.
QStringList dump(const GuideIndex& index) {
    // The range of 30 days each way is wider than the reader's window, so nothing it kept can be
    // missing here. The start also shows the day of the month, as in "e1 16 10:00-11:00 Berlin".
    QStringList lines;
    for (const QString& id : {u"e1"_qs, u"e2"_qs, u"e3"_qs}) {
        for (const Programme& p : index.programmes(id, kNow.addDays(-30), kNow.addDays(30))) {
            lines << id + u' ' + p.start.toString(u"dd HH:mm") + u'-' + p.stop.toString(u"HH:mm") + u' ' +
                         p.title;
        }
    }
    return lines;
}

// The piece must be at least 1, or the loop would not advance. For empty input the loop does not
// run at all, and finish() alone has to decide.
std::shared_ptr<const GuideIndex> readInPieces(const QByteArray& bytes, qsizetype piece,
                                               XmltvReadLimits limits = {},
                                               const QList<IptvEntry>& entries = catalog()) {
    XmltvReader reader(entries, kNow, limits);
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        reader.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
    }
    return reader.finish();
}

} // namespace

class XmltvReaderTest : public QObject {
    Q_OBJECT
private slots:
    void readsGuides_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("matched");

        // Offsets are subtracted to reach UTC: 11:00 +0100 is 10:00 and 06:00 -0500 is 11:00. A
        // time without an offset is taken as UTC, and the seconds may be missing.
        const QByteArray zones =
            xmltv(programme("one.de", "20261216110000 +0100", "20261216120000 +0100", "Berlin") +
                  programme("one.de", "20261216060000 -0500", "20261216063000 -0500", "New York") +
                  programme("one.de", "20261216120000", "20261216123000", "No offset") +
                  programme("zdf", "202612161300 Z", "202612161400Z", "Short form"));
        const QStringList zonesExpected{u"e1 16 10:00-11:00 Berlin"_qs, u"e1 16 11:00-11:30 New York"_qs,
                                        u"e1 16 12:00-12:30 No offset"_qs,
                                        u"e2 16 13:00-14:00 Short form"_qs};
        QTest::newRow("time zones") << zones << zonesExpected << 0 << 2;
        QTest::newRow("gzip") << test::gzipped(zones) << zonesExpected << 0 << 2;
        // Gzip data may consist of several members one after another; a reader that stopped at the
        // end of the first would lose the rest.
        QTest::newRow("gzip in several members") << test::gzipped(zones, 3) << zonesExpected << 0 << 2;

        // A ends at 11:30 where B starts, and B at 12:00 where C starts. "Last" has no successor
        // to end it and is dropped, yet it does not count as skipped. Matched stays 2 although zdf
        // has no programme here, so the declared channel is enough for it.
        QTest::newRow("missing stops end at the next start; the last is dropped")
            << xmltv(programme("one.de", "20261216100000 +0000", "", "A") +
                     programme("one.de", "20261216113000 +0000", "", "B") +
                     programme("one.de", "20261216120000 +0000", "20261216130000 +0000", "C") +
                     programme("one.de", "20261216140000 +0000", "", "Last"))
            << QStringList{u"e1 16 10:00-11:30 A"_qs, u"e1 16 11:30-12:00 B"_qs, u"e1 16 12:00-13:00 C"_qs}
            << 0 << 2;
        // "First" would run until 12:30 but is cut at 12:00, where "Second" starts. "Same start"
        // comes later in the file than "Second" and is dropped, again without being counted.
        QTest::newRow("overlaps are cut, the first of equal starts kept, file order does not matter")
            << xmltv(programme("one.de", "20261216120000 +0000", "20261216130000 +0000", "Second") +
                     programme("one.de", "20261216100000 +0000", "20261216123000 +0000", "First") +
                     programme("one.de", "20261216120000 +0000", "20261216140000 +0000", "Same start"))
            << QStringList{u"e1 16 10:00-12:00 First"_qs, u"e1 16 12:00-13:00 Second"_qs} << 0 << 2;
        // An unknown entity such as &bogus; stays in the text as written instead of failing the
        // guide. Runs of white space become one blank, and the outer ones go.
        QTest::newRow("entities, character references and CDATA")
            << xmltv("<channel id=\"a&amp;b\"><display-name>x</display-name></channel>" +
                     programme("one.de", "20261216100000", "20261216110000",
                               "Tom &amp; Jerry &#228;&#xFC; &lt;3") +
                     programme("one.de", "20261216110000", "20261216120000", "<![CDATA[Q&A <live>]]>") +
                     programme("one.de", "20261216120000", "20261216130000", "  Spaced \n  out &bogus; "))
            << QStringList{u"e1 16 10:00-11:00 Tom & Jerry äü <3"_qs, u"e1 16 11:00-12:00 Q&A <live>"_qs,
                           u"e1 16 12:00-13:00 Spaced out &bogus;"_qs}
            << 0 << 2;
        // The five are a start without minutes, an impossible date, an empty channel, a missing
        // title, and a titleless programme of a channel outside the catalog. A stop that cannot be
        // read is treated as missing and not counted, so that programme ends at 13:00 where "Good"
        // starts.
        QTest::newRow("malformed programmes are skipped and counted, whichever channel")
            << xmltv(programme("one.de", "2026121610", "20261216110000", "Bad start") +
                     programme("one.de", "20261332100000", "20261216110000", "No such day") +
                     programme("", "20261216100000", "20261216110000", "No channel") +
                     "<programme start=\"20261216100000\" channel=\"one.de\"><desc>no "
                     "title</desc></programme>\n"
                     "<programme start=\"20261216100000\" channel=\"elsewhere\"></programme>\n" +
                     programme("one.de", "20261216120000", "not a time", "Bad stop is no stop") +
                     programme("one.de", "20261216130000", "20261216140000", "Good"))
            << QStringList{u"e1 16 12:00-13:00 Bad stop is no stop"_qs, u"e1 16 13:00-14:00 Good"_qs} << 5
            << 2;
        // Both edges are exclusive: a stop at exactly 06:00 is too early, and a start at exactly
        // 12:00 on the 23rd is too late. A programme that reaches into the window keeps its full
        // times, as 05:00-06:01 does. Those outside are not counted as skipped.
        QTest::newRow("only 6 hours back and 7 days ahead")
            << xmltv(programme("one.de", "20261216040000", "20261216060000", "Ended before") +
                     programme("one.de", "20261216050000", "20261216060100", "Ends inside") +
                     programme("one.de", "20261223115900", "20261223130000", "Starts inside") +
                     programme("one.de", "20261223120000", "20261223130000", "Starts after"))
            << QStringList{u"e1 16 05:00-06:01 Ends inside"_qs, u"e1 23 11:59-13:00 Starts inside"_qs} << 0
            << 2;
        // The last 40 bytes reach back into the start tag of the third programme. It is lost and
        // counted as the one skipped, while the two complete ones before it stay.
        QTest::newRow("truncated: what was read completely is kept")
            << xmltv(programme("one.de", "20261216100000", "20261216110000", "Whole") +
                     programme("zdf", "20261216100000", "20261216110000", "Whole too") +
                     programme("one.de", "20261216110000", "20261216120000", "Cut"))
                   .chopped(40)
            << QStringList{u"e1 16 10:00-11:00 Whole"_qs, u"e2 16 10:00-11:00 Whole too"_qs} << 1 << 2;
        // Channel x fits e1 by name and one.de fits it by id. The id wins even though the
        // programme of x comes first in the file, and e1 counts as matched once.
        QTest::newRow("tvg-id before name; a programme of an undeclared id still matches by id")
            << QByteArray("<tv><channel id=\"x\"><display-name>Das Erste</display-name></channel>" +
                          programme("x", "20261216100000", "20261216110000", "By name") +
                          programme("one.de", "20261216100000", "20261216110000", "By id") + "</tv>")
            << QStringList{u"e1 16 10:00-11:00 By id"_qs} << 0 << 1;
    }
    void readsGuides() {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, expected);
        QFETCH(int, skipped);
        QFETCH(int, matched);
        // Whole, and in pieces cut anywhere: the result must not depend on where the bytes broke.
        for (const qsizetype piece : {xml.size(), qsizetype(7), qsizetype(1)}) {
            // With pieces of one byte even the gzip signature is split between calls, so the
            // format cannot be decided from the first piece alone.
            const std::shared_ptr<const GuideIndex> index = readInPieces(xml, piece);
            QCOMPARE(dump(*index), expected);
            QCOMPARE(index->skippedCount(), skipped);
            QCOMPARE(index->matchedCount(), matched);
            QCOMPARE(index->channelCount(), 3);
        }
    }

    void keepsTheTextsOfAProgramme() {
        const QByteArray xml = xmltv(
            "<programme start=\"20261216113000 +0000\" stop=\"20261216123000 +0000\" channel=\"zdf\">"
            "<title lang=\"de\">Krimi</title><title lang=\"en\">Crime</title><sub-title>Der Fall</sub-title>"
            "<desc>" +
            QByteArray("Wort ").repeated(100) +
            "</desc><credits><actor>A</actor></credits><category>Serie</category><category>Drama</category>"
            "<episode-num system=\"xmltv_ns\">1.4.0/1</episode-num></programme>"
            "<programme start=\"20261216123000 +0000\" stop=\"20261216130000 +0000\" "
            "channel=\"zdf\"><title>Next</title>"
            "<episode-num system=\"xmltv_ns\">.2.</episode-num><episode-num system=\"onscreen\">Folge "
            "3</episode-num>"
            "</programme>");
        XmltvReadLimits limits;
        // 42 characters end within the ninth "Wort ". The text goes back to the last whole word,
        // so eight words and the ellipsis are expected.
        limits.descriptionLength = 42;
        const std::shared_ptr<const GuideIndex> index = readInPieces(xml, xml.size(), limits);
        const GuideIndex::NowNext nowNext = index->nowNext(u"e2"_qs, kNow);
        QVERIFY(nowNext.now && nowNext.next);
        // Of several titles the first in the file is kept, whatever its language; the same goes
        // for the categories below.
        QCOMPARE(nowNext.now->title, u"Krimi"_qs);
        QCOMPARE(nowNext.now->subTitle, u"Der Fall"_qs);
        QCOMPARE(nowNext.now->description, u"Wort "_qs.repeated(8).trimmed() + u'…');
        QCOMPARE(nowNext.now->category, u"Serie"_qs);
        // xmltv_ns counts from zero, so 1.4 becomes season 2, episode 5; the third part is not
        // shown.
        QCOMPARE(nowNext.now->episode, u"S2 E5"_qs);
        QCOMPARE(nowNext.now->start, QDateTime(QDate(2026, 12, 16), QTime(11, 30), Qt::UTC));
        QCOMPARE(nowNext.next->title, u"Next"_qs);
        // ".2." names no season, and the onscreen text given beside it is used as it stands.
        QCOMPARE(nowNext.next->episode, u"Folge 3"_qs);
    }

    // These inputs are no guide from the start, in contrast to the truncated guide above, which is
    // accepted for what it holds.
    void refusesWhatIsNotXmltv_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("html") << QByteArray("<!DOCTYPE html>\n<html><body>Not found</body></html>");
        QTest::newRow("json") << QByteArray("{\"error\": \"unauthorized\"}");
        // Being well-formed XML is not enough; the root element has to be the one of a guide.
        QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><rss><channel/></rss>");
        QTest::newRow("plain text") << QByteArray("Forbidden");
        // The same check has to apply to the text after unpacking, not just to the bytes received.
        QTest::newRow("gzip of html") << test::gzipped("<html></html>");
        // The gzip signature, method and flags, then bytes that are no deflate stream.
        static const char damaged[] = "\x1f\x8b\x08\x00garbage that is not deflate data";
        // The size is given because the data contains a zero byte, at which a plain C string would
        // end. The -1 leaves out the terminator.
        QTest::newRow("damaged gzip") << QByteArray(damaged, sizeof damaged - 1);
    }
    void refusesWhatIsNotXmltv() {
        QFETCH(QByteArray, bytes);
        try {
            // Empty input would otherwise give a piece size of 0.
            readInPieces(bytes, std::max<qsizetype>(bytes.size(), 1));
            QFAIL("no error");
        } catch (const AppError& error) {
            QCOMPARE(error.kind(), AppError::Kind::Format);
            QVERIFY2(error.message().contains(u"XMLTV") || error.message().contains(u"gzip"),
                     qPrintable(error.message()));
        }
    }

    void capsTheUnpackedText() {
        const QByteArray xml = test::generatedXmltv(20, kNow, 1);
        XmltvReadLimits limits;
        limits.maxUnpackedBytes = xml.size() - 1;
        // The limit is on the unpacked text, so the plain and the much smaller gzipped form have
        // to fail alike.
        for (const QByteArray& bytes : {xml, test::gzipped(xml)}) {
            try {
                readInPieces(bytes, 4096, limits);
                QFAIL("no error");
            } catch (const AppError& error) {
                QCOMPARE(error.code(), u"too-large"_qs);
            }
        }
        // Exactly the size of the text is still allowed, so the limit is inclusive. The 48
        // programmes are one day of half hours for the one channel that matches.
        limits.maxUnpackedBytes = xml.size();
        const QList<IptvEntry> entries{liveEntry(u"e"_qs, u"Channel 20"_qs)};
        QCOMPARE(readInPieces(test::gzipped(xml), 4096, limits, entries)->programmeCount(), 48);
    }

    // The unpacking runs beside the parsing: a guide many times larger than what waits between the
    // two sides fails on damage deep inside it, and a reader that stops early (the size limit) stops
    // the unpacking with it instead of leaving it waiting.
    void largeGzipFailsAndStopsCleanly() {
        const QByteArray xml = test::generatedXmltv(300, kNow.addDays(-1), 9);
        // Shift binds tighter than comparison, so this asks for more than 30 MiB. A smaller text
        // could make the test pass without putting any strain on the hand-over between the two
        // sides.
        QVERIFY(xml.size() > 30 << 20);
        const QByteArray packed = test::gzipped(xml);
        QByteArray damaged = packed;
        // Inverts 64 bytes three quarters of the way in, so much of the guide is read before the
        // damage is met.
        for (qsizetype at = damaged.size() * 3 / 4; at < damaged.size() * 3 / 4 + 64; ++at) {
            damaged[at] = char(~damaged[at]);
        }
        try {
            readInPieces(damaged, 1 << 20);
            QFAIL("no error");
        } catch (const AppError& error) {
            // The message must name gzip: the failure of the unpacking has to come through, not a
            // complaint about the XML that breaks off because of it.
            QVERIFY2(error.message().contains(u"gzip"), qPrintable(error.message()));
        }

        XmltvReadLimits limits;
        // At 2 MiB of more than 30 the parsing stops while most of the text is still to be
        // unpacked. If the unpacking were left waiting, the test would hang rather than fail a
        // comparison.
        limits.maxUnpackedBytes = 2 << 20;
        // Once over many calls, and once with everything in a single feed(), where the limit has
        // to take effect within that one call.
        for (const qsizetype piece : {qsizetype(4096), packed.size()}) {
            try {
                readInPieces(packed, piece, limits);
                QFAIL("no error");
            } catch (const AppError& error) {
                QCOMPARE(error.code(), u"too-large"_qs);
            }
        }
    }

    // A guide of many channels, most not in the catalog, read from gzip in uneven pieces.
    void readsAGeneratedGuide() {
        // Nine days from noon yesterday reach beyond the window on both sides, so both of its
        // edges are at work.
        const QDateTime from = kNow.addDays(-1);
        const QByteArray xml = test::gzipped(test::generatedXmltv(300, from, 9));
        QList<IptvEntry> entries;
        // The numbers 1, 4, 7 up to 298 give 100 entries, alternately odd and even. Odd ones can
        // match only by id, as their name is "x"; even ones only by name, in capitals.
        for (int c = 1; c <= 300; c += 3) {
            entries << (c % 2
                            ? liveEntry(u"id"_qs + QString::number(c), u"x"_qs, u"ch"_qs + QString::number(c))
                            : liveEntry(u"name"_qs + QString::number(c),
                                        u"CHANNEL "_qs + QString::number(c)));
        }
        // The 101st entry has no channel, which makes the channel and matched counts differ.
        entries << liveEntry(u"none"_qs, u"No guide"_qs);
        XmltvReader reader(entries, kNow);
        // The first piece sizes are 1000, 7001 and 49008. The + 1 keeps a size from becoming 0,
        // which would stop the loop from advancing, and at moves on by the old size before the new
        // one is set.
        for (qsizetype at = 0, piece = 1000; at < xml.size(); at += piece, piece = piece * 7 % 65521 + 1) {
            reader.feed(QByteArrayView(xml).sliced(at, std::min(piece, xml.size() - at)));
        }
        const std::shared_ptr<const GuideIndex> index = reader.finish();
        QCOMPARE(index->channelCount(), 101);
        QCOMPARE(index->matchedCount(), 100);
        QCOMPARE(index->skippedCount(), 0);
        QVERIFY(!reader.truncated());
        // 6 hours back (12 half hours) and 7 days ahead of the 9 days from yesterday.
        QCOMPARE(index->programmeCount(), 100 * (12 + 7 * 48));
        // The guide began 24 hours before kNow, which is 48 half hours, so with counting from 0
        // the programme starting at noon is number 48.
        const GuideIndex::NowNext atNoon = index->nowNext(u"name298"_qs, kNow.addSecs(60));
        QVERIFY(atNoon.now && atNoon.next);
        QCOMPARE(atNoon.now->title, u"Show 298-48"_qs);
        QCOMPARE(atNoon.next->title, u"Show 298-49"_qs);
        QVERIFY(atNoon.now->description.contains(u"& with guests"));
        QVERIFY(!index->nowNext(u"none"_qs, kNow).now);
    }
};

QTEST_GUILESS_MAIN(XmltvReaderTest)
#include "tst_xmltv_reader.moc"
