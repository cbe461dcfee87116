#include "features/catalog/data/m3u_playlist_parser.h"

#include "features/catalog/data/m3u_attribute_reader.h"
#include "features/catalog/data/m3u_text_scan.h"

#include <QHash>

namespace solvanta {

namespace {

using m3u::ExtinfAttributes;

constexpr QStringView kExtinf = u"#EXTINF:";
constexpr QStringView kHlsTag = u"#EXT-X-";


// Entries of one playlist share their group texts: the catalog then holds each group name once.
// Keys are views into the playlist text, which outlives the parse.
class GroupTexts {
public:
    QString get(QStringView group) {
        if (group.isEmpty()) {
            return iptvNoGroupName();
        }
        if (group == m_last) {
            return m_last;
        }
        auto it = m_texts.constFind(group);
        if (it == m_texts.constEnd()) {
            it = m_texts.insert(group, group.toString());
        }
        m_last = *it;
        return m_last;
    }

private:
    QHash<QStringView, QString> m_texts;
    QString m_last;
};

IptvEntry entryFrom(QStringView extinf, QStringView urlLine, const QString& playlistId, qint64 n,
                    M3uEntryClassifier& classifier, GroupTexts* groups) {
    const ExtinfAttributes attributes(extinf);
    IptvEntry::Fields f;
    f.id = m3u::numberedId(playlistId, u"-", n);

    const qsizetype comma = extinf.lastIndexOf(u',');
    const QStringView title = comma >= 0 ? m3u::trimmed(extinf.sliced(comma + 1)) : QStringView();
    f.name = title.isEmpty() ? m3u::numberedId(QStringLiteral("Eintrag"), u" ", n) : title.toString();

    const QStringView url = m3u::trimmed(urlLine);
    f.url = url.toString();
    const QStringView group = m3u::trimmed(attributes.value(ExtinfAttributes::GroupTitle));
    if (groups != nullptr) {
        f.group = groups->get(group);
    } else {
        f.group = group.isEmpty() ? iptvNoGroupName() : group.toString();
    }
    f.type = classifier.classify(group, url);
    f.logoUrl = attributes.value(ExtinfAttributes::TvgLogo).toString();
    f.tvgId = attributes.value(ExtinfAttributes::TvgId).toString();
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

IptvEntry m3uHlsEntry(const QString& playlistId, const QString& sourceUrl, const QString& fallbackName) {
    IptvEntry::Fields f;
    f.id = playlistId + QStringLiteral("-hls");
    f.name = fallbackName;
    f.url = sourceUrl;
    f.group = QStringLiteral("Demo");
    f.type = IptvContentType::live;
    return IptvEntry(std::move(f));
}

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

IptvEntry m3uEntryFrom(QStringView extinf, QStringView urlLine, const QString& playlistId, qint64 n) {
    M3uEntryClassifier classifier;
    return entryFrom(extinf, urlLine, playlistId, n, classifier, nullptr);
}

IptvEntry m3uEntryFrom(QStringView extinf, QStringView urlLine, const QString& playlistId, qint64 n,
                       M3uEntryClassifier& classifier) {
    return entryFrom(extinf, urlLine, playlistId, n, classifier, nullptr);
}

CatalogImportResult parseM3uText(QStringView text, const QString& playlistId,
                                 const std::optional<QString>& sourceUrl, const QString& fallbackName) {
    CatalogImportResult result;
    // Export lines run to 200 characters and more per entry; reserving for one entry per 150
    // characters avoids regrowing a list of 100,000 entries (capacity never touched costs no memory).
    result.entries.reserve(text.size() / 150 + 1);
    M3uEntryClassifier classifier;
    GroupTexts groups;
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
            if (line.startsWith(kExtinf)) {
                pending = line;
                hasPending = true;
            } else if (!hls && line.startsWith(kHlsTag)) {
                hls = true;
                if (sourceUrl) {
                    break; // the whole text is one HLS media playlist
                }
            }
            continue;
        }
        if (!hasPending) {
            continue;
        }
        ++n;
        result.entries.append(entryFrom(pending, line, playlistId, n, classifier, &groups));
        hasPending = false;
    }
    if (hls && sourceUrl) {
        result.entries = {m3uHlsEntry(playlistId, *sourceUrl, fallbackName)};
    }
    result.count = result.entries.size();
    return result;
}

} // namespace solvanta
