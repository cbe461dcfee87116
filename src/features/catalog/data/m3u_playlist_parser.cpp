/*
 * Builds catalog entries from the two lines of an M3U item, the #EXTINF line and its address, and
 * recognises texts that are HLS media playlists. Both m3uEntryFrom overloads lead to entryFrom and
 * differ in who owns the classifier. For an HLS playlist, m3uHlsEntry makes one entry out of the
 * source address itself.
 */
#include "features/catalog/data/m3u_playlist_parser.h"

#include "features/sources/m3u_attribute_reader.h"
#include "features/sources/m3u_text_scan.h"

namespace solvanta {

namespace {

using m3u::ExtinfAttributes;

constexpr QStringView kHlsTag = u"#EXT-X-";

IptvEntry entryFrom(QStringView extinf, QStringView urlLine, const QString& playlistId, qint64 n,
                    M3uEntryClassifier& classifier) {
    const ExtinfAttributes attributes(extinf);
    IptvEntry::Fields f;
    f.id = m3u::numberedId(playlistId, u"-", n);

    // The last comma is used because quoted attributes may hold commas too: in group-title="News,
    // Sport",Channel 5 the title is "Channel 5".
    const qsizetype comma = extinf.lastIndexOf(u',');
    const QStringView title = comma >= 0 ? m3u::trimmed(extinf.sliced(comma + 1)) : QStringView();
    // With no comma, or only blanks after it, the entry is named by its number, such as "Eintrag
    // 7" for n = 7.
    f.name = title.isEmpty() ? m3u::numberedId(QStringLiteral("Eintrag"), u" ", n) : title.toString();

    const QStringView url = m3u::trimmed(urlLine);
    f.url = url.toString();
    const QStringView group = m3u::trimmed(attributes.value(ExtinfAttributes::GroupTitle));
    f.group = group.isEmpty() ? iptvNoGroupName() : group.toString();
    // The classifier gets the trimmed group as the line gave it, possibly empty, and not the
    // placeholder name stored in f.group.
    f.type = classifier.classify(group, url);
    f.logoUrl = attributes.value(ExtinfAttributes::TvgLogo).toString();
    f.tvgId = attributes.value(ExtinfAttributes::TvgId).toString();
    // Both spellings of the attribute are accepted; a blank value counts as absent.
    f.seriesId =
        attributes.firstNonBlank({ExtinfAttributes::SeriesIdDash, ExtinfAttributes::SeriesIdUnderscore})
            .toString();
    f.tmdbId = attributes.firstNonBlank({ExtinfAttributes::TmdbIdDash, ExtinfAttributes::TmdbIdUnderscore})
                   .toString();
    f.imdbId = attributes.firstNonBlank({ExtinfAttributes::ImdbIdDash, ExtinfAttributes::ImdbIdUnderscore})
                   .toString();
    f.year = attributes.integer({ExtinfAttributes::Year, ExtinfAttributes::ReleaseYear});
    f.seasonNumber = attributes.integer({ExtinfAttributes::SeasonNumberDash, ExtinfAttributes::Season,
                                         ExtinfAttributes::SeasonNumberUnderscore});
    f.episodeNumber = attributes.integer({ExtinfAttributes::EpisodeNumberDash, ExtinfAttributes::Episode,
                                          ExtinfAttributes::EpisodeNumberUnderscore});
    return IptvEntry(std::move(f));
}

} // namespace

// The fixed suffix gives "p1-hls" for playlist "p1", so the id stays the same from one import to
// the next.
IptvEntry m3uHlsEntry(const QString& playlistId, const QString& sourceUrl, const QString& fallbackName) {
    IptvEntry::Fields f;
    f.id = playlistId + QStringLiteral("-hls");
    f.name = fallbackName;
    f.url = sourceUrl;
    f.group = QStringLiteral("Demo");
    f.type = IptvContentType::live;
    return IptvEntry(std::move(f));
}

// Stops at the first line that starts with the tag, such as "#EXT-X-TARGETDURATION"; "#EXTINF"
// does not match. A text without one is read to its end.
bool isHlsMediaPlaylist(QStringView text) {
    m3u::LineReader lines(text);
    QStringView line;
    while (lines.next(line)) {
        if (line.startsWith(kHlsTag)) {
            return true;
        }
    }
    return false;
}

// Makes a new classifier for this one entry; to share one over many entries, use the overload
// below.
IptvEntry m3uEntryFrom(QStringView extinf, QStringView urlLine, const QString& playlistId, qint64 n) {
    M3uEntryClassifier classifier;
    return entryFrom(extinf, urlLine, playlistId, n, classifier);
}

IptvEntry m3uEntryFrom(QStringView extinf, QStringView urlLine, const QString& playlistId, qint64 n,
                       M3uEntryClassifier& classifier) {
    return entryFrom(extinf, urlLine, playlistId, n, classifier);
}

} // namespace solvanta
