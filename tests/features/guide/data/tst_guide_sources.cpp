/*
 * Runs the way from a playlist to a guide: guideAddresses finds where the guides of a playlist
 * are, and readGuides downloads them and matches their programmes to catalog entries. Both give
 * tasks that awaitTask waits for, so results and errors arrive as in plain sequential code. Tests
 * that need HTTP start a loopback server of their own and set its routes before asking. Short time
 * limits make a hanging download end in seconds instead of blocking the run.
 */
#include "core/app_error.h"
#include "features/guide/data/guide_sources.h"
#include "support/await_task.h"
#include "support/guide_fixtures.h"
#include "support/loopback_http_server.h"

#include <QTemporaryDir>
#include <QTest>

using namespace solvanta;
using namespace solvanta::guide;
using namespace solvanta::test;

namespace {

// Handed to both the generator and the reader, so "now" is the same instant for both and does not
// move with the clock.
const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// The credentials are set for every type, but only the Xtream rows expect them in an address; the
// M3U export row has to use those in its own URL.
Playlist playlist(PlaylistType type, const QString& source, const QString& epgUrl = {}) {
    return Playlist(Playlist::Fields{.id = u"p"_qs,
                                     .name = u"P"_qs,
                                     .type = type,
                                     .source = source,
                                     .epgUrl = epgUrl,
                                     .username = u"me"_qs,
                                     .password = u"secret"_qs});
}

// The total of 5 s is above each single limit of 2 s. limitsEndDownloads lowers one value at a
// time, so that the lowered one is what ends the download.
GuideReadLimits shortLimits() {
    GuideReadLimits limits;
    limits.download.connect = std::chrono::milliseconds(2000);
    limits.download.head = std::chrono::milliseconds(2000);
    limits.download.stall = std::chrono::milliseconds(2000);
    limits.total = std::chrono::milliseconds(5000);
    return limits;
}

} // namespace

