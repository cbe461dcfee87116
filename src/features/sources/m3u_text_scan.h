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

// Walks a text line by line without copying it. Lines end at "\n", "\r\n" or "\r"; a final line
// break starts no empty line. Lines are trimmed unless `keepWhiteSpace` is set (the source test
// pairs lines as they are). A text without any "\r" (nearly all playlists) is split with the
// library's vectorised search.
class LineReader {
public:
    explicit LineReader(QStringView text, bool keepWhiteSpace = false)
        : m_text(text)
        , m_hasCarriageReturns(text.contains(u'\r'))
        , m_keepWhiteSpace(keepWhiteSpace) {}

    bool next(QStringView& line) {
        const qsizetype n = m_text.size();
        if (m_pos >= n) {
            return false;
        }
        qsizetype end = m_pos;
        qsizetype nextPos = 0;
        if (!m_hasCarriageReturns) {
            end = m_text.indexOf(u'\n', m_pos);
            if (end < 0) {
                end = n;
            }
            nextPos = end + 1;
        } else {
            const char16_t* data = reinterpret_cast<const char16_t*>(m_text.data());
            while (end < n && data[end] != u'\n' && data[end] != u'\r') {
                ++end;
            }
            nextPos = end + ((end + 1 < n && data[end] == u'\r' && data[end + 1] == u'\n') ? 2 : 1);
        }
        const QStringView raw = m_text.sliced(m_pos, end - m_pos);
        line = m_keepWhiteSpace ? raw : trimmed(raw);
        m_pos = nextPos;
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
    bool m_hasCarriageReturns;
    bool m_keepWhiteSpace;
};

// A decimal whole number with an optional sign ("+7", "-3", "2019"); none for anything else,
// including numbers outside the range of int.
std::optional<int> parseDecimalInt(QStringView s) noexcept;

// playlistId + separator + n, built in one allocation.
QString numberedId(const QString& prefix, QStringView separator, qint64 n);

} // namespace solvanta::m3u
