#pragma once

#include "domain/models/iptv_entry.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace solvanta {

// Tells live channels, movies and series of an M3U playlist apart by their group and address.
// Used by the M3U import and by the source test, which must count the same way.
//
// Order of the rules: path markers of the address ("/series/", "/movie/", "/vod/", "/live/"), then
// series keywords, then movie keywords in the group and the percent-decoded address, then a ".mp4"
// or ".mkv" ending, else live.
//
// An address that cannot be percent-decoded (a "%" without two hexadecimal digits, characters
// outside ASCII, escapes that do not form UTF-8) is decoded as far as it can be: every escape that
// forms UTF-8 is decoded and everything else is searched as written, so the keywords of the group
// and of the readable parts of the address still count.
IptvContentType classifyM3uEntry(QStringView group, QStringView url);

// The same with the group already in lower case (text::lowerCased), for callers that keep the
// lower-case form of each group of a playlist.
IptvContentType classifyM3uEntryWithLowerGroup(QStringView groupLower, QStringView url);

// The same rules, for classifying many entries in a row: remembers the lower-case form of the last
// group, since consecutive entries of a playlist usually share one. Not thread-safe; use one per
// worker.
class M3uEntryClassifier {
public:
    IptvContentType classify(QStringView group, QStringView url);

private:
    QString m_lastGroup;
    QString m_lastGroupLower;
    bool m_hasLastGroup = false;
};

namespace m3u {

// The path of `url` as a leniently parsed URI would give it (still percent-encoded); none when the
// address does not parse as one. Exposed for the differential test against QUrl.
std::optional<QStringView> uriPathLenient(QStringView url);

// `path` with every escape of an unreserved character ("%41" for "A", "%2d" for "-") decoded, as
// the URI parser gives a path; other escapes stay as written. A path with a "%" that starts no
// escape stays as it is: the parser then reads every "%" of it as a plain character.
QString withUnreservedDecoded(QStringView path);

// The text the keywords are searched in: `groupLower`, one space, and `url` in lower case,
// percent-decoded as described above ("+" stays "+").
QString classificationHaystack(QStringView groupLower, QStringView url);

} // namespace m3u

} // namespace solvanta
