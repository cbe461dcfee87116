// Which addresses libmpv may be handed, and the demuxer options each kind gets.
#include "features/player/data/stream_address_policy.h"

#include <QTest>

using namespace solvanta;

// QTest stores table cells as QVariant, so the enum has to be a known metatype before addColumn
// and QFETCH can use it.
Q_DECLARE_METATYPE(solvanta::StreamAddressKind)

class TestStreamAddressPolicy : public QObject {
    Q_OBJECT
private slots:
    // Each row gives one address and two expected kinds, because the answer depends on where the
    // address came from. A row with Refused and LocalFile is the case where only a local M3U file
    // may name the target.
    void kinds_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<StreamAddressKind>("network"); // entry of a network playlist
        QTest::addColumn<StreamAddressKind>("local");   // entry of a local M3U file
        constexpr auto net = StreamAddressKind::Network;
        constexpr auto file = StreamAddressKind::LocalFile;
        constexpr auto no = StreamAddressKind::Refused;
        // Every network scheme, in any case, with a server.
        for (const char* scheme :
             {"http", "https", "rtmp", "rtmps", "rtsp", "rtsps", "rtp", "udp", "srt", "mms", "mmsh"}) {
            // A network address gets the same kind from both origins, so the network kind fills
            // both columns.
            QTest::addRow("%s", scheme) << QString("%1://host:8080/live/u/p/1.ts").arg(scheme) << net << net;
        }
        QTest::newRow("scheme in capitals") << "HTTPS://Host/a.m3u8" << net << net;
        // The at sign leaves the user part empty and the multicast group is still the host, so the
        // rule that a server is required holds.
        QTest::newRow("udp multicast") << "udp://@239.0.0.1:1234" << net << net;
        QTest::newRow("http without slashes is a local name") << "http:host/a.ts" << no << no;
        // The third slash starts the path at once, which leaves the host empty. A check of the
        // scheme alone would accept this address.
        QTest::newRow("http without a server") << "http:///etc/passwd" << no << no;
        QTest::newRow("http with a query only") << "http://?x" << no << no;
        // What libmpv opens besides network streams.
        QTest::newRow("file descriptor") << "fd://0" << no << no;
        QTest::newRow("file descriptor closed after") << "fdclose://3" << no << no;
        QTest::newRow("ffmpeg protocol") << "av://lavfi:testsrc" << no << no;
        QTest::newRow("filter graph") << "lavfi://sine" << no << no;
        QTest::newRow("lavfi prefix") << "lavfi:[sine]" << no << no;
        QTest::newRow("edit list") << "edl://%5%/a.ts,0,5" << no << no;
        QTest::newRow("memory") << "memory://secret" << no << no;
        QTest::newRow("data") << "data:video/mp2t;base64,AAAA" << no << no;
        QTest::newRow("ftp") << "ftp://host/a.ts" << no << no;
        QTest::newRow("tcp") << "tcp://host:80" << no << no;
        QTest::newRow("standard input") << "-" << no << no;
        QTest::newRow("relative path") << "videos/a.ts" << no << no;
        QTest::newRow("dot path") << "./a.ts" << no << no;
        QTest::newRow("share path") << "\\\\host\\share\\a.ts" << no << no;
        QTest::newRow("share path with slashes") << "//host/share/a.ts" << no << no;
        // This one contains a drive letter too, but it begins with two backslashes, so it has to
        // be refused before the drive rule below could match.
        QTest::newRow("device path") << "\\\\?\\C:\\a.ts" << no << no;
        QTest::newRow("file with a host") << "file://host/share/a.ts" << no << no;
        QTest::newRow("file naming a share") << "file:////host/share/a.ts" << no << no;
        // The escape %2F decodes to a slash, so the path becomes one with two leading slashes, the
        // same share as in the row above. The check therefore has to hold for the decoded path.
        QTest::newRow("file naming an escaped share") << "file:///%2Fhost/share/a.ts" << no << no;
        QTest::newRow("file with one slash") << "file:/home/a.ts" << no << no;
        QTest::newRow("empty") << "" << no << no;
        QTest::newRow("white space around") << " http://host/a.ts" << no << no;
        // The first line alone would pass as a network stream. The break makes the whole text
        // refused, so a second address cannot ride along behind an accepted one.
        QTest::newRow("line break inside") << "http://host/a.ts\nfd://0" << no << no;
        // Local files only for an entry of a local M3U file.
        QTest::newRow("absolute path") << "/home/user/Videos/a.ts" << no << file;
        QTest::newRow("file address") << "file:///home/user/a%20b.ts" << no << file;
        // Drive paths are expected to be local files without regard to the platform the test runs
        // on. The letter before the colon must not be taken for a one-letter scheme.
        QTest::newRow("drive path") << "C:\\Videos\\a.ts" << no << file;
        QTest::newRow("drive path with slashes") << "C:/Videos/a.ts" << no << file;
        QTest::newRow("file address with a drive") << "file:///C:/Videos/a.ts" << no << file;
        // Without a separator the path is relative to the current directory of that drive, so it
        // is refused like the other relative paths.
        QTest::newRow("drive without a separator") << "C:a.ts" << no << no;
    }
    void kinds() {
        QFETCH(QString, address);
        QFETCH(StreamAddressKind, network);
        QFETCH(StreamAddressKind, local);
        // The flag says whether the address is an entry of a local M3U file. The same address is
        // asked both ways, so a rule that ignores the flag fails on the local rows.
        QCOMPARE(streamAddressKind(address, false), network);
        QCOMPARE(streamAddressKind(address, true), local);
    }

    // A remote playlist may not name local files as its parts; a local one may. Embedded data
    // stays possible for both.
    void demuxerProtocols() {
        const QString network = demuxerOptionsFor(StreamAddressKind::Network);
        const QString local = demuxerOptionsFor(StreamAddressKind::LocalFile);
        // The whole text is compared, order and separators included, so adding or moving an option
        // means changing both expectations here.
        QCOMPARE(network, QStringLiteral("seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
                                         "protocol_whitelist=[udp,rtp,tcp,tls,data,http,https,crypto]"));
        QCOMPARE(local, QStringLiteral("seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
                                       "protocol_whitelist=[udp,rtp,tcp,tls,data,file,http,https,crypto]"));
    }

    void refusalNamesTheAddressWithoutItsCredentials() {
        // The scheme and number have to survive so that the reader can tell which entry was
        // refused, while both values from the query must be gone.
        const QString message = refusedStreamAddressMessage("fd://3?username=anna&password=geheim");
        QVERIFY(message.startsWith("Stream address refused"));
        QVERIFY(message.contains("fd://3"));
        QVERIFY(!message.contains("anna"));
        QVERIFY(!message.contains("geheim"));
    }
};

QTEST_GUILESS_MAIN(TestStreamAddressPolicy)
#include "tst_stream_address_policy.moc"
