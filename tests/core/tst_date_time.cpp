/*
 * Checks that DateTime reads ISO 8601 text and writes it back in one fixed form. That form has
 * three fraction digits, or six when there are microseconds, and ends in Z for UTC but has no
 * suffix for local time. Further tables hold other spellings that are brought into this form and
 * texts that must be refused.
 */
#include "core/date_time.h"

#include <QTest>

using namespace solvanta;

class DateTimeTest : public QObject {
    Q_OBJECT
private slots:
    void textRoundTripsToTheMicrosecond_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("local, milliseconds") << "2025-03-07T18:04:09.120";
        // The microseconds 120007 need all six digits; cut to milliseconds they would read back as
        // 120000.
        QTest::newRow("local, microseconds") << "2025-03-07T18:04:09.120007";
        QTest::newRow("utc") << "2025-03-07T18:04:09.000Z";
        QTest::newRow("utc, microseconds") << "1999-12-31T23:59:59.999999Z";
        // Lies before the Unix epoch, where a count of time since 1970 is negative and careless
        // division would shift the fraction or the second.
        QTest::newRow("before 1970") << "1969-07-20T20:17:40.000Z";
    }
    void textRoundTripsToTheMicrosecond() {
        QFETCH(QString, text);
        const auto parsed = DateTime::parseIso8601(text);
        QVERIFY(parsed);
        QCOMPARE(parsed->toIso8601(), text);
        QCOMPARE(DateTime::parseIso8601(parsed->toIso8601()), parsed);
    }

    void nowSurvivesTheText() {
        const DateTime now = DateTime::now();
        // Holds only if now() carries nothing finer than the microseconds the text can express.
        QCOMPARE(DateTime::parseIso8601(now.toIso8601()), now);
        // The current time is local, hence no Z.
        QVERIFY(!now.toIso8601().endsWith(QLatin1Char('Z')));
    }

    void otherAcceptedForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date only") << "2025-03-07"
                                   << "2025-03-07T00:00:00.000";
        QTest::newRow("space, no fraction") << "2025-03-07 18:04:09"
                                            << "2025-03-07T18:04:09.000";
        QTest::newRow("minutes only") << "2025-03-07T18:04"
                                      << "2025-03-07T18:04:00.000";
        QTest::newRow("compact") << "20250307T180409"
                                 << "2025-03-07T18:04:09.000";
        // The seventh digit is dropped, not rounded: rounding would give 123457.
        QTest::newRow("long fraction cut") << "2025-03-07T18:04:09.1234567Z"
                                           << "2025-03-07T18:04:09.123456Z";
        // 18:04:09.5 at two hours ahead of UTC is 16:04:09.5 UTC; the offset itself is not kept.
        QTest::newRow("offset becomes utc") << "2025-03-07T18:04:09.5+02:00"
                                            << "2025-03-07T16:04:09.500Z";
        // Behind UTC the offset is added: 23:30 plus 1:30 is 01:00 on the next day, so the date
        // has to carry over.
        QTest::newRow("negative offset") << "2025-03-07T23:30:00-0130"
                                         << "2025-03-08T01:00:00.000Z";
    }
    void otherAcceptedForms() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto parsed = DateTime::parseIso8601(text);
        QVERIFY(parsed);
        QCOMPARE(parsed->toIso8601(), expected);
    }

    void unparsableTextGivesNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "yesterday";
        QTest::newRow("month 13") << "2025-13-01T00:00:00";
        // Each number is in range by itself; the day has to be checked against its month.
        QTest::newRow("31 february") << "2025-02-31";
        QTest::newRow("hour 25") << "2025-03-07T25:00:00";
        QTest::newRow("trailing text") << "2025-03-07T18:04:09.120 x";
        QTest::newRow("empty fraction") << "2025-03-07T18:04:09.";
        QTest::newRow("short year") << "25-03-07";
    }
    void unparsableTextGivesNothing() {
        QFETCH(QString, text);
        QVERIFY(!DateTime::parseIso8601(text));
    }
};

QTEST_GUILESS_MAIN(DateTimeTest)
#include "tst_date_time.moc"