class GuideSourcesTest : public QObject {
    Q_OBJECT
private slots:
    // "{base}" stands for the loopback server; the M3U address serves a header naming two guides.
    void addressesInSourceOrder_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("epgUrl");
        QTest::addColumn<QStringList>("expected");
        const int m3uUrl = int(PlaylistType::m3uUrl);
        // The playlist's own address wins over the two in the header of list.m3u, and the blanks
        // around it are trimmed.
        QTest::newRow("own address first") << m3uUrl << "{base}/list.m3u"
                                           << " {base}/own.xml " << QStringList{u"{base}/own.xml"_qs};
        QTest::newRow("M3U header, both attributes")
            << m3uUrl << "{base}/list.m3u"
            << "" << QStringList{u"{base}/a.xml"_qs, u"{base}/b.xml.gz"_qs};
        QTest::newRow("M3U without header guide") << m3uUrl << "{base}/plain.m3u"
                                                  << "" << QStringList{};
        // The address is built from the user and password in the export URL. No route is set for
        // get.php, so nothing here can come from a header.
        QTest::newRow("M3U that is an Xtream export")
            << m3uUrl << "{base}/get.php?username=u&password=p&type=m3u_plus"
            << "" << QStringList{u"{base}/xmltv.php?username=u&password=p#"_qs};
        // A list that cannot be fetched means no addresses, not an error.
        QTest::newRow("unreachable M3U has no header") << m3uUrl << "http://127.0.0.1:9/list.m3u"
                                                       << "" << QStringList{};
        QTest::newRow("Xtream account")
            << int(PlaylistType::xtream) << "{base}"
            << "" << QStringList{u"{base}/xmltv.php?username=me&password=secret#"_qs};
        // The playlist's own address also replaces the one derived from the account.
        QTest::newRow("Xtream account, own address") << int(PlaylistType::xtream) << "{base}"
                                                     << "{base}/own.xml" << QStringList{u"{base}/own.xml"_qs};
    }
    void addressesInSourceOrder() {
        QFETCH(int, type);
        QFETCH(QString, source);
        QFETCH(QString, epgUrl);
        QFETCH(QStringList, expected);
        LoopbackHttpServer server;
        // The header names a.xml in url-tvg, then b.xml.gz and a.xml again in x-tvg-url. The
        // result is a, b: order of appearance, with the repeated address dropped.
        server.setRoute("/list.m3u",
                        HttpResponse::ok("#EXTM3U url-tvg=\"" + server.url("/a.xml").toUtf8() +
                                         "\" x-tvg-url=\"" + server.url("/b.xml.gz").toUtf8() + "," +
                                         server.url("/a.xml").toUtf8() + "\"\n#EXTINF:-1,One\nhttp://x/1\n"));
        server.setRoute("/plain.m3u", HttpResponse::ok("#EXTM3U\n#EXTINF:-1,One\nhttp://x/1\n"));
        // The data rows are made before a server exists, so its address is filled in here. The
        // text is taken by value because replace() changes it in place.
        const auto base = [&](QString text) {
            return text.replace(u"{base}"_qs, server.baseUrl());
        };
        QStringList want;
        for (const QString& address : expected) {
            want << base(address);
        }
        // nullopt says that no addresses are known from an import, which makes guideAddresses look
        // for them itself.
        const QStringList got = awaitTask(guideAddresses(
            playlist(PlaylistType(type), base(source), base(epgUrl)), std::nullopt, shortLimits()));
        QCOMPARE(got, want);
    }

    void headerLineOfAFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"list.m3u"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#EXTM3U x-tvg-url=\"http://127.0.0.1/g.xml\"\n#EXTINF:-1,One\nhttp://x/1\n");
        // Closing flushes the buffered text to disk before guideAddresses opens the same path.
        file.close();
        QCOMPARE(
            awaitTask(guideAddresses(playlist(PlaylistType::m3uFile, path), std::nullopt, shortLimits())),
            QStringList{u"http://127.0.0.1/g.xml"_qs});
        // Addresses known from the import are taken as they are.
        QCOMPARE(awaitTask(guideAddresses(playlist(PlaylistType::m3uFile, path), QStringList{u"x"_qs},
                                          shortLimits())),
                 QStringList{u"x"_qs});
    }

    // Each limit ends a download that breaks it, with the address's credentials masked.
    void limitsEndDownloads_data() {
        // The first column selects the branch in the test; "total" is the one that ends up in the
        // final else.
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("code");
        QTest::newRow("compressed bytes") << "download"
                                          << "too-large";
        QTest::newRow("unpacked bytes") << "unpacked"
                                        << "too-large";
        QTest::newRow("stall") << "stall"
                               << "timeout";
        QTest::newRow("total time") << "total"
                                    << "timeout";
    }
    void limitsEndDownloads() {
        QFETCH(QString, limit);
        QFETCH(QString, code);
        const QByteArray xml = generatedXmltv(10, kNow, 1);
        const QByteArray packed = gzipped(xml);
        LoopbackHttpServer server;
        GuideReadLimits limits = shortLimits();
        HttpResponse answer = HttpResponse::ok(packed, "application/gzip");
        if (limit == u"download") {
            // One byte less than the body has, so the download is refused by the smallest possible
            // margin.
            limits.download.maxBodyBytes = packed.size() - 1;
        } else if (limit == u"unpacked") {
            // Here the compressed body is within its limit, and only the text unpacked from it is
            // one byte too long.
            limits.xmltv.maxUnpackedBytes = xml.size() - 1;
        } else if (limit == u"stall") {
            // The slow answer outlasts the 300 ms stall limit, while the total stays at 5000 ms
            // and cannot be the cause.
            limits.download.stall = std::chrono::milliseconds(300);
            answer.withSlowBody(packed.size() / 2, 1500);
        } else {
            // Small steps keep the download moving within the 2000 ms stall limit, so only their
            // sum can break the total of 400 ms.
            limits.total = std::chrono::milliseconds(400);
            answer.withSlowBody(200, 40);
        }
        server.setRoute("/xmltv.php", answer);
        const QString address = server.url(u"/xmltv.php?username=me&password=secret"_qs);
        try {
            // With a single address its failure comes out as an AppError; in joinsSeveralGuides a
            // failing guide among others is passed over.
            awaitTask(readGuides({address}, {liveEntry(u"e"_qs, u"Channel 1"_qs)}, kNow, limits));
            QFAIL("no error");
        } catch (const AppError& error) {
            QCOMPARE(error.code(), code);
            // Message and detail are both searched, since the password is part of the address and
            // either text could quote it.
            QVERIFY2(!error.message().contains(u"secret") && !error.detail().contains(u"secret"),
                     qPrintable(error.message() + u' ' + error.detail()));
        }
        // Within the limits the same guide is read.
        server.setRoute("/xmltv.php", HttpResponse::ok(packed, "application/gzip"));
        const auto index =
            awaitTask(readGuides({address}, {liveEntry(u"e"_qs, u"Channel 1"_qs)}, kNow, shortLimits()));
        // The same entry and bytes now succeed, which shows that the limit alone caused the error
        // above. The entry has no guide id, so it is matched by its name.
        QCOMPARE(index->matchedCount(), 1);
        QVERIFY(index->nowNext(u"e"_qs, kNow).now.has_value());
    }

    // Several guides join; one that fails is passed over.
    void joinsSeveralGuides() {
        LoopbackHttpServer server;
        server.setRoute("/a.xml", HttpResponse::ok(generatedXmltv(2, kNow, 1), "text/xml"));
        // Answered successfully but not a guide. It stands between the two good ones, so reading
        // has to go on after the failure.
        server.setRoute("/broken.xml", HttpResponse::ok("<html>", "text/html"));
        // Renames the ids, ch3 to other3, so the second guide shares none with the first and each
        // entry below can get its programmes from one guide only.
        server.setRoute("/b.xml.gz",
                        HttpResponse::ok(gzipped(generatedXmltv(3, kNow, 1).replace("\"ch", "\"other")),
                                         "application/gzip"));
        // Both entries are named "x", which no channel is expected to match, so only the ids can
        // join them.
        const QList<IptvEntry> entries{liveEntry(u"one"_qs, u"x"_qs, u"ch1"_qs),
                                       liveEntry(u"three"_qs, u"x"_qs, u"other3"_qs)};
        const auto index = awaitTask(
            readGuides({server.url(u"/a.xml"_qs), server.url(u"/broken.xml"_qs), server.url(u"/b.xml.gz"_qs)},
                       entries, kNow, shortLimits()));
        QCOMPARE(index->matchedCount(), 2);
        // Titles carry the channel number and the index of the programme counted from 0; the guide
        // starts at kNow, so index 0 is on.
        QCOMPARE(index->nowNext(u"one"_qs, kNow).now->title, u"Show 1-0"_qs);
        QCOMPARE(index->nowNext(u"three"_qs, kNow).now->title, u"Show 3-0"_qs);
    }
};

QTEST_GUILESS_MAIN(GuideSourcesTest)
#include "tst_guide_sources.moc"
