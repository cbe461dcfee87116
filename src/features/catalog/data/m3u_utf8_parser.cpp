// The playlist parser working on the downloaded UTF-8 bytes themselves: a catalog of 100,000 entries
// is 28 MB of text, and decoding all of it to UTF-16 first would double the memory of an import and
// spend most of the parse on characters no entry keeps. Only the texts that end up in entries are
// decoded. The tests hold this parser to a plain parser of the decoded text on every input.
#include "core/text/lower_case.h"
#include "core/utf8.h"
#include "features/catalog/data/m3u_playlist_parser.h"
#include "features/sources/m3u_attribute_reader.h"
#include "features/sources/m3u_text_scan.h"

#include <QHash>

#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace solvanta {

namespace {

using Bytes = std::string_view;
using m3u::ExtinfAttributes;

constexpr Bytes kExtinf = "#EXTINF:";
constexpr Bytes kExtm3u = "#EXTM3U";
constexpr Bytes kHlsTag = "#EXT-X-";

unsigned char byteAt(const char* p) {
    return static_cast<unsigned char>(*p);
}

// Length of the white-space character that starts at `p` (as m3u::isTrimSpace counts white space:
// ASCII blanks and controls, the Unicode spaces and the byte-order mark), or 0. The text is
// well-formed UTF-8, so a lead byte always starts a character.
int spaceLengthAt(const char* p, const char* end) {
    const unsigned char c = byteAt(p);
    if (c < 0x80) {
        return (c == 0x20 || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
    }
    const qsizetype available = end - p;
    if (c == 0xC2) { // U+0085, U+00A0
        return available >= 2 && (byteAt(p + 1) == 0x85 || byteAt(p + 1) == 0xA0) ? 2 : 0;
    }
    if (available < 3) {
        return 0;
    }
    const unsigned char b1 = byteAt(p + 1);
    const unsigned char b2 = byteAt(p + 2);
    switch (c) {
    case 0xE1: // U+1680
        return b1 == 0x9A && b2 == 0x80 ? 3 : 0;
    case 0xE2: // U+2000..U+200A, U+2028, U+2029, U+202F; U+205F
        if (b1 == 0x80) {
            return (b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF ? 3 : 0;
        }
        return b1 == 0x81 && b2 == 0x9F ? 3 : 0;
    case 0xE3: // U+3000
        return b1 == 0x80 && b2 == 0x80 ? 3 : 0;
    case 0xEF: // U+FEFF
        return b1 == 0xBB && b2 == 0xBF ? 3 : 0;
    default:
        return 0;
    }
}

// Length of the white-space character that ends just before `end`, or 0.
int spaceLengthBefore(const char* begin, const char* end) {
    const unsigned char last = byteAt(end - 1);
    if (last < 0x80) {
        return spaceLengthAt(end - 1, end);
    }
    if (end - begin >= 2 && byteAt(end - 2) == 0xC2) {
        return spaceLengthAt(end - 2, end);
    }
    if (end - begin >= 3 && spaceLengthAt(end - 3, end) == 3) {
        return 3;
    }
    return 0;
}

Bytes trimmed(Bytes s) {
    const char* begin = s.data();
    const char* end = begin + s.size();
    while (begin < end) {
        const int n = spaceLengthAt(begin, end);
        if (n == 0) {
            break;
        }
        begin += n;
    }
    while (end > begin) {
        const int n = spaceLengthBefore(begin, end);
        if (n == 0) {
            break;
        }
        end -= n;
    }
    return Bytes(begin, size_t(end - begin));
}

QString text(Bytes s) {
    QString t = QString::fromUtf8(s.data(), qsizetype(s.size()));
    if (t.size() != qsizetype(s.size())) {
        // Decoding reserves one UTF-16 unit per byte; multi-byte characters (German, Arabic names)
        // leave that much unused. Shrinking gives it back in place, and 100,000 names add up.
        t.squeeze();
    }
    return t;
}

// Walks the text line by line, trimmed, without copying it. Lines end at "\n", "\r\n" or "\r".
class LineReader {
public:
    explicit LineReader(Bytes text)
        : m_pos(text.data())
        , m_end(text.data() + text.size())
        , m_hasCarriageReturns(std::memchr(text.data(), '\r', text.size()) != nullptr) {}

    bool next(Bytes& line) {
        if (m_pos >= m_end) {
            return false; // a final line break ends the last line; it starts no empty one
        }
        const char* end = nullptr;
        if (!m_hasCarriageReturns) {
            end = static_cast<const char*>(std::memchr(m_pos, '\n', size_t(m_end - m_pos)));
            if (end == nullptr) {
                end = m_end;
            }
            line = trimmed(Bytes(m_pos, size_t(end - m_pos)));
            m_pos = end + 1;
            return true;
        }
        end = m_pos;
        while (end < m_end && *end != '\n' && *end != '\r') {
            ++end;
        }
        line = trimmed(Bytes(m_pos, size_t(end - m_pos)));
        m_pos = end + ((end + 1 < m_end && end[0] == '\r' && end[1] == '\n') ? 2 : 1);
        return true;
    }

private:
    const char* m_pos;
    const char* m_end;
    bool m_hasCarriageReturns;
};

// Position of the first `"` in [p, end), or `end`. Attribute values are long (addresses of logos)
// and the quotes are many, so sixteen bytes are compared at a time without a library call per quote.
const char* findQuote(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, quote)));
        if (mask != 0) {
            return p + std::countr_zero(mask);
        }
    }
