#pragma once

#include "core/date_time.h"
#include "core/json/json_value.h"
#include "features/playlists/data/playlist_test_result.h"

#include <QByteArray>
#include <QStringView>

#include <optional>

// The pure side of a source test: judging a playlist text, counting its entries, spotting a
// complete HLS header while a body arrives, and reading an Xtream account's expiry. Plain values
// only, so the service runs these on background workers.
namespace solvanta::source_check {

// Watches a growing body for a complete HLS media playlist header: after leading white space (the
// byte-order mark included) it begins with "#EXTM3U" and it holds "#EXT-X-TARGETDURATION",
// "#EXT-X-STREAM-INF" or "#EXT-X-MEDIA-SEQUENCE"; bodies of 31 bytes or fewer never are one.
// Each call looks only at what is new since the last one, so feeding a 2 MiB body piece by piece
// costs one pass over it. Feed it the same, only ever growing buffer.
class HlsHeaderDetector {
public:
    bool feed(const QByteArray& received);

private:
    enum class Start { Unknown, M3u, Other };
    Start m_start = Start::Unknown;
    bool m_tagFound = false;
    qsizetype m_searched = 0; // bytes already searched for the tags
};

// The same judgement on a whole buffer at once.
bool hasCompleteHlsHeader(const QByteArray& bytes);

// Entries per kind, counted the way the import classifies them, on the lines as they are: a line is
// empty only without any character, and "#EXTINF:" and "#" count only at the very start of a line.
PlaylistContentCounts countM3uContents(QStringView text);

// total + " Inhalte (" + live + " Live, " + movies + " Filme, " + series + " Serien)".
QString formatCounts(const PlaylistContentCounts& counts);

// Judges a downloaded or read playlist text (an HLS media playlist counts as one live channel).
PlaylistTestResult judgeM3uText(QStringView text);

// An expiry as Xtream servers write it: whole seconds since 1970 (a number or a text), or an
// ISO-8601 date or date-time (a space may stand between date and time); "", "0", "null" (any
// case), null and anything unreadable give none. The result is a local time.
std::optional<DateTime> parseExpiry(const json::Value& value);

// "exp_date" of a "user_info" object, or "expire_date" when "exp_date" is missing or null.
std::optional<DateTime> expiryFromUserInfo(const json::Value& userInfo);

} // namespace solvanta::source_check
