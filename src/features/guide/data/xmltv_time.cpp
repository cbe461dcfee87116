/*
 * Turns an XMLTV time stamp into epoch seconds by integer arithmetic alone. parseXmltvTime() reads
 * fixed-width digit fields, checks their ranges, reads the offset and only then computes, because
 * the date helpers rely on a valid month.
 */
#include "features/guide/data/xmltv_time.h"

namespace solvanta::guide {

namespace {

// Does no bounds check: the caller must make sure that `count` bytes exist from `at` on.
bool readDigits(QByteArrayView text, qsizetype at, int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return true;
}

// Days from 1970-01-01 to the proleptic Gregorian date (the civil-days algorithm).
qint64 daysFromCivil(int year, int month, int day) {
    // Years are counted from March so that the leap day falls at the end. 2000-03-01 gives era 5
    // and day 0 of it: 5 * 146097 - 719468 = 11017.
    year -= month <= 2 ? 1 : 0;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

std::optional<qint64> parseXmltvTime(QByteArrayView text) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (text.size() < 12 || !readDigits(text, 0, 4, year) || !readDigits(text, 4, 2, month) ||
        !readDigits(text, 6, 2, day) || !readDigits(text, 8, 2, hour) || !readDigits(text, 10, 2, minute)) {
        return std::nullopt;
    }
    qsizetype at = 12;
    // A thirteenth digit without a fourteenth is not taken as seconds; it then fails as an offset.
    if (text.size() >= 14 && text[12] >= '0' && text[12] <= '9') {
        if (!readDigits(text, 12, 2, second)) {
            return std::nullopt;
        }
        at = 14;
    }
    // The month is tested before daysInMonth() indexes its table with it. Second 60 is accepted
    // and counts as the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 60) {
        return std::nullopt;
    }
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    int offset = 0;
    if (at < text.size()) {
        const char sign = text[at];
        int offsetHours = 0;
        int offsetMinutes = 0;
        if (sign == 'Z' && at + 1 == text.size()) {
            offset = 0;
        } else if ((sign == '+' || sign == '-') && at + 5 == text.size() &&
                   readDigits(text, at + 1, 2, offsetHours) && readDigits(text, at + 3, 2, offsetMinutes) &&
                   offsetHours <= 14 && offsetMinutes <= 59) {
            offset = (offsetHours * 60 + offsetMinutes) * 60 * (sign == '-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    // The offset is subtracted to reach UTC: 14:00 at +0200 loses 7200 seconds and becomes 12:00.
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
}

} // namespace solvanta::guide