#endif
    while (p < end && *p != '"') {
        ++p;
    }
    return p;
}

// The attribute names in lower-case bytes, grouped by their last letter: a `="` is compared only
// with the names that can end right before it.
class NameTable {
public:
    static const NameTable& get() {
        static const NameTable table;
        return table;
    }

    struct Name {
        Bytes text;
        int index;
    };

    // The names ending in `last` (a lower-case ASCII letter), or none.
    const std::vector<Name>& endingIn(unsigned char last) const { return m_byLast[last & 0x7F]; }

private:
    NameTable() {
        const auto& names = ExtinfAttributes::names();
        for (int k = 0; k < ExtinfAttributes::Count; ++k) {
            m_texts[k] = names[k].toLatin1().toStdString();
            const unsigned char last = static_cast<unsigned char>(m_texts[k].back());
            Q_ASSERT(last < 0x80);
            m_byLast[last].push_back({m_texts[k], k});
        }
    }

    std::array<std::string, ExtinfAttributes::Count> m_texts;
    std::array<std::vector<Name>, 0x80> m_byLast;
};

bool nameEndsAt(const char* eq, const char* lineBegin, Bytes name) {
    const auto n = size_t(name.size());
    if (size_t(eq - lineBegin) < n) {
        return false;
    }
    const char* s = eq - n;
    for (size_t i = 0; i < n; ++i) {
        if (m3u::asciiLower(byteAt(s + i)) != static_cast<unsigned char>(name[i])) {
            return false;
        }
    }
    return true;
}

// Every attribute an entry reads, found in one pass over the line, by the rules of
// m3u::ExtinfAttributes: the first place where a name (ASCII letters without regard to case) is
// followed by `="`, up to the next `"`.
class Attributes {
public:
    explicit Attributes(Bytes line) {
        const NameTable& table = NameTable::get();
        const char* const begin = line.data();
        const char* const end = begin + line.size();
        unsigned found = 0;
        constexpr unsigned kAll = (1u << ExtinfAttributes::Count) - 1;
        // Every quote after the first character opens a `="` when an "=" precedes it; a name needs
        // at least one character before the "=".
        for (const char* q = begin < end ? findQuote(begin + 1, end) : end; q != end && found != kAll;
             q = findQuote(q + 1, end)) {
            const char* eq = q - 1;
            if (*eq != '=' || eq == begin) {
                continue;
            }
            const unsigned char last = byteAt(eq - 1);
            if (last >= 0x80) {
                continue;
            }
            bool haveValue = false;
            Bytes value;
            for (const NameTable::Name& name : table.endingIn(m3u::asciiLower(last))) {
                if ((found & (1u << name.index)) != 0 || !nameEndsAt(eq, begin, name.text)) {
                    continue;
                }
                if (!haveValue) {
                    const char* close = findQuote(q + 1, end);
                    if (close == end) {
                        return; // no closing quote: nothing further can match
                    }
                    value = Bytes(q + 1, size_t(close - q - 1));
                    haveValue = true;
                }
                m_values[name.index] = value;
                found |= 1u << name.index;
            }
        }
    }

    Bytes value(ExtinfAttributes::Name name) const { return m_values[name]; }

    Bytes firstNonBlank(std::initializer_list<ExtinfAttributes::Name> candidates) const {
        for (const ExtinfAttributes::Name n : candidates) {
            const Bytes v = trimmed(m_values[n]);
            if (!v.empty()) {
                return v;
            }
        }
        return {};
    }

    std::optional<int> integer(std::initializer_list<ExtinfAttributes::Name> candidates) const {
        const Bytes v = firstNonBlank(candidates);
        return v.empty() ? std::nullopt : parseInt(v);
    }

private:
    // A decimal whole number with optional sign that fits an int, as m3u::parseDecimalInt reads it.
    static std::optional<int> parseInt(Bytes s) {
        size_t i = 0;
        const bool negative = s[0] == '-';
        if (s[0] == '+' || s[0] == '-') {
            i = 1;
        }
        if (i >= s.size()) {
            return std::nullopt;
        }
        qint64 value = 0;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
            if (value > qint64(std::numeric_limits<int>::max()) + 1) {
                return std::nullopt;
            }
        }
        value = negative ? -value : value;
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return int(value);
    }

    std::array<Bytes, ExtinfAttributes::Count> m_values{};
};

