#pragma once

#include "domain/models/playback_data.h"
#include "domain/models/playlist.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace solvanta {

class IptvEntry;

// Where playback was started; never stored.
enum class PlaybackOriginType { MovieDetails, SeriesDetails, LiveTv, Home, Favorites, ContinueWatching };

// Where playback was started, so that the player can be left towards it.
struct PlaybackOrigin {
    PlaybackOriginType type = PlaybackOriginType::Home;
    std::optional<QString> movieId;   // movie details: the movie entry
    std::optional<QString> seriesId;  // series details: the series
    std::optional<QString> season;    // series details: the selected season number, in decimal
    std::optional<QString> channelId; // live TV: the channel entry
    std::optional<QString> groupId;   // live TV: the category the channel was chosen from

    static PlaybackOrigin movieDetails(std::optional<QString> movieId = std::nullopt);
    static PlaybackOrigin seriesDetails(QString seriesId, std::optional<QString> season = std::nullopt);
    static PlaybackOrigin liveTv(QString channelId, std::optional<QString> groupId = std::nullopt);
    static PlaybackOrigin of(PlaybackOriginType type);

    // The route to go to when the player has no page below it to go back to.
    QString fallbackLocation() const;

    bool operator==(const PlaybackOrigin&) const = default;
};

// What the player is asked to play.
struct PlayerSession {
    QString mediaId;
    PlaybackMediaType mediaType = PlaybackMediaType::Movie;
    QString title;
    QString url;            // the primary stream address
    QStringList streamUrls; // every candidate address, in the order they are tried
    PlaybackOrigin origin;
    std::chrono::microseconds initialPosition{0};
    bool isLive = false;
    std::optional<QString> seriesId; // from the origin, not from the entry
    std::optional<int> seasonNumber;
    std::optional<int> episodeNumber;
    std::optional<QString> liveChannelId; // the entry's id when it is a live channel
    // The kind of playlist the entry comes from (the catalog's active playlist), when the caller
    // knows it. Only an entry of a local M3U file may name a local file; unknown counts as not.
    std::optional<PlaylistType> sourceType;

    // `sourceType` as above; a session that replaces another (next episode, next channel) passes
    // the one of the session it replaces.
    static PlayerSession
    fromEntry(const IptvEntry& entry, PlaybackOrigin origin, std::optional<int> seasonNumber = std::nullopt,
              std::optional<int> episodeNumber = std::nullopt,
              std::chrono::microseconds initialPosition = std::chrono::microseconds::zero(),
              std::optional<PlaylistType> sourceType = std::nullopt);

    // The channel id for usage records: liveChannelId, or mediaId when there is none.
    QString channelId() const { return liveChannelId.value_or(mediaId); }
    // Whether the player may open local files for this session.
    bool allowsLocalFiles() const { return sourceType == PlaylistType::m3uFile; }

    bool operator==(const PlayerSession&) const = default;
};

// The candidate stream addresses of an entry: its address, its alternates, then the address with
// the other of the ".m3u8" and ".ts" extensions; empty ones and repeats left out.
QStringList streamUrlsForEntry(const IptvEntry& entry);

} // namespace solvanta
