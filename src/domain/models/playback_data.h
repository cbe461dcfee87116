#pragma once

#include "core/date_time.h"
#include "core/json/json_value.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

namespace solvanta {

// The kind of a remembered title; stored by its value name.
enum class PlaybackMediaType { Movie, Episode, LiveChannel };

QString playbackMediaTypeName(PlaybackMediaType type);
// The value of that name; unknown names give none.
std::optional<PlaybackMediaType> playbackMediaTypeFromName(const QString& name);

// How far one movie or episode was watched. Stored as one compact JSON file per title.
struct PlaybackProgress {
    QString mediaId;
    PlaybackMediaType mediaType = PlaybackMediaType::Movie;
    QString title;
    std::chrono::microseconds position{0};
    std::chrono::microseconds duration{0};
    DateTime updatedAt; // local time
    bool completed = false;
    std::optional<QString> seriesId;
    std::optional<int> seasonNumber;
    std::optional<int> episodeNumber;

    // More than 30 s watched, a known length, and not watched to the end.
    bool canResume() const;
    // The watched fraction from 0.0 to 1.0, over whole milliseconds; 0.0 for an unknown length.
    double progress() const;

    QByteArray toJson() const;
    // Throws AppError (format) when "mediaId" is no string or a value has the wrong JSON type.
    static PlaybackProgress fromJson(const json::Value& object);

    bool operator==(const PlaybackProgress&) const = default;
};

// How often and how long one live channel was watched.
struct ChannelUsage {
    QString channelId;
    int playCount = 0;
    std::optional<DateTime> lastPlayedAt; // local time
    std::chrono::microseconds totalWatchTime{0};

    ChannelUsage withTotalWatchTime(std::chrono::microseconds total) const;

    QByteArray toJson() const;
    static ChannelUsage fromJson(const json::Value& object);

    bool operator==(const ChannelUsage&) const = default;
};

// The live channel that was opened last.
struct LastLiveSelection {
    QString channelId;
    std::optional<QString> groupId;
    DateTime openedAt; // local time

    QByteArray toJson() const;
    static LastLiveSelection fromJson(const json::Value& object);

    bool operator==(const LastLiveSelection&) const = default;
};

// Every playback fact of the run, replaced whole on each change.
struct PlaybackDataState {
    QHash<QString, PlaybackProgress> progress; // by mediaId
    QHash<QString, ChannelUsage> channelUsage; // by channelId
    std::optional<LastLiveSelection> lastLive;
    bool loaded = false;

    // Fields not given keep their value (so lastLive cannot be cleared this way).
    PlaybackDataState copyWith(std::optional<QHash<QString, PlaybackProgress>> newProgress = std::nullopt,
                               std::optional<QHash<QString, ChannelUsage>> newChannelUsage = std::nullopt,
                               std::optional<LastLiveSelection> newLastLive = std::nullopt,
                               std::optional<bool> newLoaded = std::nullopt) const;
};

// Local date and time as "2025-03-07T18:30:05.123" (microsecond digits only when not zero), so
// that a stored time reads back equal to the microsecond.
QString formatPlaybackTimestamp(const DateTime& time);
// Reads an ISO 8601 date and time as local time (a time with a zone is converted to local time);
// none when unparsable.
std::optional<DateTime> parsePlaybackTimestamp(const QString& text);

} // namespace solvanta
