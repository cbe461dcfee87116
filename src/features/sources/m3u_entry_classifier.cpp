#include "features/sources/m3u_entry_classifier.h"

#include "core/text/lower_case.h"
#include "features/sources/m3u_text_scan.h"

#include <QUrl>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <vector>

namespace solvanta {

namespace {

// The keywords in the order they are checked. Longer forms ("series", "movies") are listed although
// a shorter one already covers them, so the lists read as the rules are stated.
constexpr std::array<QStringView, 15> kSeriesKeywords = {
    u"series", u"serie", u"season",  u"episode", u"tv show", u"مسلسل", u"مسلسلات", u"موسم",
    u"حلقة",   u"دراما", u"ramadan", u"رمضان",   u"dizi",    u"série", u"serien"};
constexpr std::array<QStringView, 13> kMovieKeywords = {u"movie", u"movies", u"film",  u"films", u"cinema",
                                                        u"vod",   u"فيلم",   u"أفلام", u"افلام", u"سينما",
                                                        u"كرتون", u"أكشن",   u"اكشن"};

using Buffer = QVarLengthArray<char16_t, 512>;

// Finds whether a text holds any series keyword and any movie keyword in one pass: the keywords are
// indexed by their first character, so each position of the text costs one table look-up.
class KeywordMatcher {
public:
    struct Hits {
        bool series = false;
        bool movie = false;
    };

    KeywordMatcher() {
        for (const QStringView k : kSeriesKeywords) {
            add(k, true);
        }
        for (const QStringView k : kMovieKeywords) {
            add(k, false);
        }
    }

