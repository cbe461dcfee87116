#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Small text helpers shared by the playlist readers. They work on views into the downloaded text,
// so reading a catalog of 100,000 entries allocates only the texts that end up in the entries.
namespace solvanta::m3u {

// White space as playlist texts are trimmed: the Unicode white-space characters and the byte-order
// mark (a playlist saved with a BOM must not lose its first line).
constexpr bool isTrimSpace(char16_t c) noexcept {
    if (c <= 0x20) {
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    }
    if (c < 0x85) {
        return false;
    }
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

constexpr QStringView trimmed(QStringView s) noexcept {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isTrimSpace(s[begin].unicode())) {
        ++begin;
    }
    while (end > begin && isTrimSpace(s[end - 1].unicode())) {
        --end;
    }
    return s.sliced(begin, end - begin);
}

constexpr char16_t asciiLower(char16_t c) noexcept {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// Whether `s` equals `lowerAscii` (lower-case ASCII) when ASCII letters of `s` are compared without
// regard to case; other characters must match exactly.
constexpr bool equalsAsciiNoCase(QStringView s, QStringView lowerAscii) noexcept {
    if (s.size() != lowerAscii.size()) {
        return false;
    }
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (asciiLower(s[i].unicode()) != lowerAscii[i].unicode()) {
            return false;
        }
    }
    return true;
}

// A decimal whole number with an optional sign ("+7", "-3", "2019"); none for anything else,
// including numbers outside the range of int.
std::optional<int> parseDecimalInt(QStringView s) noexcept;

// playlistId + separator + n, built in one allocation.
QString numberedId(const QString& prefix, QStringView separator, qint64 n);

} // namespace solvanta::m3u
