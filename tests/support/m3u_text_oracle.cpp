/*
 * Pairs each address line with the last #EXTINF line before it and numbers the resulting entries
 * in order. A text with an #EXT-X- line and a known source address ends up as one HLS entry
 * instead.
 */
#include "support/m3u_text_oracle.h"

#include "features/sources/m3u_entry_classifier.h"
#include "features/sources/m3u_text_scan.h"

namespace solvanta::test {

CatalogImportResult parseM3uText(QStringView text, const QString& playlistId,
                                 const std::optional<QString>& sourceUrl, const QString& fallbackName) {
    CatalogImportResult result;
    M3uEntryClassifier classifier;
    m3u::LineReader lines(text);
    QStringView line;
    QStringView pending;
    bool hasPending = false;
    bool hls = false;
    qint64 n = 0;
    while (lines.next(line)) {
        if (line.isEmpty()) {
            continue;
        }
        if (line[0] == u'#') {
            if (line.startsWith(u"#EXTINF:")) {
                // A second #EXTINF before an address replaces the first; other # lines in between
                // leave it pending.
                pending = line;
                hasPending = true;
            } else if (line.startsWith(u"#EXT-X-")) {
                hls = true;
            }
            continue;
        }
        if (hasPending) {
            // Counts entries, not lines: an address without a pending #EXTINF is skipped and uses
            // no number.
            ++n;
            result.entries.append(m3uEntryFrom(pending, line, playlistId, n, classifier));
            hasPending = false;
        }
    }
    if (hls && sourceUrl) {
        // The whole text is one HLS media playlist.
        result.entries = {m3uHlsEntry(playlistId, *sourceUrl, fallbackName)};
    }
    result.count = result.entries.size();
    return result;
}

} // namespace solvanta::test
