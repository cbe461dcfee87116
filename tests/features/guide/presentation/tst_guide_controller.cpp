/*
 * Runs a GuideController against a loopback HTTP server, a temporary data folder and a clock the
 * test moves by hand. A Bed supplies these as the controller's sources, and settle waits until the
 * store has been read and the controller is idle. The tests follow one path: catalogChanged or
 * refreshNow fetches the guide, the store keeps it sealed, and a later controller on the same file
 * starts from it. The number of requests for the guide tells a stored guide from a fresh one.
 */
#include "app/app_strings_scope.h"
#include "core/storage/protected_json_file.h"
#include "features/guide/presentation/guide_controller.h"
#include "support/await_task.h"
#include "support/guide_fixtures.h"
#include "support/loopback_http_server.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QSignalSpy>
#include <QTest>

using namespace solvanta;
using namespace solvanta::test;

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// A controller over one playlist whose guide the server serves; the clock and the channels are the test's.
struct Bed {
    LoopbackHttpServer server;
    TempDataDir data;
    QDateTime now = kNow;
    // Only the first name is in the served guide, so one of these two channels matches.
    QList<IptvEntry> live{liveEntry(u"a"_qs, u"Channel 1"_qs), liveEntry(u"b"_qs, u"Elsewhere"_qs)};

    Bed() {
        server.setRoute("/guide.xml", HttpResponse::ok(generatedXmltv(3, kNow.addDays(-1), 3), "text/xml"));
    }

    // The closures read live and now through this Bed at each call, so a test can change either
    // under a running controller. The Bed must therefore outlive the controllers built from it,
    // which declaring it first in a test ensures.
    GuideController::Sources sources() {
        GuideController::Sources sources;
        const Playlist playlist(Playlist::Fields{.id = u"p"_qs,
                                                 .name = u"P"_qs,
                                                 .type = PlaylistType::m3uUrl,
                                                 .source = server.url(u"/list.m3u"_qs),
                                                 .epgUrl = server.url(u"/guide.xml?password=secret"_qs)});
        sources.loadPlaylists = [playlist]() -> QCoro::Task<QList<Playlist>> {
            co_return QList<Playlist>{playlist};
        };
        sources.liveEntries = [this] {
            return live;
        };
        sources.now = [this] {
            return now;
        };
        // Each call opens the same file, so a second controller finds what the first one stored.
        sources.store = guide::GuideStore(data.file(u"guide.json"_qs));
        return sources;
    }
    int downloads() const { return int(server.requestsTo("/guide.xml").size()); }
};

void settle(GuideController& controller) {
    awaitTask(controller.whenStoredRead());
    QTRY_VERIFY(!controller.busy());
}

} // namespace

class GuideControllerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installKeyFileSealing(); }

    void diagnosticsInEachLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("de") << int(AppLanguage::de)
                            << "Programmführer: 812 von 3.000 Sendern zugeordnet (nach tvg-id oder Name)";
        QTest::newRow("en") << int(AppLanguage::en)
                            << "Programme guide: 812 of 3,000 channels matched (by tvg-id or name)";
        QTest::newRow("ar") << int(AppLanguage::ar)
                            << "دليل البرامج: تمت مطابقة 812 من 3,000 قناة (حسب tvg-id أو الاسم)";
    }
    void diagnosticsInEachLanguage() {
        QFETCH(int, language);
        QFETCH(QString, text);
        GuideController controller;
        QSignalSpy changed(&controller, &GuideController::guideChanged);
        // The language is set after the guide is adopted, so the text has to be built from the
        // counts 812 and 3000 when it is asked for.
        controller.adopt(guide::GuideIndex::fromProgrammes({}, 3000, 812, 0));
        QCOMPARE(controller.revision(), 1);
        AppStringsScope::instance().setLanguage(AppLanguage::Value(language));
        QCOMPARE(controller.diagnostics(), text);
        AppStringsScope::instance().setLanguage(AppLanguage::de);
        QVERIFY(changed.size() >= 1);
    }

    // Read once, stored sealed, read back by the next run, and read again only when old or
    // when the channels changed.
    void readsStoresAndRefreshesWhenNeeded() {
        Bed bed;
        {
            GuideController first(bed.sources());
            settle(first);
            first.catalogChanged();
            QTRY_COMPARE(first.revision(), 1);
            settle(first);
            QCOMPARE(bed.downloads(), 1);
            QCOMPARE(first.error(), QString());
            QCOMPARE(first.guide()->matchedCount(), 1);
            QCOMPARE(first.guide()->nowNext(u"a"_qs, kNow).now->title, u"Show 1-48"_qs);
        }
        const QByteArray stored = TempDataDir::readFile(bed.data.file(u"guide.json"_qs));
        QVERIFY(stored.startsWith(ProtectedJsonFile::prefix.toUtf8()));
        QVERIFY(!stored.contains("Show 1-48"));

        // Eleven hours after the download the stored guide is still fresh: reading it gives
        // revision 1, and the catalogChanged below fetches nothing.
        bed.now = kNow.addSecs(11 * 3600);
        GuideController second(bed.sources());
        awaitTask(second.whenStoredRead());
        QCOMPARE(second.revision(), 1);
        QCOMPARE(second.guide()->nowNext(u"a"_qs, kNow).now->title, u"Show 1-48"_qs);
        second.catalogChanged();
        // A download that must not start gives nothing to wait for, so it gets a fixed time to
        // show up before the count is checked.
        QTest::qWait(200);
        settle(second);
        QCOMPARE(bed.downloads(), 1);

        // At exactly twelve hours the guide counts as old, and the count goes from 1 to 2.
        bed.now = kNow.addSecs(12 * 3600);
        second.catalogChanged();
        QTRY_COMPARE(bed.downloads(), 2);
        settle(second);

        // The clock stands still after the second download, so only the added channel can cause
        // the third. Its name matches nothing but ch2 does, which raises the matches from 1 to 2.
        bed.live.append(liveEntry(u"c"_qs, u"x"_qs, u"ch2"_qs));
        second.catalogChanged();
        QTRY_COMPARE(second.guide()->matchedCount(), 2);
        QCOMPARE(bed.downloads(), 3);
    }

    // A failed refresh keeps the guide it had and tells why, without the credentials.
    void aFailureKeepsTheGuide() {
        Bed bed;
        GuideController controller(bed.sources());
        awaitTask(controller.refreshNow());
        QCOMPARE(controller.guide()->matchedCount(), 1);
        // Replaces the working route, so the second refresh fails while the controller already
        // holds a guide.
        bed.server.setRoute("/guide.xml", HttpResponse::withStatus(500));
        awaitTask(controller.refreshNow());
        QVERIFY2(controller.error().startsWith(u"HTTP 500"), qPrintable(controller.error()));
        QVERIFY(!controller.error().contains(u"secret"));
        QCOMPARE(controller.guide()->matchedCount(), 1);
    }

    void aDamagedStoreIsReadAfresh() {
        Bed bed;
        TempDataDir::writeFile(bed.data.file(u"guide.json"_qs), "{\"version\":1,\"guide\":\"AAAA\"}");
        GuideController controller(bed.sources());
        awaitTask(controller.whenStoredRead());
        // Revision 0 shows that nothing was adopted from the damaged file; the channel change then
        // fetches the guide as on a first run.
        QCOMPARE(controller.revision(), 0);
        controller.catalogChanged();
        QTRY_COMPARE(controller.revision(), 1);
        QCOMPARE(controller.guide()->matchedCount(), 1);
    }
};

QTEST_GUILESS_MAIN(GuideControllerTest)
#include "tst_guide_controller.moc"