// Entries of one playlist share their group texts: the catalog then holds each group name once, and
// each group is put in lower case for the classification once.
class GroupTexts {
public:
    struct Group {
        QString text;
        QString lower;
    };

    const Group& get(Bytes group) {
        if (m_last != nullptr && group == m_lastKey) {
            return *m_last;
        }
        auto it = m_groups.find(group);
        if (it == m_groups.end()) {
            QString groupText = text(group);
            QString lower = text::lowerCased(groupText);
            it = m_groups.emplace(std::string(group), Group{std::move(groupText), std::move(lower)}).first;
        }
        m_lastKey = it->first; // nodes stay in place while the map grows
        m_last = &it->second;
        return *m_last;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(Bytes s) const noexcept { return std::hash<Bytes>()(s); }
    };
    std::unordered_map<std::string, Group, Hash, std::equal_to<>> m_groups;
    Bytes m_lastKey;
    const Group* m_last = nullptr;
};

class EntryMaker {
public:
    explicit EntryMaker(const QString& playlistId)
        : m_playlistId(playlistId) {}

    IptvEntry make(Bytes extinf, Bytes urlLine, qint64 n) {
        const Attributes attributes(extinf);
        IptvEntry::Fields f;
        f.id = m3u::numberedId(m_playlistId, u"-", n);

        const size_t comma = extinf.rfind(',');
        const Bytes title = comma != Bytes::npos ? trimmed(extinf.substr(comma + 1)) : Bytes();
        f.name = title.empty() ? m3u::numberedId(QStringLiteral("Eintrag"), u" ", n) : text(title);
        f.url = text(urlLine); // lines are trimmed already
        const Bytes group = trimmed(attributes.value(ExtinfAttributes::GroupTitle));
        if (group.empty()) {
            f.type = classifyM3uEntryWithLowerGroup(QStringView(), f.url);
        } else {
            const GroupTexts::Group& g = m_groups.get(group);
            f.group = g.text;
            f.type = classifyM3uEntryWithLowerGroup(g.lower, f.url);
        }
        f.logoUrl = text(attributes.value(ExtinfAttributes::TvgLogo));
        f.tvgId = text(attributes.value(ExtinfAttributes::TvgId));
        f.seriesId = text(
            attributes.firstNonBlank({ExtinfAttributes::SeriesIdDash, ExtinfAttributes::SeriesIdUnderscore}));
        f.tmdbId = text(
            attributes.firstNonBlank({ExtinfAttributes::TmdbIdDash, ExtinfAttributes::TmdbIdUnderscore}));
        f.imdbId = text(
            attributes.firstNonBlank({ExtinfAttributes::ImdbIdDash, ExtinfAttributes::ImdbIdUnderscore}));
        f.year = attributes.integer({ExtinfAttributes::Year, ExtinfAttributes::ReleaseYear});
        f.seasonNumber = attributes.integer({ExtinfAttributes::SeasonNumberDash, ExtinfAttributes::Season,
                                             ExtinfAttributes::SeasonNumberUnderscore});
        f.episodeNumber = attributes.integer({ExtinfAttributes::EpisodeNumberDash, ExtinfAttributes::Episode,
                                              ExtinfAttributes::EpisodeNumberUnderscore});
        return IptvEntry(std::move(f));
    }

private:
    const QString& m_playlistId;
    GroupTexts m_groups;
};

bool startsWith(Bytes s, Bytes prefix) {
    return s.size() >= prefix.size() && std::memcmp(s.data(), prefix.data(), prefix.size()) == 0;
}

// Position just after the first line break of `s`, or 0 when it has none.
qsizetype afterFirstLineBreak(QByteArrayView s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' || s[i] == '\r') {
            return i + 1;
        }
    }
    return 0;
}

// Position just after the last line break of `s`, or 0 when it has none.
qsizetype afterLastLineBreak(QByteArrayView s) {
    for (qsizetype i = s.size(); i > 0; --i) {
        if (s[i - 1] == '\n' || s[i - 1] == '\r') {
            return i;
        }
    }
    return 0;
}

} // namespace

// The pairing state survives from one piece of text to the next; everything a later piece may still
// need (the held "#EXTINF:" line, the group names) is owned by the parser, not by the piece.
class M3uUtf8Parser::State {
public:
    State(QString playlistId, std::optional<QString> sourceUrl, QString fallbackName, qsizetype expectedBytes)
        : m_playlistId(std::move(playlistId))
        , m_sourceUrl(std::move(sourceUrl))
        , m_fallbackName(std::move(fallbackName))
        , m_maker(m_playlistId) {
        // Export lines run to 250 bytes and more per entry; reserving for one entry per 150 bytes
        // avoids regrowing a list of 100,000 entries (capacity never touched costs no memory).
        m_result.entries.reserve(expectedBytes / 150 + 1);
    }

