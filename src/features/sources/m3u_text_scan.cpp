/*
 * Turns decimal text into an int and a number into an id, working on views and a small stack
 * buffer.
 */
#include "features/sources/m3u_text_scan.h"

#include "core/text/concatenated.h"

#include <iterator>
#include <limits>

namespace solvanta::m3u {

std::optional<int> parseDecimalInt(QStringView s) noexcept {
    qsizetype i = 0;
    bool negative = false;
    if (!s.isEmpty() && (s[0] == u'+' || s[0] == u'-')) {
        negative = s[0] == u'-';
        i = 1;
    }
    // An empty text or a sign alone has no digit and is no number.
    if (i >= s.size()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
        // One above the largest int is let through, since "-2147483648" needs that magnitude;
        // without the minus the range check below refuses it. Stopping here also keeps `value`
        // from overflowing, however many digits follow.
        if (value > qint64(std::numeric_limits<int>::max()) + 1) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

QString numberedId(const QString& prefix, QStringView separator, qint64 n) {
    // Digits written from the end; one of these ids is made for every entry of a catalog.
    char16_t digits[24];
    qsizetype start = std::size(digits);
    const bool negative = n < 0;
    // Negated as unsigned, because the smallest qint64 has no positive counterpart.
    quint64 u = negative ? quint64(0) - quint64(n) : quint64(n);
    // The body runs at least once, so 0 gives "0".
    do {
        digits[--start] = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negative) {
        digits[--start] = u'-';
    }
    return text::concatenated(
        {prefix, separator, QStringView(digits + start, qsizetype(std::size(digits)) - start)});
}

} // namespace solvanta::m3u
