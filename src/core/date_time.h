#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace solvanta {

// A point in time to the microsecond, remembered as a local or a UTC time. QDateTime stops at
// milliseconds, but stored times must read back equal to the microsecond.
class DateTime {
public:
    DateTime() = default;
    static DateTime fromMicrosecondsSinceEpoch(qint64 microseconds, bool utc = false);
    static DateTime fromQDateTime(const QDateTime& time);
    // The current time as a local time.
    static DateTime now();

    // ISO-8601 text: "2025-03-07T18:04:09.120", three more digits when the microseconds are not
    // zero, "Z" at the end for a UTC time and no zone for a local time.
    QString toIso8601() const;
    // Reads "YYYY-MM-DD" optionally followed by "T" or " " and "HH", ":MM", ":SS" and a fraction
    // ("." or ","; digits past the sixth are dropped), then optionally "Z" or an offset such as
    // "+02:00" / "+0200" / "+02", which makes the result a UTC time. The colons and dashes may be
    // left out ("20250307T180409"). Out-of-range fields or any other text give nothing.
    static std::optional<DateTime> parseIso8601(QStringView text);

    qint64 microsecondsSinceEpoch() const { return m_micros; }
    bool isUtc() const { return m_utc; }
    DateTime toUtc() const { return fromMicrosecondsSinceEpoch(m_micros, true); }
    DateTime toLocal() const { return fromMicrosecondsSinceEpoch(m_micros, false); }
    // Millisecond precision, in the same time spec.
    QDateTime toQDateTime() const;

    // Equal means the same instant and the same kind (local or UTC).
    bool operator==(const DateTime&) const = default;
    // Orders by instant only.
    std::strong_ordering operator<=>(const DateTime& other) const { return m_micros <=> other.m_micros; }
    bool isSameMoment(const DateTime& other) const { return m_micros == other.m_micros; }

private:
    qint64 m_micros = 0;
    bool m_utc = false;
};

} // namespace solvanta
