// What the pages show of the programme guide, over a real guide index: a channel's running and next
// programme at chosen instants (the running one gives way exactly at its stop), its local time
// range and progress, nothing for a channel without a guide, the minute clock and a new guide
// moving the line on, and the list of today's and tomorrow's programmes with the running one marked.
#include "features/guide/presentation/channel_guide.h"
#include "features/guide/presentation/guide_clock.h"
#include "features/guide/presentation/guide_controller.h"
#include "features/guide/presentation/now_next_line.h"
#include "features/guide/presentation/programme_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using namespace solvanta;
using guide::GuideIndex;
using guide::Programme;

namespace {

QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

Programme programme(const char* start, const char* stop, const char* title, const char* subTitle = "") {
    Programme p;
    p.start = utc(start);
    p.stop = utc(stop);
    p.title = QString::fromUtf8(title);
    p.subTitle = QString::fromUtf8(subTitle);
    return p;
}

const QString channelA = QStringLiteral("p1:live/a");
const QString channelB = QStringLiteral("p1:live/b");

// Channel A in Berlin time (UTC+1 in December): a night programme from the evening before, the
// evening news and a film, a gap, tomorrow evening's show and one of the day after tomorrow.
std::shared_ptr<const GuideIndex> sampleGuide() {
    QHash<QString, QList<Programme>> byEntry;
    byEntry.insert(channelA,
                   {
                       programme("2026-12-15T22:30:00Z", "2026-12-16T00:00:00Z", "Nachtcafé"),
                       programme("2026-12-16T19:15:00Z", "2026-12-16T20:45:00Z", "Tagesschau", "Mit Wetter"),
                       programme("2026-12-16T20:45:00Z", "2026-12-16T22:30:00Z", "Tatort"),
                       programme("2026-12-17T19:15:00Z", "2026-12-17T20:00:00Z", "Quiz"),
                       programme("2026-12-18T09:00:00Z", "2026-12-18T10:00:00Z", "Später"),
                   });
    byEntry.insert(channelB, {});
    return GuideIndex::fromProgrammes(std::move(byEntry), 3, 1, 0);
}

void setTimeZone(const QByteArray& zone) {
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class TestChannelGuide : public QObject {
    Q_OBJECT

    QDateTime m_now;

private slots:
    void initTestCase() {
        setTimeZone("Europe/Berlin");
        GuideClock::setNowOverride([this] { return m_now; });
    }
    void cleanupTestCase() { GuideClock::setNowOverride(std::nullopt); }
    void init() { setTimeZone("Europe/Berlin"); }

    // The running and the next programme at one instant, with local time ranges and progress.
    void nowAndNext_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("now");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("next");
        QTest::newRow("a third into the news") << channelA << "2026-12-16T19:45:00Z"
                                               << "20:15–21:45 Tagesschau" << 1.0 / 3 << "21:45–23:30 Tatort";
        QTest::newRow("a second before the news end")
            << channelA << "2026-12-16T20:44:59Z"
            << "20:15–21:45 Tagesschau" << 5399.0 / 5400 << "21:45–23:30 Tatort";
        QTest::newRow("at the news' stop the film runs") << channelA << "2026-12-16T20:45:00Z"
                                                         << "21:45–23:30 Tatort" << 0.0 << "20:15–21:00 Quiz";
        QTest::newRow("after midnight across a day")
            << channelA << "2026-12-15T23:15:00Z"
            << "23:30–01:00 Nachtcafé" << 0.5 << "20:15–21:45 Tagesschau";
        QTest::newRow("a gap: only the next") << channelA << "2026-12-16T23:00:00Z"
                                              << "" << 0.0 << "20:15–21:00 Quiz";
        QTest::newRow("past the guide's end") << channelA << "2026-12-18T10:30:00Z"
                                              << "" << 0.0 << "";
        QTest::newRow("a guide channel without programmes") << channelB << "2026-12-16T19:45:00Z"
                                                            << "" << 0.0 << "";
        QTest::newRow("a channel the guide does not know") << "p1:live/z"
                                                           << "2026-12-16T19:45:00Z"
                                                           << "" << 0.0 << "";
    }
    void nowAndNext() {
        QFETCH(QString, entry);
        QFETCH(QString, at);
        QFETCH(QString, now);
        QFETCH(double, progress);
        QFETCH(QString, next);
        const auto index = sampleGuide();
        const guide::NowNextLine line = guide::NowNextLine::of(index.get(), entry, utc(qPrintable(at)));
        QCOMPARE(line.hasNow ? line.nowTime + QLatin1Char(' ') + line.nowTitle : QString(), now);
        QCOMPARE(line.hasNext ? line.nextTime + QLatin1Char(' ') + line.nextTitle : QString(), next);
        QVERIFY(qAbs(line.progress - progress) < 1e-6);
        QCOMPARE(line.available(), !now.isEmpty() || !next.isEmpty());
        // A row shows no line at all without one.
        QCOMPARE(line.toVariant().isEmpty(), !line.available());
    }

    // Times are shown in the local time zone, whatever zone the guide wrote.
    void localTimeRanges_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("range");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << "20:15–21:45";
        QTest::newRow("UTC") << QByteArray("UTC") << "19:15–20:45";
        QTest::newRow("Kolkata, half hours") << QByteArray("Asia/Kolkata") << "00:45–02:15";
        QTest::newRow("New York, the day before") << QByteArray("America/New_York") << "14:15–15:45";
    }
    void localTimeRanges() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, range);
        setTimeZone(zone);
        const Programme news = programme("2026-12-16T19:15:00Z", "2026-12-16T20:45:00Z", "Tagesschau");
        QCOMPARE(guide::localTimeRange(news), range);
    }

    // The line follows the clock's minute and every guide adopted; without a guide nothing shows.
    void lineFollowsClockAndGuide() {
        GuideController guides;
        GuideClock clock;
        ChannelGuide channel;
        channel.setClock(&clock);
        QSignalSpy changes(&channel, &ChannelGuide::lineChanged);
        m_now = utc("2026-12-16T20:44:00Z");
        channel.setGuides(&guides);
        channel.setEntryId(channelA);
        QVERIFY(!channel.available()); // the controller's guide is still empty

        guides.adopt(sampleGuide());
        QVERIFY(channel.available());
        QCOMPARE(channel.nowTitle(), QStringLiteral("Tagesschau"));
        QCOMPARE(channel.nowDetail(), QStringLiteral("Mit Wetter"));
        QCOMPARE(channel.nextTitle(), QStringLiteral("Tatort"));
        const int seen = int(changes.size());

        m_now = utc("2026-12-16T20:45:00Z");
        clock.tick();
        QCOMPARE(changes.size(), seen + 1);
        QCOMPARE(channel.nowTitle(), QStringLiteral("Tatort"));
        QCOMPARE(channel.nowTime(), QStringLiteral("21:45–23:30"));
        QCOMPARE(channel.nextTitle(), QStringLiteral("Quiz"));
        clock.tick(); // nothing moved
        QCOMPARE(changes.size(), seen + 1);

        channel.setEntryId(channelB);
        QVERIFY(!channel.available());
        channel.setEntryId(channelA);
        guides.adopt(nullptr);
        QVERIFY(!channel.available());
    }

    // Today's and tomorrow's programmes by local day; the running one marked, and the mark moving on.
    void todayAndTomorrow() {
        GuideController guides;
        guides.adopt(sampleGuide());
        GuideClock clock;
        ChannelGuide channel;
        channel.setClock(&clock);
        channel.setGuides(&guides);
        channel.setEntryId(channelA);
        ProgrammeListModel* list = channel.schedule();
        QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);

        m_now = utc("2026-12-16T19:45:00Z");
        channel.takeSchedule();
        const auto rows = [list] {
            QStringList out;
            for (int r = 0; r < list->rowCount(); ++r) {
                const QModelIndex i = list->index(r);
                out << list->data(i, ProgrammeListModel::DayKeyRole).toString() + QLatin1Char(' ') +
                           list->data(i, ProgrammeListModel::TimeTextRole).toString() + QLatin1Char(' ') +
                           list->data(i, ProgrammeListModel::TitleRole).toString() +
                           (list->data(i, ProgrammeListModel::CurrentRole).toBool() ? QStringLiteral(" *")
                                                                                    : QString());
            }
            return out;
        };
        // The night programme began the evening before and runs past midnight: today's too.
        QCOMPARE(rows(), (QStringList{"Heute 23:30–01:00 Nachtcafé", "Heute 20:15–21:45 Tagesschau *",
                                      "Heute 21:45–23:30 Tatort", "Morgen 20:15–21:00 Quiz"}));
        QCOMPARE(list->currentRow(), 1);
        QVERIFY(qAbs(list->data(list->index(1), ProgrammeListModel::ProgressRole).toDouble() - 1.0 / 3) <
                1e-6);
        QCOMPARE(list->data(list->index(1), ProgrammeListModel::DetailRole).toString(),
                 QStringLiteral("Mit Wetter"));

        QSignalSpy marks(list, &ProgrammeListModel::currentRowChanged);
        m_now = utc("2026-12-16T20:45:00Z");
        clock.tick();
        QCOMPARE(marks.size(), 1);
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(rows().at(2), QStringLiteral("Heute 21:45–23:30 Tatort *"));

        // Late the next evening: that day's show, then the day after's; nothing runs.
        m_now = utc("2026-12-17T22:30:00Z");
        channel.takeSchedule();
        QCOMPARE(rows(), (QStringList{"Heute 20:15–21:00 Quiz", "Morgen 10:00–11:00 Später"}));
        QCOMPARE(list->currentRow(), -1);
    }
};

QTEST_MAIN(TestChannelGuide)
#include "tst_channel_guide.moc"
