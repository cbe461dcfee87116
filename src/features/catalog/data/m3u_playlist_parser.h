#pragma once

#include "features/catalog/data/catalog_import_result.h"
#include "features/sources/m3u_entry_classifier.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

// The pure text side of the M3U import: pairing "#EXTINF:" lines with stream addresses, reading
// their attributes and classifying them. Everything here works on plain values and keeps no shared
// state, so the catalog service calls it on a background worker with a copy of the text. (These are
// the parser's steps the service needs, made public as one small component.)
namespace solvanta {

// The name an entry gets when its playlist gives none.
inline constexpr QStringView kM3uDefaultFallbackName = u"Live Stream";

// Whether the text is an HLS media playlist rather than a channel list: some line, trimmed, begins
// with "#EXT-X-".
bool isHlsMediaPlaylist(QStringView text);

// Turns a playlist's UTF-8 bytes into catalog entries, reading them as the text decoded with every
// malformed sequence replaced by U+FFFD:
// - Lines end at "\n", "\r\n" or "\r" and are trimmed (a byte-order mark counts as white space).
// - An "#EXTINF:" line is held until the next line that is neither empty nor begins with "#" (player
//   option lines such as "#EXTVLCOPT:" are skipped); that line is its stream address. A later
//   "#EXTINF:" line replaces a held one; addresses without one are ignored.
// - An HLS media playlist read from `sourceUrl` is one live entry: id playlistId + "-hls", the
//   `fallbackName`, group "Demo", url `sourceUrl`. Without a `sourceUrl` such a text gives entries
//   only for its "#EXTINF:" pairs (usually none).
// Well-formed bytes are parsed where they are, decoding only the texts the entries keep.
CatalogImportResult parseM3uUtf8(const QByteArray& bytes, const QString& playlistId,
                                 const std::optional<QString>& sourceUrl = std::nullopt,
                                 const QString& fallbackName = kM3uDefaultFallbackName.toString());

// The same, fed piece by piece as the bytes arrive (a file read in blocks), so the whole text need
// never be held at once: the pieces may be cut anywhere, and finish() gives what parseM3uUtf8 gives
// for all pieces joined. `expectedBytes` (the file size, say) sizes the entry list up front.
class M3uUtf8Parser {
public:
    M3uUtf8Parser(const QString& playlistId, const std::optional<QString>& sourceUrl = std::nullopt,
                  const QString& fallbackName = kM3uDefaultFallbackName.toString(),
                  qsizetype expectedBytes = 0);
    ~M3uUtf8Parser();
    M3uUtf8Parser(const M3uUtf8Parser&) = delete;
    M3uUtf8Parser& operator=(const M3uUtf8Parser&) = delete;

    void feed(QByteArrayView bytes);
    CatalogImportResult finish();

private:
    class State;
    std::unique_ptr<State> m_state;
    QByteArray m_carry; // the unfinished last line of the pieces so far
};

// The programme guide addresses of an "#EXTM3U" header line: the values of "url-tvg" and then
// "x-tvg-url", each a list separated by commas, trimmed, without empty or repeated ones.
QStringList m3uGuideAddresses(QStringView headerLine);

// The single entry of an HLS media playlist read from `sourceUrl`.
IptvEntry m3uHlsEntry(const QString& playlistId, const QString& sourceUrl, const QString& fallbackName);

// One entry from its "#EXTINF:" line and address line (both trimmed), numbered `n` from 1.
IptvEntry m3uEntryFrom(QStringView extinf, QStringView urlLine, const QString& playlistId, qint64 n);

// The same with a caller-held classifier (and its remembered group), for parsing many entries.
IptvEntry m3uEntryFrom(QStringView extinf, QStringView urlLine, const QString& playlistId, qint64 n,
                       M3uEntryClassifier& classifier);

} // namespace solvanta
