#include "features/series/data/series_title_markers.h"

#include "core/text/ecma_regex.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace solvanta::series_title {

namespace {

// Each matcher tries one start position and walks the expression from there. None needs to
// backtrack: wherever an expression could give back characters (a shorter run of digits or white
// space, an optional word left out, a shorter alternative), the character then next is one the
// following element cannot take, so the longest choice is the only one that can match. Scanning
// start positions from the left then finds the leftmost match, as the expression does.
//
// Titles come from playlists and can be long and hostile. A matcher that may walk far from its
// start (over white space, dashes, or up to a closing bracket) tells on a miss where the next match
// can start at the earliest, so no stretch of the title is walked again from every position in it:
// each text rule takes time linear in the length of the title.

// A matcher's answer: the end of a match, or -1 and the first position that may still start one.
struct Attempt {
    qsizetype end = -1;
    qsizetype resume = 0;
};

// \d and \b see ASCII only.
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isWord(char16_t c) {
    return isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
char16_t lowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// The expressions' letters are ASCII and match either ASCII case; `lowerWord` is lower case.
bool hasWordAt(QStringView t, qsizetype i, std::u16string_view lowerWord) {
    const auto n = static_cast<qsizetype>(lowerWord.size());
    if (i + n > t.size()) {
        return false;
    }
    for (qsizetype k = 0; k < n; ++k) {
        if (lowerAscii(t[i + k].unicode()) != lowerWord[static_cast<size_t>(k)]) {
            return false;
        }
    }
    return true;
}

bool letterAt(QStringView t, qsizetype i, char16_t lower) {
    return i < t.size() && lowerAscii(t[i].unicode()) == lower;
}

// \b in front of a word character.
bool wordStartsAt(QStringView t, qsizetype i) {
    return i < t.size() && isWord(t[i].unicode()) && (i == 0 || !isWord(t[i - 1].unicode()));
}

// \b behind a word character.
bool wordEndsAt(QStringView t, qsizetype i) {
    return i == t.size() || !isWord(t[i].unicode());
}

bool isWhiteSpace(char16_t c) {
    if (c < 0x80) {
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    }
    return ecma::isWhiteSpace(c);
}

qsizetype skipWhiteSpace(QStringView t, qsizetype i) {
    while (i < t.size() && isWhiteSpace(t[i].unicode())) {
        ++i;
    }
    return i;
}

// \d{1,max}: the end of the digits at `i`, or -1. A longer run never matches, as a digit follows
// whatever part of it the expression takes.
qsizetype digitsAt(QStringView t, qsizetype i, qsizetype max) {
    qsizetype end = i;
    while (end < t.size() && isDigit(t[end].unicode())) {
        ++end;
    }
    return end > i && end - i <= max ? end : -1;
}

// \d{1,4}\b at the end of an expression.
qsizetype lastDigitsAt(QStringView t, qsizetype i) {
    const qsizetype end = digitsAt(t, i, 4);
    return end >= 0 && wordEndsAt(t, end) ? end : -1;
}

int numberOf(QStringView t, qsizetype begin, qsizetype end) {
    int value = 0;
    for (qsizetype i = begin; i < end; ++i) {
        value = value * 10 + (t[i].unicode() - u'0');
    }
    return value;
}

struct NumberMatch {
    qsizetype end = -1; // -1: no match
    qsizetype seasonBegin = 0;
    qsizetype seasonEnd = 0;
    qsizetype episodeBegin = 0;
    qsizetype episodeEnd = 0;
};

// \s*(\d{1,3}) then `between`, \s*(\d{1,4})\b; `between` returns where it ends or -1.
template <typename Between> NumberMatch seasonThenEpisode(QStringView t, qsizetype i, Between between) {
    NumberMatch m;
    m.seasonBegin = skipWhiteSpace(t, i);
    m.seasonEnd = digitsAt(t, m.seasonBegin, 3);
    if (m.seasonEnd < 0) {
        return {};
    }
    const qsizetype afterBetween = between(skipWhiteSpace(t, m.seasonEnd));
    if (afterBetween < 0) {
        return {};
    }
    m.episodeBegin = skipWhiteSpace(t, afterBetween);
    m.episodeEnd = lastDigitsAt(t, m.episodeBegin);
    if (m.episodeEnd < 0) {
        return {};
    }
    m.end = m.episodeEnd;
    return m;
}

// \bS(?:eason)?\s*(\d{1,3})\s*[-_. ]*E(?:pisode)?\s*(\d{1,4})\b
NumberMatch seasonLetterAt(QStringView t, qsizetype p) {
    if (!letterAt(t, p, u's') || !wordStartsAt(t, p)) {
        return {};
    }
    const qsizetype i = hasWordAt(t, p + 1, u"eason") ? p + 6 : p + 1;
    return seasonThenEpisode(t, i, [t](qsizetype j) -> qsizetype {
        while (j < t.size() &&
               std::u16string_view(u"-_. ").find(t[j].unicode()) != std::u16string_view::npos) {
            ++j;
        }
        if (!letterAt(t, j, u'e')) {
            return -1;
        }
        return hasWordAt(t, j + 1, u"pisode") ? j + 7 : j + 1;
    });
}

// \b(\d{1,3})\s*x\s*(\d{1,4})\b
NumberMatch crossAt(QStringView t, qsizetype p) {
    if (!wordStartsAt(t, p) || !isDigit(t[p].unicode())) {
        return {};
    }
    return seasonThenEpisode(t, p,
                             [t](qsizetype j) -> qsizetype { return letterAt(t, j, u'x') ? j + 1 : -1; });
}

// \bStaffel\s*(\d{1,3})\s*(?:Folge|Episode)\s*(\d{1,4})\b
NumberMatch staffelAt(QStringView t, qsizetype p) {
    if (!hasWordAt(t, p, u"staffel") || !wordStartsAt(t, p)) {
        return {};
    }
    return seasonThenEpisode(t, p + 7, [t](qsizetype j) -> qsizetype {
        if (hasWordAt(t, j, u"folge")) {
            return j + 5;
        }
        return hasWordAt(t, j, u"episode") ? j + 7 : -1;
    });
}

// \bSeason\s*(\d{1,3})\s*Episode\s*(\d{1,4})\b
NumberMatch seasonWordAt(QStringView t, qsizetype p) {
    if (!hasWordAt(t, p, u"season") || !wordStartsAt(t, p)) {
        return {};
    }
    return seasonThenEpisode(
        t, p + 6, [t](qsizetype j) -> qsizetype { return hasWordAt(t, j, u"episode") ? j + 7 : -1; });
}

// \bEpisode\s*\d{1,4}\b
qsizetype episodeWordAt(QStringView t, qsizetype p) {
    if (!hasWordAt(t, p, u"episode") || !wordStartsAt(t, p)) {
        return -1;
    }
    return lastDigitsAt(t, skipWhiteSpace(t, p + 7));
}

// \bE\d{1,4}\b
qsizetype episodeLetterAt(QStringView t, qsizetype p) {
    if (!letterAt(t, p, u'e') || !wordStartsAt(t, p)) {
        return -1;
    }
    return lastDigitsAt(t, p + 1);
}

// (?:HD|FHD|UHD|4K|2160P|1080P|720P|HEVC|H\.?265)\b, where the character before `p` is no word
// character. No two alternatives match at one place, so the order in which they are tried does not
// matter.
qsizetype qualityTagAt(QStringView t, qsizetype p) {
    static constexpr std::u16string_view tags[] = {u"hd",    u"fhd",  u"uhd",  u"4k",    u"2160p",
                                                   u"1080p", u"720p", u"hevc", u"h.265", u"h265"};
    for (std::u16string_view tag : tags) {
        if (hasWordAt(t, p, tag)) {
            const qsizetype end = p + static_cast<qsizetype>(tag.size());
            return wordEndsAt(t, end) ? end : -1;
        }
    }
    return -1;
}

// \s*\((?:[^)]*\b(?:HD|FHD|UHD|4K|2160P|1080P|720P|HEVC|H\.?265)\b[^)]*)\)\s*
// The bracket runs to the first ")" after it, and any tag inside it will do. A start inside the
// white space before the "(" reaches the same "("; a "(" inside a bracket without a tag closes at
// the same ")" and holds less; without any ")" no later "(" closes either.
Attempt bracketedQualityAt(QStringView t, qsizetype p) {
    const qsizetype open = skipWhiteSpace(t, p);
    if (open >= t.size() || t[open] != u'(') {
        return {-1, open + 1};
    }
    qsizetype close = open + 1;
    while (close < t.size() && t[close] != u')') {
        ++close;
    }
    if (close >= t.size()) {
        return {-1, t.size()};
    }
    for (qsizetype q = open + 1; q < close; ++q) {
        if (wordStartsAt(t, q) && qualityTagAt(t, q) >= 0) {
            return {skipWhiteSpace(t, close + 1), 0};
        }
    }
    return {-1, close + 1};
}

// \b(?:HD|FHD|UHD|4K|2160P|1080P|720P|HEVC|H\.?265)\b
qsizetype qualityAt(QStringView t, qsizetype p) {
    return wordStartsAt(t, p) ? qualityTagAt(t, p) : -1;
}

// \s*[-|]\s*(?:DE|GER|GERMAN|EN|ENG|ENGLISH|AR|ARA|ARABIC)\s*$
// PCRE2's "$" also matches before a final line feed, which the white space in front of it has
// taken already, so the match always runs to the end of the text.
// Every start inside the white space before the separator reaches the same separator.
Attempt languageAt(QStringView t, qsizetype p) {
    static constexpr std::u16string_view languages[] = {u"de",      u"ger", u"german", u"en",    u"eng",
                                                        u"english", u"ar",  u"ara",    u"arabic"};
    const qsizetype separator = skipWhiteSpace(t, p);
    if (separator >= t.size() || (t[separator] != u'-' && t[separator] != u'|')) {
        return {-1, separator + 1};
    }
    const qsizetype word = skipWhiteSpace(t, separator + 1);
    for (std::u16string_view language : languages) {
        if (hasWordAt(t, word, language) &&
            skipWhiteSpace(t, word + static_cast<qsizetype>(language.size())) == t.size()) {
            return {t.size(), 0};
        }
    }
    return {-1, separator + 1};
}

// \s*[-\u2013\u2014]+\s*$
// Every start inside the white space before the dashes, or inside the dashes, ends where this one
// does.
Attempt trailingDashesAt(QStringView t, qsizetype p) {
    const qsizetype first = skipWhiteSpace(t, p);
    qsizetype end = first;
    while (end < t.size() && (t[end] == u'-' || t[end] == u'\u2013' || t[end] == u'\u2014')) {
        ++end;
    }
    if (end == first) {
        return {-1, first + 1};
    }
    return skipWhiteSpace(t, end) == t.size() ? Attempt{t.size(), 0} : Attempt{-1, end};
}

// \s{2,}
qsizetype whiteSpaceRunAt(QStringView t, qsizetype p) {
    const qsizetype end = skipWhiteSpace(t, p);
    return end - p >= 2 ? end : -1;
}

// PCRE2 refuses a subject with a lone surrogate, and QRegularExpression then reports no match.
bool isValidUtf16(QStringView t) {
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= t.size() || !QChar::isLowSurrogate(t[i + 1].unicode())) {
                return false;
            }
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// As QString::replace(expression, " "): every match, each search starting where the last match
// ended (the expressions never match empty text). `matcher` gives the end of a match that starts at
// a position, or -1, or an Attempt that also says where to try next; it is only asked where
// `canStart` accepts the character, which is the one check most positions get. Writes the result to
// `out` (room for t.size()) and returns its length, or -1 when nothing matched.
Attempt attemptOf(qsizetype end, qsizetype p) {
    return {end, p + 1};
}
Attempt attemptOf(Attempt attempt, qsizetype) {
    return attempt;
}

template <typename CanStart, typename Matcher>
qsizetype replaceAll(QStringView t, CanStart canStart, Matcher matcher, char16_t* out) {
    const char16_t* const data = t.utf16();
    qsizetype written = -1;
    qsizetype copied = 0;
    for (qsizetype p = 0; p < t.size(); ++p) {
        if (!canStart(data[p])) {
            continue;
        }
        const Attempt attempt = attemptOf(matcher(t, p), p);
        const qsizetype end = attempt.end;
        if (end < 0) {
            p = attempt.resume - 1;
            continue;
        }
        if (written < 0) {
            written = 0;
        }
        std::copy(data + copied, data + p, out + written);
        written += p - copied;
        out[written++] = u' ';
        copied = end;
        p = end - 1;
    }
    if (written >= 0) {
        std::copy(data + copied, data + t.size(), out + written);
        written += t.size() - copied;
    }
    return written;
}

bool isLetterS(char16_t c) {
    return c == u's' || c == u'S';
}
bool isLetterE(char16_t c) {
    return c == u'e' || c == u'E';
}
bool isQualityTagStart(char16_t c) {
    switch (c) {
    case u'h':
    case u'H':
    case u'f':
    case u'F':
    case u'u':
    case u'U':
    case u'4':
    case u'2':
    case u'1':
    case u'7':
        return true;
    default:
        return false;
    }
}
bool isBracketStart(char16_t c) {
    return c == u'(' || isWhiteSpace(c);
}
bool isLanguageStart(char16_t c) {
    return c == u'-' || c == u'|' || isWhiteSpace(c);
}
bool isDashStart(char16_t c) {
    return c == u'-' || c == u'\u2013' || c == u'\u2014' || isWhiteSpace(c);
}

// Calls `f` with marker `index`'s first-character check and matcher.
template <typename F> auto withMarker(int index, F&& f) {
    switch (index) {
    case 0:
        return f(isLetterS, [](QStringView t, qsizetype p) { return seasonLetterAt(t, p).end; });
    case 1:
        return f(isDigit, [](QStringView t, qsizetype p) { return crossAt(t, p).end; });
    case 2:
        return f(isLetterS, [](QStringView t, qsizetype p) { return staffelAt(t, p).end; });
    case 3:
        return f(isLetterS, [](QStringView t, qsizetype p) { return seasonWordAt(t, p).end; });
    case 4:
        return f(isLetterE, episodeWordAt);
    case 5:
        return f(isLetterE, episodeLetterAt);
    case 6:
        return f(isBracketStart, bracketedQualityAt);
    case 7:
        return f(isQualityTagStart, qualityAt);
    case 8:
        return f(isLanguageStart, languageAt);
    case 9:
        return f(isDashStart, trailingDashesAt);
    default:
        return f(isWhiteSpace, whiteSpaceRunAt);
    }
}

// The characters of a text that the markers look for, one bit each: ASCII letters in either case,
// digits, brackets, dashes and the bar.
class Present {
public:
    explicit Present(QStringView t) {
        for (QChar c : t) {
            bits |= bitOf(c.unicode());
        }
    }
    bool has(std::u16string_view characters) const {
        for (char16_t c : characters) {
            if ((bits & bitOf(c)) == 0) {
                return false;
            }
        }
        return true;
    }
    bool hasDigit() const { return (bits & (std::uint64_t(0x3FF) << 26)) != 0; }

private:
    static std::uint64_t bitOf(char16_t c) {
        const char16_t lower = lowerAscii(c);
        if (lower >= u'a' && lower <= u'z') {
            return std::uint64_t(1) << (lower - u'a');
        }
        if (isDigit(c)) {
            return std::uint64_t(1) << (26 + (c - u'0'));
        }
        switch (c) {
        case u'(':
            return std::uint64_t(1) << 36;
        case u')':
            return std::uint64_t(1) << 37;
        case u'-':
            return std::uint64_t(1) << 38;
        case u'|':
            return std::uint64_t(1) << 39;
        case u'\u2013':
            return std::uint64_t(1) << 40;
        case u'\u2014':
            return std::uint64_t(1) << 41;
        default:
            return 0;
        }
    }
    std::uint64_t bits = 0;
};

// False when marker `index` cannot match, as the text lacks characters that every match holds.
// Passes only take text out and put spaces in, so what the original text lacks, every later form
// of it lacks too; white space is therefore never asked about.
bool mayMatch(int index, const Present& p) {
    const auto qualityTag = [&p] {
        return p.has(u"h") || p.has(u"4k") || p.has(u"0p");
    };
    switch (index) {
    case 0:
        return p.hasDigit() && p.has(u"se");
    case 1:
        return p.hasDigit() && p.has(u"x");
    case 2:
        return p.hasDigit() && p.has(u"staffel");
    case 3:
        return p.hasDigit() && p.has(u"seasonepid");
    case 4:
        return p.hasDigit() && p.has(u"episode");
    case 5:
        return p.hasDigit() && p.has(u"e");
    case 6:
        return p.has(u"()") && qualityTag();
    case 7:
        return qualityTag();
    case 8:
        return (p.has(u"-") || p.has(u"|")) &&
               (p.has(u"de") || p.has(u"ger") || p.has(u"en") || p.has(u"ar"));
    case 9:
        return p.has(u"-") || p.has(u"\u2013") || p.has(u"\u2014");
    default:
        return true;
    }
}

// Calls `f` with number pattern `index`'s matcher.
template <typename F> auto withNumberPattern(int index, F&& f) {
    switch (index) {
    case 0:
        return f(seasonLetterAt);
    case 1:
        return f(crossAt);
    case 2:
        return f(staffelAt);
    default:
        return f(seasonWordAt);
    }
}

template <typename Matcher> std::optional<Numbers> firstNumbers(QStringView text, Matcher matcher) {
    for (qsizetype p = 0; p < text.size(); ++p) {
        const NumberMatch m = matcher(text, p);
        if (m.end >= 0) {
            return Numbers{numberOf(text, m.seasonBegin, m.seasonEnd),
                           numberOf(text, m.episodeBegin, m.episodeEnd)};
        }
    }
    return std::nullopt;
}

// \b(?:Episode|E)\s*(\d{1,4})\b
std::optional<int> firstLooseEpisode(QStringView text) {
    for (qsizetype p = 0; p < text.size(); ++p) {
        if (!letterAt(text, p, u'e') || !wordStartsAt(text, p)) {
            continue;
        }
        const qsizetype begin = skipWhiteSpace(text, hasWordAt(text, p, u"episode") ? p + 7 : p + 1);
        const qsizetype end = lastDigitsAt(text, begin);
        if (end >= 0) {
            return numberOf(text, begin, end);
        }
    }
    return std::nullopt;
}

} // namespace

QString replaceMarker(int index, const QString& text) {
    if (!isValidUtf16(text)) {
        return text;
    }
    QVarLengthArray<char16_t, 128> out(text.size());
    const qsizetype size = withMarker(
        index, [&](auto canStart, auto matcher) { return replaceAll(text, canStart, matcher, out.data()); });
    return size < 0 ? text : QString(reinterpret_cast<const QChar*>(out.data()), size);
}

QString replaceMarkersTrimmed(const QString& text) {
    if (!isValidUtf16(text)) {
        return ecma::trimmed(text);
    }
    // Each pass writes into the buffer the current text is not in; no pass makes the text longer.
    QVarLengthArray<char16_t, 128> buffers[2] = {QVarLengthArray<char16_t, 128>(text.size()),
                                                 QVarLengthArray<char16_t, 128>(text.size())};
    QStringView current(text);
    int next = 0;
    bool replaced = false;
    const Present present(text);
    for (int index = 0; index < markerCount; ++index) {
        if (!mayMatch(index, present)) {
            continue;
        }
        const qsizetype size = withMarker(index, [&](auto canStart, auto matcher) {
            return replaceAll(current, canStart, matcher, buffers[next].data());
        });
        if (size >= 0) {
            current = QStringView(buffers[next].data(), size);
            next = 1 - next;
            replaced = true;
        }
    }
    if (!replaced) {
        return ecma::trimmed(text);
    }
    return ecma::trimmedView(current).toString();
}

std::optional<Numbers> findNumbers(int index, QStringView text) {
    if (!isValidUtf16(text)) {
        return std::nullopt;
    }
    return withNumberPattern(index, [&](auto matcher) { return firstNumbers(text, matcher); });
}

std::optional<int> findLooseEpisode(QStringView text) {
    return isValidUtf16(text) ? firstLooseEpisode(text) : std::nullopt;
}

TitleNumbers findTitleNumbers(QStringView text) {
    if (!isValidUtf16(text)) {
        return {};
    }
    for (int index = 0; index < numberPatternCount; ++index) {
        const std::optional<Numbers> numbers =
            withNumberPattern(index, [&](auto matcher) { return firstNumbers(text, matcher); });
        if (numbers) {
            return {numbers->season, numbers->episode};
        }
    }
    return {1, firstLooseEpisode(text)};
}

} // namespace solvanta::series_title
