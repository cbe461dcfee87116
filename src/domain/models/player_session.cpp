/*
 * Builds what the player is given for a catalog entry, and the route to leave it by.
 * PlayerSession::fromEntry() combines the entry's fields, the addresses from streamUrlsForEntry()
 * and the caller's origin. The origin factories start from PlaybackOrigin::of() and set just the
 * fields of their type, which fallbackLocation() reads to form the details routes.
 */
#include "domain/models/player_session.h"

#include "core/navigation/uri_component.h"
#include "core/text/lower_case.h"
#include "domain/models/iptv_entry.h"

#include <QUrl>

namespace solvanta {

namespace {

// Compares the exact text, and a repeat keeps its first place, so the order of calls decides the
// order of attempts.
void appendOnce(QStringList& list, const QString& url) {
    if (!url.isEmpty() && !list.contains(url)) {
        list.append(url);
    }
}

// The same address with ".m3u8" and ".ts" swapped at the end of its path (compared without regard
// to case); everything else, query and fragment included, kept. Empty when there is none.
QString alternateStreamExtensionUrl(const QString& url) {
    QUrl uri(url, QUrl::TolerantMode);
    if (!uri.isValid()) {
        return {};
    }
    const QString path = uri.path(QUrl::FullyEncoded);
    const QString lower = text::lowerCased(path);
    QString newPath;
    if (lower.endsWith(QLatin1StringView(".m3u8"))) {
        // Cuts the original path, not the lower-cased one, so the rest keeps its case:
        // "/Live/7.M3U8" becomes "/Live/7.ts".
        newPath = path.left(path.size() - 5) + QStringLiteral(".ts");
    } else if (lower.endsWith(QLatin1StringView(".ts"))) {
        newPath = path.left(path.size() - 3) + QStringLiteral(".m3u8");
    } else {
        return {};
    }
    // newPath is still percent-encoded. TolerantMode accepts it as such, while DecodedMode would
    // take each "%" literally and encode it again.
    uri.setPath(newPath, QUrl::TolerantMode);
    return uri.toString(QUrl::FullyEncoded);
}

} // namespace

PlaybackOrigin PlaybackOrigin::movieDetails(std::optional<QString> movieId) {
    PlaybackOrigin origin = of(PlaybackOriginType::MovieDetails);
    origin.movieId = std::move(movieId);
    return origin;
}

PlaybackOrigin PlaybackOrigin::seriesDetails(QString seriesId, std::optional<QString> season) {
    PlaybackOrigin origin = of(PlaybackOriginType::SeriesDetails);
    origin.seriesId = std::move(seriesId);
    origin.season = std::move(season);
    return origin;
}

PlaybackOrigin PlaybackOrigin::liveTv(QString channelId, std::optional<QString> groupId) {
    PlaybackOrigin origin = of(PlaybackOriginType::LiveTv);
    origin.channelId = std::move(channelId);
    origin.groupId = std::move(groupId);
    return origin;
}

PlaybackOrigin PlaybackOrigin::of(PlaybackOriginType type) {
    PlaybackOrigin origin;
    origin.type = type;
    return origin;
}

QString PlaybackOrigin::fallbackLocation() const {
    switch (type) {
    case PlaybackOriginType::MovieDetails:
        // The movie route takes the id as it is.
        return movieId ? QStringLiteral("/movies/") + *movieId : QStringLiteral("/movies");
    case PlaybackOriginType::SeriesDetails: {
        if (!seriesId) {
            return QStringLiteral("/series");
        }
        // The id is escaped because a "/" or "?" in it would otherwise change the route; the
        // season is a decimal number and needs none.
        QString location = QStringLiteral("/series/") + uriComponent(*seriesId);
        if (season) {
            location += QStringLiteral("?season=") + *season;
        }
        return location;
    }
    case PlaybackOriginType::LiveTv:
        return QStringLiteral("/live");
    case PlaybackOriginType::Favorites:
        return QStringLiteral("/favorites");
    case PlaybackOriginType::Home:
    case PlaybackOriginType::ContinueWatching:
        return QStringLiteral("/");
    }
    return QStringLiteral("/");
}

PlayerSession PlayerSession::fromEntry(const IptvEntry& entry, PlaybackOrigin origin,
                                       std::optional<int> seasonNumber, std::optional<int> episodeNumber,
                                       std::chrono::microseconds initialPosition,
                                       std::optional<PlaylistType> sourceType) {
    PlayerSession session;
    session.mediaId = entry.id();
    switch (entry.type()) {
    case IptvContentType::series:
        // A series entry is played as one of its episodes; PlaybackMediaType has no value for a
        // whole series.
        session.mediaType = PlaybackMediaType::Episode;
        break;
    case IptvContentType::movie:
        session.mediaType = PlaybackMediaType::Movie;
        break;
    case IptvContentType::live:
        session.mediaType = PlaybackMediaType::LiveChannel;
        break;
    }
    session.title = entry.name();
    session.url = entry.url();
    session.streamUrls = streamUrlsForEntry(entry);
    session.initialPosition = initialPosition;
    session.isLive = entry.type() == IptvContentType::live;
    // Must be read before origin is moved into the session below.
    session.seriesId = origin.seriesId;
    session.seasonNumber = seasonNumber;
    session.episodeNumber = episodeNumber;
    // For other types liveChannelId stays unset, and channelId() answers with mediaId.
    if (session.isLive) {
        session.liveChannelId = entry.id();
    }
    session.origin = std::move(origin);
    session.sourceType = sourceType;
    return session;
}

QStringList streamUrlsForEntry(const IptvEntry& entry) {
    QStringList urls;
    appendOnce(urls, entry.url());
    for (const QString& alternate : entry.alternateUrls()) {
        appendOnce(urls, alternate);
    }
    // Last, as this address is derived rather than given. With the address "a.m3u8" and the
    // alternates "b.ts" and "a.ts", the swap yields "a.ts" again and the list stays at three. An
    // empty address adds nothing here, leaving just the alternates.
    appendOnce(urls, alternateStreamExtensionUrl(entry.url()));
    return urls;
}

} // namespace solvanta
