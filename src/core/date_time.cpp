/*
 * Converts between text, QDateTime and a DateTime, which is a count of microseconds since the
 * epoch plus a flag for UTC or local time. QDateTime does the calendar work but resolves only
 * milliseconds, so formatting and parsing carry the last three digits separately. Both factories
 * for existing times end in fromMicrosecondsSinceEpoch, as does the parser, which walks its text
 * once with Scanner and returns nullopt at the first mismatch.
 */
#include "core/date_time.h"

#include <chrono>

namespace solvanta {

namespace {

// C++ division rounds toward zero, which is wrong for times before 1970: -1 / 1000 is 0, while
// this gives -1.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// For a positive b the result lies in 0 to b - 1: floorMod(-1, 1000) is 999.
qint64 floorMod(qint64 a, qint64 b) {
    return a - floorDiv(a, b) * b;
}

// Pads 7 to 007 at width 3 and leaves longer numbers uncut. Callers pass no negative value, since
// the zeros would land before the minus sign.
void appendPadded(QString& out, qint64 value, int width) {
    out += QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// A small cursor over the text being parsed.
class Scanner {
public:
    explicit Scanner(QStringView text)
        : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    bool accept(QChar c) {
        if (peek() == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // isDigit also accepts digits of other scripts; the limit of 128 keeps those out, so
    // subtracting '0' yields the digit's value.
    int digitsAhead() const {
        int n = 0;
        while (m_pos + n < m_text.size() && m_text[m_pos + n].isDigit() &&
               m_text[m_pos + n].unicode() < 128) {
            ++n;
        }
        return n;
    }
    // Reads exactly `count` ASCII digits.
    std::optional<int> number(int count) {
        // Fails without moving the cursor. Further digits may follow and stay unread, which is how
        // compact forms such as 1530 are split.
        if (digitsAhead() < count) {
            return std::nullopt;
        }
        int value = 0;
        for (int i = 0; i < count; ++i) {
            value = value * 10 + (m_text[m_pos++].unicode() - '0');
        }
        return value;
    }
    // Moves on by count without checking the length, so callers first make sure that many
    // characters are left.
    QStringView take(int count) {
        const QStringView part = m_text.mid(m_pos, count);
        m_pos += count;
        return part;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 microseconds, bool utc) {
    DateTime t;
    t.m_micros = microseconds;
    t.m_utc = utc;
    return t;
}

DateTime DateTime::fromQDateTime(const QDateTime& time) {
    // Only Qt::UTC sets the flag; a time with another offset or zone keeps its instant but counts
    // as local.
    return fromMicrosecondsSinceEpoch(time.toMSecsSinceEpoch() * 1000, time.timeSpec() == Qt::UTC);
}

DateTime DateTime::now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return fromMicrosecondsSinceEpoch(std::chrono::duration_cast<std::chrono::microseconds>(since).count(),
                                      false);
}

QDateTime DateTime::toQDateTime() const {
    // Rounds down to match floorMod in toIso8601: -1 microsecond becomes millisecond -1 plus 999
    // microseconds, printed in UTC as 1969-12-31T23:59:59.999999Z.
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_micros, 1000), m_utc ? Qt::UTC : Qt::LocalTime);
}

QString DateTime::toIso8601() const {
    const QDateTime time = toQDateTime();
    const QDate date = time.date();
    const QTime clock = time.time();
    const qint64 micros = floorMod(m_micros, 1000);

    QString out;
    out.reserve(30);
    const int year = date.year();
    if (year >= 0 && year <= 9999) {
        appendPadded(out, year, 4);
    } else {
        // Years outside four digits get a sign and six digits, as in +012345. The sign is written
        // separately so that the padding works on a positive number.
        out += year < 0 ? QLatin1Char('-') : QLatin1Char('+');
        appendPadded(out, year < 0 ? -static_cast<qint64>(year) : year, 6);
    }
    out += QLatin1Char('-');
    appendPadded(out, date.month(), 2);
    out += QLatin1Char('-');
    appendPadded(out, date.day(), 2);
    out += QLatin1Char('T');
    appendPadded(out, clock.hour(), 2);
    out += QLatin1Char(':');
    appendPadded(out, clock.minute(), 2);
    out += QLatin1Char(':');
    appendPadded(out, clock.second(), 2);
    out += QLatin1Char('.');
    appendPadded(out, clock.msec(), 3);
    // The fraction has three digits, or six when there are microseconds to show.
    if (micros != 0) {
        appendPadded(out, micros, 3);
    }
    // Local time gets no suffix, and parseIso8601 reads text without one as local again.
    if (m_utc) {
        out += QLatin1Char('Z');
    }
    return out;
}

std::optional<DateTime> DateTime::parseIso8601(QStringView text) {
    Scanner s(text);

    int sign = 1;
    if (s.accept(QLatin1Char('-'))) {
        sign = -1;
    } else {
        s.accept(QLatin1Char('+'));
    }
    // Years have four to six digits; with dashes left out the year is exactly four.
    int yearDigits = s.digitsAhead();
    // In 20240305 eight digits lie ahead, so the year takes 2024 and leaves 0305 for month and
    // day.
    if (yearDigits > 6) {
        yearDigits = 4;
    }
    if (yearDigits < 4) {
        return std::nullopt;
    }
    const auto year = s.number(yearDigits);
    const bool dashes = s.accept(QLatin1Char('-'));
    const auto month = s.number(2);
    if (!month || (dashes && !s.accept(QLatin1Char('-')))) {
        return std::nullopt;
    }
    const auto day = s.number(2);
    if (!year || !day) {
        return std::nullopt;
    }

    int hour = 0, minute = 0, second = 0;
    qint64 fractionMicros = 0;
    bool utc = false;
    qint64 offsetMinutes = 0;
    // A date alone is accepted and means midnight local time.
    if (!s.atEnd()) {
        if (!s.accept(QLatin1Char('T')) && !s.accept(QLatin1Char(' '))) {
            return std::nullopt;
        }
        const auto h = s.number(2);
        if (!h) {
            return std::nullopt;
        }
        hour = *h;
        const bool colonMinute = s.accept(QLatin1Char(':'));
        // A colon must be followed by minutes; without one, two more digits are taken as minutes.
        // T15, T1530 and T15:30 all pass. Seconds and the offset's minutes follow the same
        // pattern.
        if (colonMinute || s.digitsAhead() >= 2) {
            const auto m = s.number(2);
            if (!m) {
                return std::nullopt;
            }
            minute = *m;
            const bool colonSecond = s.accept(QLatin1Char(':'));
            if (colonSecond || s.digitsAhead() >= 2) {
                const auto sec = s.number(2);
                if (!sec) {
                    return std::nullopt;
                }
                second = *sec;
                if (s.accept(QLatin1Char('.')) || s.accept(QLatin1Char(','))) {
                    const int count = s.digitsAhead();
                    if (count == 0) {
                        return std::nullopt;
                    }
                    const QStringView digits = s.take(count);
                    // Scales the fraction to exactly six digits: .5 becomes 500000, and .1234567
                    // is cut to 123456.
                    for (int i = 0; i < 6; ++i) {
                        fractionMicros = fractionMicros * 10 + (i < count ? digits[i].unicode() - '0' : 0);
                    }
                }
            }
        }
        s.accept(QLatin1Char(' '));
        if (s.accept(QLatin1Char('Z')) || s.accept(QLatin1Char('z'))) {
            utc = true;
        } else if (s.peek() == QLatin1Char('+') || s.peek() == QLatin1Char('-')) {
            const int offsetSign = s.peek() == QLatin1Char('-') ? -1 : 1;
            s.take(1);
            const auto oh = s.number(2);
            if (!oh) {
                return std::nullopt;
            }
            int om = 0;
            const bool colon = s.accept(QLatin1Char(':'));
            if (colon || s.digitsAhead() >= 2) {
                const auto m = s.number(2);
                if (!m) {
                    return std::nullopt;
                }
                om = *m;
            }
            if (*oh > 23 || om > 59) {
                return std::nullopt;
            }
            utc = true;
            // The sign covers hours and minutes alike: -05:30 gives -330.
            offsetMinutes = offsetSign * (*oh * 60 + om);
        }
        if (!s.atEnd()) {
            return std::nullopt;
        }
    }

    const QDate date(sign * *year, *month, *day);
    // The clock's range is checked here because QDateTime replaces an invalid time with midnight,
    // so 25:00 would pass. 24:00 and a leap second of 60 are refused too.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const QTime clock(hour, minute, second, static_cast<int>(fractionMicros / 1000));
    const QDateTime moment(date, clock, utc ? Qt::UTC : Qt::LocalTime);
    if (!moment.isValid()) {
        return std::nullopt;
    }
    // QTime took the whole milliseconds, so only the rest is added. The offset is subtracted to
    // reach UTC: 12:00:00.123456+05:30 becomes 06:30:00.123456Z.
    const qint64 micros =
        moment.toMSecsSinceEpoch() * 1000 + fractionMicros % 1000 - offsetMinutes * 60'000'000;
    return fromMicrosecondsSinceEpoch(micros, utc);
}

} // namespace solvanta
