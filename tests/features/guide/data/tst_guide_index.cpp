/*
 * Checks the lookups of GuideIndex on a small hand-made day, and the codec that turns an index
 * into bytes and back. sample() builds a new index at each call, and the tests ask it what is on
 * now and next, what overlaps a range, and which counts it carries. The codec test puts the same
 * questions to a decoded copy and compares the answers, then hands the decoder damaged bytes.
 */
#include "core/app_error.h"
#include "features/guide/data/guide_index.h"
#include "features/guide/data/guide_index_codec.h"

#include <QTest>

using namespace solvanta::guide;

namespace {

// A fixed day in UTC, so that no result depends on the clock or time zone of the machine.
QDateTime at(int hour, int minute = 0) {
    return QDateTime(QDate(2026, 12, 16), QTime(hour, minute), Qt::UTC);
}

// Takes whole hours only and leaves the other text fields empty, so two of these are equal when
// times and title are.
Programme show(int from, int to, const QString& title) {
    return Programme{at(from), at(to), title, {}, {}, {}, {}};
}

// 10-11 "A", 11-12 "B", a gap, 13-14 "C"; "other" shares the title texts.
std::shared_ptr<const GuideIndex> sample() {
    // B is listed before A, so the index has to sort by start; otherwise the "all" row below would
    // give B, A, C. The trailing 5, 2, 1 are read back in keepsCountsAndUnknownEntries, where 5
    // channels with only 2 matched shows that the count is not taken from the lists.
    return GuideIndex::fromProgrammes(
        {{u"ch"_qs, {show(11, 12, u"B"_qs), show(10, 11, u"A"_qs), show(13, 14, u"C"_qs)}},
         {u"other"_qs, {show(10, 14, u"A"_qs)}}},
        5, 2, 1);
}

} // namespace

class GuideIndexTest : public QObject {
    Q_OBJECT
private slots:
    // An empty title stands for "no programme", which is unambiguous because no sample programme
    // has an empty title.
    void nowNext_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("next");
        QTest::newRow("before the first") << at(9) << ""
                                          << "A";
        QTest::newRow("at a start") << at(10) << "A"
                                    << "B";
        // A programme includes its start but not its stop: at 11:00 A is over and B is on, so the
        // next one is already C.
        QTest::newRow("a stop is the next start") << at(11) << "B"
                                                  << "C";
        QTest::newRow("last minute") << at(11, 59) << "B"
                                     << "C";
        QTest::newRow("in a gap") << at(12, 30) << ""
                                  << "C";
        QTest::newRow("the last") << at(13, 30) << "C"
                                  << "";
        QTest::newRow("after all") << at(15) << ""
                                   << "";
    }
    void nowNext() {
        QFETCH(QDateTime, when);
        QFETCH(QString, now);
        QFETCH(QString, next);
        const GuideIndex::NowNext result = sample()->nowNext(u"ch"_qs, when);
        QCOMPARE(result.now ? result.now->title : QString(), now);
        QCOMPARE(result.next ? result.next->title : QString(), next);
        // The local time of the question does not matter, only its instant.
        const GuideIndex::NowNext local = sample()->nowNext(u"ch"_qs, when.toOffsetFromUtc(5 * 3600));
        // For the 11:00 row the shifted value reads 16:00, after the end of C; comparing wall
        // clock times would find nothing instead of B.
        QCOMPARE(local.now ? local.now->title : QString(), now);
    }

    void programmesOverlapTheRange_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("all") << at(0) << at(23) << QStringList{u"A"_qs, u"B"_qs, u"C"_qs};
        QTest::newRow("inside one") << at(10, 15) << at(10, 45) << QStringList{u"A"_qs};
        // A stops at 11:00 and C starts at 13:00; both only touch the range, so B alone overlaps
        // it.
        QTest::newRow("stop is exclusive") << at(11) << at(13) << QStringList{u"B"_qs};
        QTest::newRow("gap only") << at(12, 10) << at(12, 50) << QStringList{};
        // A is running at 10:30 and would pass a plain test of start before the end and stop after
        // the beginning, so an empty range needs to be ruled out by itself.
        QTest::newRow("empty range") << at(10, 30) << at(10, 30) << QStringList{};
    }
    void programmesOverlapTheRange() {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QStringList, titles);
        QStringList got;
        for (const Programme& p : sample()->programmes(u"ch"_qs, from, to)) {
            got << p.title;
        }
        QCOMPARE(got, titles);
    }

    void keepsCountsAndUnknownEntries() {
        const auto index = sample();
        QCOMPARE(index->channelCount(), 5);
        QCOMPARE(index->matchedCount(), 2);
        QCOMPARE(index->skippedCount(), 1);
        QCOMPARE(index->programmeCount(), 4);
        // An id the index does not know gives an empty answer, not an error.
        QVERIFY(!index->nowNext(u"unknown"_qs, at(10)).now);
        QVERIFY(index->programmes(u"unknown"_qs, at(0), at(23)).isEmpty());
        const Programme whole = index->nowNext(u"other"_qs, at(12)).now.value();
        QCOMPARE(whole, show(10, 14, u"A"_qs));
        // QDateTime compares instants, so the equality above would also hold for a local time; the
        // UTC form needs its own check.
        QCOMPARE(whole.start.timeSpec(), Qt::UTC);
    }

    // The stored form gives the same guide back; damaged bytes give an error, never a guide.
    void storedFormRoundTrips() {
        const QByteArray bytes = GuideIndexCodec::encode(*sample());
        const auto back = GuideIndexCodec::decode(bytes);
        QCOMPARE(back->channelCount(), 5);
        QCOMPARE(back->skippedCount(), 1);
        QCOMPARE(back->programmes(u"ch"_qs, at(0), at(23)), sample()->programmes(u"ch"_qs, at(0), at(23)));
        QCOMPARE(back->nowNext(u"other"_qs, at(12)).now->title, u"A"_qs);
        // The stored bytes are a qCompress stream. Opening it gives access to the image inside, so
        // that this can be damaged too.
        const QByteArray image = qUncompress(bytes);
        // The empty and the halved input are already bad as compressed data. The other two unpack
        // without error, one with its last 3 bytes missing and one with its first 4 overwritten,
        // so only the checks of the decoder itself can refuse them.
        for (const QByteArray& damaged :
             {QByteArray(), bytes.left(bytes.size() / 2), qCompress(image.left(image.size() - 3)),
              qCompress(QByteArray(image).replace(0, 4, "XXXX"))}) {
            QVERIFY_THROWS_EXCEPTION(solvanta::AppError, GuideIndexCodec::decode(damaged));
        }
    }
};

QTEST_GUILESS_MAIN(GuideIndexTest)
#include "tst_guide_index.moc"
