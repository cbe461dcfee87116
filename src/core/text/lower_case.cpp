#include "core/text/lower_case.h"

#include <QChar>

#include <algorithm>
#include <iterator>

namespace solvanta::text {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Cased characters outside the letter categories Ll, Lu and Lt: Unicode's Other_Lowercase and
// Other_Uppercase (modifier letters, Roman numerals, circled letters, ...). Sorted.
constexpr Range otherCased[] = {
    {0x00AA, 0x00AA},   {0x00BA, 0x00BA},   {0x02B0, 0x02B8},   {0x02C0, 0x02C1},   {0x02E0, 0x02E4},
    {0x0345, 0x0345},   {0x037A, 0x037A},   {0x1D2C, 0x1D6A},   {0x1D78, 0x1D78},   {0x1D9B, 0x1DBF},
    {0x2071, 0x2071},   {0x207F, 0x207F},   {0x2090, 0x209C},   {0x2160, 0x217F},   {0x24B6, 0x24E9},
    {0x2C7C, 0x2C7D},   {0xA69C, 0xA69D},   {0xA770, 0xA770},   {0xA7F8, 0xA7F9},   {0xAB5C, 0xAB5F},
    {0x10780, 0x10780}, {0x10783, 0x10785}, {0x10787, 0x107B0}, {0x107B2, 0x107BA}, {0x1F130, 0x1F149},
    {0x1F150, 0x1F169}, {0x1F170, 0x1F189},
};

// Case-ignorable characters outside the categories Mn, Me, Cf, Lm and Sk: the apostrophes, points
// and colons that may stand inside a word (word-break classes MidLetter, MidNumLet, Single_Quote).
// Sorted.
constexpr char32_t wordInnerPunctuation[] = {0x0027, 0x002E, 0x003A, 0x00B7, 0x0387, 0x055F,
                                             0x05F4, 0x2018, 0x2019, 0x2024, 0x2027, 0xFE13,
                                             0xFE52, 0xFE55, 0xFF07, 0xFF0E, 0xFF1A};

bool isCaseIgnorable(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        return std::binary_search(std::begin(wordInnerPunctuation), std::end(wordInnerPunctuation), c);
    }
}

bool isCased(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Lowercase:
    case QChar::Letter_Uppercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        break;
    }
    const Range* it = std::upper_bound(std::begin(otherCased), std::end(otherCased), c,
                                       [](char32_t value, const Range& r) { return value < r.first; });
    return it != std::begin(otherCased) && c <= std::prev(it)->last;
}

// The code point that ends just before `i`, moving `i` to its start; a lone surrogate is its own.
char32_t codePointBefore(QStringView t, qsizetype& i) {
    const char16_t c = t[--i].unicode();
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(t[i - 1].unicode())) {
        --i;
        return QChar::surrogateToUcs4(t[i].unicode(), c);
    }
    return c;
}

// The code point that starts at `i`, moving `i` past it.
char32_t codePointAt(QStringView t, qsizetype& i) {
    const char16_t c = t[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < t.size() && QChar::isLowSurrogate(t[i].unicode())) {
        return QChar::surrogateToUcs4(c, t[i++].unicode());
    }
    return c;
}

// Unicode's Final_Sigma condition for the capital sigma at `i`: a cased letter comes before it and
// none comes after it, case-ignorable characters in between skipped (a character that is both
// counts as ignorable).
bool isFinalSigma(QStringView t, qsizetype i) {
    bool casedBefore = false;
    for (qsizetype j = i; j > 0;) {
        const char32_t c = codePointBefore(t, j);
        if (!isCaseIgnorable(c)) {
            casedBefore = isCased(c);
            break;
        }
    }
    if (!casedBefore) {
        return false;
    }
    for (qsizetype j = i + 1; j < t.size();) {
        const char32_t c = codePointAt(t, j);
        if (!isCaseIgnorable(c)) {
            return !isCased(c);
        }
    }
    return true;
}

char16_t* putCodePoint(char16_t* d, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        *d++ = QChar::highSurrogate(c);
        *d++ = QChar::lowSurrogate(c);
    } else {
        *d++ = static_cast<char16_t>(c);
    }
    return d;
}

// Appends the lower case of t[from...] to `out`; `t` is the whole text, for the sigma's context.
void appendLowerFrom(QString& out, QStringView t, qsizetype from) {
    const qsizetype start = out.size();
    // No character grows to more than two code units ("İ" is the one that grows at all).
    out.resize(start + 2 * (t.size() - from));
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data()) + start;
    char16_t* d = begin;
    for (qsizetype i = from; i < t.size();) {
        const char16_t unit = t[i].unicode();
        if (unit < 0x80) {
            *d++ = unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
            ++i;
            continue;
        }
        if (unit == 0x0130) { // capital I with dot above: "i" and the combining dot
            *d++ = u'i';
            *d++ = 0x0307;
            ++i;
            continue;
        }
        if (unit == 0x03A3) {
            *d++ = isFinalSigma(t, i) ? 0x03C2 : 0x03C3;
            ++i;
            continue;
        }
        const qsizetype at = i;
        const char32_t c = codePointAt(t, i);
        if (QChar::isSurrogate(c)) {
            *d++ = t[at].unicode(); // a lone surrogate stays
            continue;
        }
        d = putCodePoint(d, QChar::toLower(c));
    }
    out.resize(start + (d - begin));
}

// Where lowering `t` first changes something, or t.size() when it changes nothing.
qsizetype firstChange(QStringView t) {
    const char16_t* p = t.utf16();
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 0x80 || (c >= u'A' && c <= u'Z')) {
            return i; // not ASCII: the careful path decides
        }
    }
    return n;
}

} // namespace

QString lowerCased(const QString& text) {
    const qsizetype from = firstChange(text);
    if (from == text.size()) {
        return text;
    }
    QString out;
    out.reserve(text.size() + 8);
    out.append(QStringView(text).first(from));
    appendLowerFrom(out, text, from);
    return out;
}

QString lowerCased(QStringView text) {
    QString out;
    appendLowerCased(out, text);
    return out;
}

void appendLowerCased(QString& out, QStringView text) {
    const qsizetype from = firstChange(text);
    out.append(text.first(from));
    if (from < text.size()) {
        appendLowerFrom(out, text, from);
    }
}

QString searchFolded(QStringView text) {
    return lowerCased(text).trimmed();
}

} // namespace solvanta::text