    // Complete lines, the last one ended by its line break (or the end of the text).
    void parseLines(QByteArrayView piece) {
        if (m_stopped || piece.isEmpty()) {
            return;
        }
        if (!utf8::isValid(piece)) {
            // Rare: malformed sequences become U+FFFD as when the whole text is decoded. A piece
            // ends at a line break, which no malformed sequence swallows, so decoding piece by
            // piece gives the same text.
            const QByteArray repaired = utf8::decodeLenient(piece.toByteArray()).toUtf8();
            parseValidLines(Bytes(repaired.constData(), size_t(repaired.size())));
            return;
        }
        parseValidLines(Bytes(piece.data(), size_t(piece.size())));
    }

    CatalogImportResult finish() {
        if (m_hls && m_sourceUrl) {
            m_result.entries = {m3uHlsEntry(m_playlistId, *m_sourceUrl, m_fallbackName)};
        }
        m_result.count = m_result.entries.size();
        return std::move(m_result);
    }

private:
    void parseValidLines(Bytes text) {
        LineReader lines(text);
        Bytes line;
        while (lines.next(line)) {
            if (line.empty()) {
                continue;
            }
            if (line[0] == '#') {
                if (!m_headerSeen && startsWith(line, kExtm3u)) {
                    m_headerSeen = true;
                    m_result.guideAddresses =
                        m3uGuideAddresses(QString::fromUtf8(line.data(), qsizetype(line.size())));
                } else if (startsWith(line, kExtinf)) {
                    m_pending = line;
                    m_hasPending = true;
                } else if (!m_hls && startsWith(line, kHlsTag)) {
                    m_hls = true;
                    if (m_sourceUrl) {
                        m_stopped = true; // the whole text is one HLS media playlist
                        return;
                    }
                }
                continue;
            }
            if (!m_hasPending) {
                continue;
            }
            ++m_n;
            m_result.entries.append(m_maker.make(m_pending, line, m_n));
            m_hasPending = false;
        }
        if (m_hasPending && m_pending.data() != m_pendingStore.data()) {
            // The held line outlives its piece.
            m_pendingStore.assign(m_pending);
            m_pending = m_pendingStore;
        }
    }

    QString m_playlistId;
    std::optional<QString> m_sourceUrl;
    QString m_fallbackName;
    EntryMaker m_maker;
    CatalogImportResult m_result;
    std::string m_pendingStore;
    Bytes m_pending;
    bool m_hasPending = false;
    bool m_hls = false;
    bool m_headerSeen = false;
    bool m_stopped = false;
    qint64 m_n = 0;
};

M3uUtf8Parser::M3uUtf8Parser(const QString& playlistId, const std::optional<QString>& sourceUrl,
                             const QString& fallbackName, qsizetype expectedBytes)
    : m_state(std::make_unique<State>(playlistId, sourceUrl, fallbackName, expectedBytes)) {
}

M3uUtf8Parser::~M3uUtf8Parser() = default;

void M3uUtf8Parser::feed(QByteArrayView bytes) {
    if (!m_carry.isEmpty()) {
        // Complete the line begun in an earlier piece first.
        const qsizetype end = afterFirstLineBreak(bytes);
        if (end == 0) {
            m_carry.append(bytes);
            return;
        }
        m_carry.append(bytes.first(end));
        m_state->parseLines(m_carry);
        m_carry.clear();
        bytes = bytes.sliced(end);
    }
    const qsizetype complete = afterLastLineBreak(bytes);
    m_state->parseLines(bytes.first(complete));
    m_carry.append(bytes.sliced(complete));
}

CatalogImportResult M3uUtf8Parser::finish() {
    m_state->parseLines(m_carry);
    m_carry.clear();
    return m_state->finish();
}

CatalogImportResult parseM3uUtf8(const QByteArray& bytes, const QString& playlistId,
                                 const std::optional<QString>& sourceUrl, const QString& fallbackName) {
    M3uUtf8Parser parser(playlistId, sourceUrl, fallbackName, bytes.size());
    parser.feed(bytes);
    return parser.finish();
}

QStringList m3uGuideAddresses(QStringView headerLine) {
    QStringList addresses;
    for (const QStringView name : {QStringView(u"url-tvg"), QStringView(u"x-tvg-url")}) {
        for (const QStringView address : m3u::extinfAttribute(headerLine, name).split(u',')) {
            const QString trimmed = address.trimmed().toString();
            if (!trimmed.isEmpty() && !addresses.contains(trimmed)) {
                addresses.append(trimmed);
            }
        }
    }
    return addresses;
}

} // namespace solvanta
