/*
 * Decides what a downloaded or read playlist text is worth, and reads account expiry dates. Two
 * paths lead to the HLS verdict: HlsHeaderDetector works on raw bytes while a body still grows,
 * and judgeM3uText() on the complete decoded text. Texts that are no HLS stream go through
 * countM3uContents(), whose counts fill both the result and its message. The expiry functions
 * stand apart and take parsed JSON. Only the detector keeps state between calls; the other
 * functions depend on their arguments alone.
 */
#include "features/playlists/data/source_text_check.h"

#include "features/sources/m3u_attribute_reader.h"
#include "features/sources/m3u_entry_classifier.h"
#include "features/sources/m3u_text_scan.h"

#include <QByteArrayView>

#include <array>
#include <cmath>

namespace solvanta::source_check {

namespace {

constexpr QByteArrayView kM3uHeader = "#EXTM3U";
constexpr std::array<QByteArrayView, 3> kHlsHeaderTags = {"#EXT-X-TARGETDURATION", "#EXT-X-STREAM-INF",
                                                          "#EXT-X-MEDIA-SEQUENCE"};
// Length of "#EXT-X-TARGETDURATION" and "#EXT-X-MEDIA-SEQUENCE". A longer tag added to the list
// above needs a larger value here, or feed() could miss it when it arrives in two pieces.
constexpr qsizetype kLongestTag = 21;
constexpr qsizetype kShortestHeader = 32;

constexpr QStringView kExtinf = u"#EXTINF:";

// The UTF-8 forms of the white-space characters a playlist text may begin with (besides ASCII).
constexpr std::array<QByteArrayView, 16> kWideWhiteSpace = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9"};
// The last form is the byte-order mark, which is thus skipped like a blank.
constexpr std::array<QByteArrayView, 4> kMoreWideWhiteSpace = {"\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
                                                               "\xEF\xBB\xBF"};

// Incomplete means that the buffer ends inside what may still become a white-space character, so
// the caller has to wait for more bytes.
enum class SpaceMatch { Space, NotSpace, Incomplete };

// Whether the bytes at `pos` are one white-space character; `length` gets its size.
SpaceMatch whiteSpaceAt(QByteArrayView bytes, qsizetype pos, qsizetype& length) {
    // Needs pos < bytes.size(); the byte is read without a check.
    const char c = bytes[pos];
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
        length = 1;
        return SpaceMatch::Space;
    }
    const QByteArrayView rest = bytes.sliced(pos);
    bool incomplete = false;
    auto test = [&](QByteArrayView form) {
        if (rest.startsWith(form)) {
            length = form.size();
            return true;
        }
        // A buffer that ends in E2 80 matches no form yet, but a following A8 would complete one.
        if (rest.size() < form.size() && form.startsWith(rest)) {
            incomplete = true;
        }
        return false;
    };
    for (QByteArrayView form : kWideWhiteSpace) {
        if (test(form)) {
            return SpaceMatch::Space;
        }
    }
    for (QByteArrayView form : kMoreWideWhiteSpace) {
        if (test(form)) {
            return SpaceMatch::Space;
        }
    }
    return incomplete ? SpaceMatch::Incomplete : SpaceMatch::NotSpace;
}

PlaylistContentCounts withKind(PlaylistContentCounts counts, IptvContentType type) {
    switch (type) {
    case IptvContentType::live:
        ++counts.live;
        break;
    case IptvContentType::movie:
        ++counts.movies;
        break;
    case IptvContentType::series:
        ++counts.series;
        break;
    }
    return counts;
}

int total(const PlaylistContentCounts& counts) {
    return counts.live + counts.movies + counts.series;
}

// Dart-sized range of a date: 100,000,000 days either side of 1970.
constexpr qint64 kLargestEpochSeconds = 8'640'000'000'000LL;

std::optional<DateTime> fromEpochSeconds(qint64 seconds) {
    if (seconds > kLargestEpochSeconds || seconds < -kLargestEpochSeconds) {
        return std::nullopt;
    }
    return DateTime::fromMicrosecondsSinceEpoch(seconds * 1'000'000LL);
}

// Accepts an optional sign and ASCII digits, at most 19 characters in all. A lone sign and an
// empty text are refused by the first check, and 19 digits beyond the qint64 range by
// toLongLong().
std::optional<qint64> parseWholeNumber(QStringView text) {
    qsizetype i = (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) ? 1 : 0;
    if (i >= text.size() || text.size() > 19) {
        return std::nullopt;
    }
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text[j] < u'0' || text[j] > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

bool HlsHeaderDetector::feed(const QByteArray& received) {
    const QByteArrayView bytes(received);
    // The leading white space is walked from the first byte until the start is decided; after that
    // the verdict stays and this block is skipped.
    if (m_start == Start::Unknown) {
        qsizetype pos = 0;
        bool waiting = false;
        while (pos < bytes.size()) {
            qsizetype length = 0;
            const SpaceMatch match = whiteSpaceAt(bytes, pos, length);
            if (match == SpaceMatch::Incomplete) {
                waiting = true;
                break;
            }
            if (match == SpaceMatch::NotSpace) {
                break;
            }
            pos += length;
        }
        // Too few bytes leave the start Unknown: "#EXTM" may still become the header, while
        // "#EXTX" already differs from it and settles on Other.
        if (!waiting && pos < bytes.size()) {
            const QByteArrayView rest = bytes.sliced(pos);
            if (rest.startsWith(kM3uHeader)) {
                m_start = Start::M3u;
            } else if (rest.size() >= kM3uHeader.size() || !kM3uHeader.startsWith(rest)) {
                m_start = Start::Other;
            }
        }
    }
    if (m_start == Start::Other) {
        return false;
    }
    if (!m_tagFound && bytes.size() > m_searched) {
        // Steps back 20 bytes, one less than the longest tag, to find a tag cut by the end of the
        // previous buffer. With 100 bytes searched, the next search begins at byte 80.
        const qsizetype from = std::max<qsizetype>(0, m_searched - (kLongestTag - 1));
        for (QByteArrayView tag : kHlsHeaderTags) {
            if (bytes.indexOf(tag, from) >= 0) {
                m_tagFound = true;
                break;
            }
        }
        m_searched = bytes.size();
    }
    return bytes.size() >= kShortestHeader && m_start == Start::M3u && m_tagFound;
}

bool hasCompleteHlsHeader(const QByteArray& bytes) {
    HlsHeaderDetector detector;
    return detector.feed(bytes);
}

// Pairs each "#EXTINF:" line with the next line that is neither empty nor begins with "#". If two
// "#EXTINF:" lines follow each other, the later one replaces the earlier, and an address without
// one before it is not counted.
PlaylistContentCounts countM3uContents(QStringView text) {
    PlaylistContentCounts counts;
    M3uEntryClassifier classifier;
    m3u::LineReader lines(text, /*keepWhiteSpace=*/true);
    QStringView line;
    QStringView pending;
    bool hasPending = false;
    while (lines.next(line)) {
        if (line.isEmpty()) {
            continue;
        }
        if (line[0] == u'#') {
            if (line.startsWith(kExtinf)) {
                pending = line;
                hasPending = true;
            }
            // Other "#" lines between "#EXTINF:" and its address leave the pending entry as it is.
            continue;
        }
        if (!hasPending) {
            continue;
        }
        const QStringView group = m3u::extinfAttribute(pending, u"group-title");
        counts = withKind(counts, classifier.classify(group, line));
        // The entry is used up, so a second address line below it adds nothing.
        hasPending = false;
    }
    return counts;
}

// Three live, two movies and one series give "6 Inhalte (3 Live, 2 Filme, 1 Serien)".
QString formatCounts(const PlaylistContentCounts& counts) {
    return QStringLiteral("%1 Inhalte (%2 Live, %3 Filme, %4 Serien)")
        .arg(total(counts))
        .arg(counts.live)
        .arg(counts.movies)
        .arg(counts.series);
}

PlaylistTestResult judgeM3uText(QStringView text) {
    if (text.startsWith(u'\xFEFF')) {
        text = text.sliced(1);
    }
    qsizetype start = 0;
    while (start < text.size() && m3u::isTrimSpace(text[start].unicode())) {
        ++start;
    }
    text = text.sliced(start);
    if (!text.startsWith(u"#EXTM3U")) {
        return PlaylistTestResult::failure(QStringLiteral("Keine gueltige M3U-Playlist: #EXTM3U fehlt."));
    }
    // This has to come before the counting: the segments of an HLS media playlist also carry
    // "#EXTINF:" lines and would be counted as entries. The search for the shared prefix spares an
    // ordinary playlist the three searches for whole tags.
    if (text.contains(u"#EXT-X-") &&
        (text.contains(u"#EXT-X-TARGETDURATION") || text.contains(u"#EXT-X-STREAM-INF") ||
         text.contains(u"#EXT-X-MEDIA-SEQUENCE"))) {
        return {true, QStringLiteral("HLS-Stream erkannt und erreichbar."), 1, {1, 0, 0}, std::nullopt};
    }
    const PlaylistContentCounts counts = countM3uContents(text);
    const int count = total(counts);
    if (count == 0) {
        return PlaylistTestResult::failure(
            QStringLiteral("M3U erkannt, aber keine Sender-Eintraege gefunden."));
    }
    return {true, QStringLiteral("Playlist gueltig: ") + formatCounts(counts) + u'.', count, counts,
            std::nullopt};
}

std::optional<DateTime> parseExpiry(const json::Value& value) {
    QString text;
    if (value.isString()) {
        text = value.toString().trimmed();
    } else if (value.isInt()) {
        // Zero stands for no expiry, not for the first second of 1970; the number and text
        // branches below treat it alike.
        return value.toInt() == 0 ? std::nullopt : fromEpochSeconds(value.toInt());
    } else if (value.isDouble()) {
        const double seconds = value.toDouble();
        // Fractions, infinities and NaN are refused. The range is checked before the cast, because
        // converting a double that does not fit a qint64 is undefined.
        if (!std::isfinite(seconds) || seconds != std::floor(seconds) || seconds == 0 ||
            std::fabs(seconds) > double(kLargestEpochSeconds)) {
            return std::nullopt;
        }
        return fromEpochSeconds(static_cast<qint64>(seconds));
    } else {
        return std::nullopt; // null, true/false, objects and arrays name no date
    }
    if (text.isEmpty() || text == u"0" || text.compare(u"null", Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    // Numbers are tried before dates, so "20250101" is read as seconds and gives a day in August
    // 1970.
    if (const auto seconds = parseWholeNumber(text)) {
        return fromEpochSeconds(*seconds);
    }
    if (const auto date = DateTime::parseIso8601(text)) {
        return date->toLocal();
    }
    return std::nullopt;
}

std::optional<DateTime> expiryFromUserInfo(const json::Value& userInfo) {
    if (!userInfo.isObject()) {
        return std::nullopt;
    }
    const json::Value* expiry = userInfo.find(u"exp_date");
    // Only a missing or null "exp_date" leads to the other key. An "exp_date" of "0" or "" is
    // taken as the answer and gives no expiry.
    if (expiry == nullptr || expiry->isNull()) {
        expiry = userInfo.find(u"expire_date");
    }
    return expiry == nullptr ? std::nullopt : parseExpiry(*expiry);
}

} // namespace solvanta::source_check