    Hits find(const char16_t* text, qsizetype size) const {
        Hits hits;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = text[i];
            if (c >= kTableSize) {
                continue;
            }
            for (const Keyword& k : m_byFirst[c]) {
                if ((k.series ? hits.series : hits.movie) || k.text.size() > size - i) {
                    continue;
                }
                if (QStringView(text + i, k.text.size()) == k.text) {
                    (k.series ? hits.series : hits.movie) = true;
                    if (hits.series) {
                        return hits; // series wins over everything a further search could find
                    }
                }
            }
        }
        return hits;
    }

private:
    static constexpr char16_t kTableSize = 0x800; // covers Latin and Arabic first letters
    struct Keyword {
        QStringView text;
        bool series;
    };
    void add(QStringView k, bool series) {
        Q_ASSERT(k[0].unicode() < kTableSize);
        m_byFirst[k[0].unicode()].push_back({k, series});
    }
    std::array<std::vector<Keyword>, kTableSize> m_byFirst;
};

const KeywordMatcher& keywordMatcher() {
    static const KeywordMatcher matcher;
    return matcher;
}

bool isAscii(QStringView s) {
    for (const QChar c : s) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

void appendLower(Buffer& out, QStringView s) {
    if (isAscii(s)) {
        for (const QChar c : s) {
            out.append(m3u::asciiLower(c.unicode()));
        }
        return;
    }
    const QString lower = text::lowerCased(s);
    out.append(reinterpret_cast<const char16_t*>(lower.constData()), lower.size());
}

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    c = m3u::asciiLower(c);
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    return -1;
}

// Length of the UTF-8 sequence that starts `bytes`, or 0 when it is not well formed.
int utf8SequenceLength(const unsigned char* b, qsizetype available) {
    const unsigned char lead = b[0];
    int len = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        len = 2, min = 0x80, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, min = 0x800, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, min = 0x10000, cp = lead & 0x07;
    } else {
        return 0;
    }
    if (available < len) {
        return 0;
    }
    for (int i = 1; i < len; ++i) {
        if ((b[i] & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (b[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return len;
}

// Appends the lower-case `url` decoded as far as it can be (see the header).
void appendDecodedUrl(Buffer& out, QStringView url) {
    Buffer lower;
    appendLower(lower, url);
    const char16_t* s = lower.constData();
    const qsizetype n = lower.size();
    QVarLengthArray<unsigned char, 64> bytes;
    qsizetype i = 0;
    while (i < n) {
        if (s[i] != u'%' || i + 2 >= n || hexValue(s[i + 1]) < 0 || hexValue(s[i + 2]) < 0) {
            out.append(s[i]);
            ++i;
            continue;
        }
        // A run of escapes: decode the bytes that form UTF-8, keep the others as written.
        const qsizetype runStart = i;
        bytes.clear();
        while (i + 2 < n && s[i] == u'%' && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            bytes.append(static_cast<unsigned char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
            i += 3;
        }
        qsizetype b = 0;
        while (b < bytes.size()) {
            const int len = utf8SequenceLength(bytes.constData() + b, bytes.size() - b);
            if (len == 0) {
                out.append(s + runStart + b * 3, 3);
                ++b;
                continue;
            }
            const QString decoded =
                QString::fromUtf8(reinterpret_cast<const char*>(bytes.constData() + b), len);
            out.append(reinterpret_cast<const char16_t*>(decoded.constData()), decoded.size());
            b += len;
        }
    }
}

// ASCII letters compared without regard to case, as lower-casing the text first would do for these
// ASCII needles.
void appendHaystack(Buffer& out, QStringView groupLower, QStringView url) {
    out.append(reinterpret_cast<const char16_t*>(groupLower.data()), groupLower.size());
    out.append(u' ');
    appendDecodedUrl(out, url);
}

bool startsWithNoCase(QStringView s, QStringView lowerPrefix) {
    return s.size() >= lowerPrefix.size() && m3u::equalsAsciiNoCase(s.first(lowerPrefix.size()), lowerPrefix);
}

// One pass over the path: every marker begins with "/", so only the places of a "/" are compared.
// "/series/" wins over "/movie/" and "/vod/", which win over "/live/", wherever each stands.
std::optional<IptvContentType> pathMarkerType(QStringView url) {
    const std::optional<QStringView> parsed = m3u::uriPathLenient(url);
    QStringView path = parsed.value_or(url);
    QString decoded;
    if (parsed && path.contains(u'%')) {
        decoded = m3u::withUnreservedDecoded(path); // "/li%76e/" is "/live/" to the parser
        path = decoded;
    }
    const char16_t* const p = reinterpret_cast<const char16_t*>(path.data());
    const qsizetype n = path.size();
    bool movie = false;
    bool live = false;
    for (qsizetype slash = 0; slash + 1 < n; ++slash) {
        if (p[slash] != u'/') {
            continue;
        }
        const QStringView rest(p + slash, n - slash);
        switch (m3u::asciiLower(p[slash + 1])) {
        case u's':
            if (startsWithNoCase(rest, u"/series/")) {
                return IptvContentType::series;
            }
            break;
        case u'm':
            movie = movie || startsWithNoCase(rest, u"/movie/");
            break;
        case u'v':
            movie = movie || startsWithNoCase(rest, u"/vod/");
            break;
        case u'l':
            live = live || startsWithNoCase(rest, u"/live/");
            break;
        default:
            break;
        }
    }
    if (movie) {
        return IptvContentType::movie;
    }
    if (live) {
        return IptvContentType::live;
    }
    return std::nullopt;
}

bool endsWithNoCase(QStringView s, QStringView lowerSuffix) {
    return s.size() >= lowerSuffix.size() && m3u::equalsAsciiNoCase(s.last(lowerSuffix.size()), lowerSuffix);
}

IptvContentType classifyWithLowerGroup(QStringView groupLower, QStringView url) {
    if (const auto marked = pathMarkerType(url)) {
        return *marked;
    }
    Buffer haystack;
    appendHaystack(haystack, groupLower, url);
    const KeywordMatcher::Hits hits = keywordMatcher().find(haystack.constData(), haystack.size());
    if (hits.series) {
        return IptvContentType::series;
    }
    if (hits.movie || endsWithNoCase(url, u".mp4") || endsWithNoCase(url, u".mkv")) {
        return IptvContentType::movie;
    }
    return IptvContentType::live;
}

bool isSchemeChar(char16_t c, bool first) {
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return first ? letter : (letter || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.');
}

bool isAsciiAlnum(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isPlainUserInfoChar(char16_t c) {
    switch (c) {
    case u'-':
    case u'.':
    case u'_':
    case u'~':
    case u'!':
    case u'$':
    case u'&':
    case u'\'':
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u',':
    case u';':
    case u'=':
    case u':':
    case u'%':
        return true;
    default:
        return isAsciiAlnum(c);
    }
}

// A host name of letters, digits and hyphens in dot-separated labels of 1 to 63 characters, each
// beginning and ending with a letter or digit, no label an IDNA one ("xn--").
bool isPlainHost(const char16_t* s, qsizetype n) {
    if (n == 0) {
        return false;
    }
    qsizetype labelStart = 0;
    for (qsizetype k = 0; k <= n; ++k) {
        if (k < n && s[k] != u'.') {
            if (!isAsciiAlnum(s[k]) && s[k] != u'-') {
                return false;
            }
            continue;
        }
        const qsizetype length = k - labelStart;
        if (length == 0 || length > 63 || s[labelStart] == u'-' || s[k - 1] == u'-') {
            return false;
        }
        if (length >= 4 && m3u::asciiLower(s[labelStart]) == u'x' &&
            m3u::asciiLower(s[labelStart + 1]) == u'n' && s[labelStart + 2] == u'-' &&
            s[labelStart + 3] == u'-') {
            return false;
        }
        labelStart = k + 1;
    }
    return true;
}

enum class Validity { Valid, Invalid, Unknown };

// Whether the URI parser accepts an authority, decided here for the plain forms nearly every
// playlist address has: an optional user information without "@", a plain host and an optional
// port. A port is the digits after the last ":"; the parser refuses one above 65535 and one with any
// other character. Every other form is left to the parser itself.
Validity plainAuthorityValidity(const char16_t* s, qsizetype n) {
    qsizetype hostStart = 0;
    for (qsizetype k = 0; k < n; ++k) {
        if (s[k] == u'@') {
            if (hostStart != 0) {
                return Validity::Unknown; // the parser splits at the first "@", which is no plain form
            }
            hostStart = k + 1;
        }
    }
    for (qsizetype k = 0; k + 1 < hostStart; ++k) {
        if (!isPlainUserInfoChar(s[k])) {
            return Validity::Unknown;
        }
    }
    qsizetype hostEnd = n;
    for (qsizetype k = n - 1; k >= hostStart; --k) {
        if (s[k] == u':') {
            hostEnd = k;
            break;
        }
    }
    if (!isPlainHost(s + hostStart, hostEnd - hostStart)) {
        return Validity::Unknown;
    }
    if (hostEnd + 1 >= n) {
        return Validity::Valid; // no port, or an empty one
    }
    quint32 port = 0;
    for (qsizetype k = hostEnd + 1; k < n; ++k) {
        if (s[k] < u'0' || s[k] > u'9') {
            return Validity::Invalid;
        }
        if (k - hostEnd > 19) {
            return Validity::Unknown; // the parser's own arithmetic decides such a number
        }
        port = std::min<quint64>(quint64(port) * 10 + (s[k] - u'0'), 0x10000);
    }
    return port <= 0xFFFF ? Validity::Valid : Validity::Invalid;
}

} // namespace

namespace m3u {

std::optional<QStringView> uriPathLenient(QStringView url) {
    const char16_t* const s = reinterpret_cast<const char16_t*>(url.data());
    const qsizetype n = url.size();
    qsizetype i = 0;
    // Scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = s[k];
        if (c == u':') {
            i = k > 0 ? k + 1 : 0;
            break;
        }
        if (!isSchemeChar(c, k == 0)) {
            break;
        }
    }
    Validity validity = Validity::Unknown;
    if (i > 0 && n - i >= 2 && s[i] == u'/' && s[i + 1] == u'/') {
        i += 2;
        const qsizetype authorityStart = i;
        while (i < n && s[i] != u'/' && s[i] != u'?' && s[i] != u'#') {
            ++i;
        }
        validity = plainAuthorityValidity(s + authorityStart, i - authorityStart);
    } else if (i == 0 && n >= 2 && s[0] == u'/' && s[1] == u'/') {
        i = 2;
        while (i < n && s[i] != u'/' && s[i] != u'?' && s[i] != u'#') {
            ++i;
        }
    }
    if (validity == Validity::Invalid) {
        return std::nullopt;
    }
    // Addresses without a scheme and an authority, or with an unusual authority, are rare in
    // playlists: the parser itself decides about them.
    if (validity == Validity::Unknown && !QUrl(url.toString(), QUrl::TolerantMode).isValid()) {
        return std::nullopt;
    }
    qsizetype end = i;
    while (end < n && s[end] != u'?' && s[end] != u'#') {
        ++end;
    }
    return url.sliced(i, end - i);
}

QString withUnreservedDecoded(QStringView path) {
    // One "%" without two hexadecimal digits makes the parser read every "%" of the path as itself.
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == u'%' && (i + 2 >= path.size() || hexValue(path[i + 1].unicode()) < 0 ||
                                hexValue(path[i + 2].unicode()) < 0)) {
            return path.toString();
        }
    }
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == u'%' && i + 2 < path.size()) {
            const int high = hexValue(path[i + 1].unicode());
            const int low = hexValue(path[i + 2].unicode());
            if (high >= 0 && low >= 0) {
                const char16_t c = char16_t(high * 16 + low);
                if (isAsciiAlnum(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~') {
                    out += QChar(c);
                    i += 2;
                    continue;
                }
            }
        }
        out += path[i];
    }
    return out;
}

QString classificationHaystack(QStringView groupLower, QStringView url) {
    Buffer haystack;
    appendHaystack(haystack, groupLower, url);
    return QString(reinterpret_cast<const QChar*>(haystack.constData()), haystack.size());
}

} // namespace m3u

IptvContentType classifyM3uEntry(QStringView group, QStringView url) {
    return classifyWithLowerGroup(text::lowerCased(group), url);
}

IptvContentType classifyM3uEntryWithLowerGroup(QStringView groupLower, QStringView url) {
    return classifyWithLowerGroup(groupLower, url);
}

IptvContentType M3uEntryClassifier::classify(QStringView group, QStringView url) {
    if (!m_hasLastGroup || group != m_lastGroup) {
        m_lastGroup = group.toString();
        m_lastGroupLower = text::lowerCased(m_lastGroup);
        m_hasLastGroup = true;
    }
    return classifyWithLowerGroup(m_lastGroupLower, url);
}

} // namespace solvanta
