#pragma once

#include "core/date_time.h"
#include "core/json/json_value.h"

#include <QString>

#include <optional>

namespace solvanta {

// The kind of a playlist source, in stored order.
enum class PlaylistType { m3uUrl, m3uFile, xtream };

// The name written in JSON: "m3uUrl", "m3uFile", "xtream".
QString playlistTypeName(PlaylistType type);
// The value of that name; any other text gives m3uUrl.
PlaylistType playlistTypeFromName(QStringView name);
// The display label, a key of the text table: "M3U-URL", "M3U-Datei", "Xtream API".
QString playlistTypeLabel(PlaylistType type);

// How many entries of each kind the last successful test found.
struct PlaylistContentCounts {
    int live = 0;
    int movies = 0;
    int series = 0;

    // All zero: counts that were never determined.
    static const PlaylistContentCounts none;

    bool operator==(const PlaylistContentCounts&) const = default;

    json::Value toJson() const;
    // Missing or null counts are 0; a count of another type throws AppError (format).
    static PlaylistContentCounts fromJson(const json::Value& value);
};

// One playlist source the user has added. Immutable: changes go through copyWith or a new record.
class Playlist {
public:
    // Every field, for building a record with designated initializers.
    struct Fields {
        QString id;
        QString name;
        PlaylistType type = PlaylistType::m3uUrl;
        QString source;
        QString epgUrl;
        QString username;
        QString password;
        int channelCount = 0;
        DateTime lastUpdated = DateTime::now();
        bool enabled = true;
        bool verified = false;
        QString statusMessage;
        PlaylistContentCounts contentCounts;
        std::optional<DateTime> expiresAt;
    };

    // The fields copyWith may replace; unset ones keep their value. clearExpiresAt wins over expiresAt.
    struct Changes {
        std::optional<int> channelCount;
        std::optional<DateTime> lastUpdated;
        std::optional<bool> enabled;
        std::optional<bool> verified;
        std::optional<QString> statusMessage;
        std::optional<PlaylistContentCounts> contentCounts;
        std::optional<DateTime> expiresAt;
        bool clearExpiresAt = false;
    };

    Playlist() = default;
    explicit Playlist(Fields fields)
        : m(std::move(fields)) {}

    const QString& id() const { return m.id; }
    const QString& name() const { return m.name; }
    PlaylistType type() const { return m.type; }
    const QString& source() const { return m.source; }
    const QString& epgUrl() const { return m.epgUrl; }
    const QString& username() const { return m.username; }
    const QString& password() const { return m.password; }
    int channelCount() const { return m.channelCount; }
    const DateTime& lastUpdated() const { return m.lastUpdated; }
    bool enabled() const { return m.enabled; }
    bool verified() const { return m.verified; }
    const QString& statusMessage() const { return m.statusMessage; }
    const PlaylistContentCounts& contentCounts() const { return m.contentCounts; }
    const std::optional<DateTime>& expiresAt() const { return m.expiresAt; }
    const Fields& fields() const { return m; }

    Playlist copyWith(const Changes& changes) const;

    // The stored object, keys in their fixed order.
    json::Value toJson() const;
    // Reads a stored object. Missing "id", "name" or "source", or any present value of the wrong
    // JSON type, throws AppError (format); other missing keys take their defaults.
    static Playlist fromJson(const json::Value& value);

    // The built-in public demo source, built fresh (lastUpdated = now) on each call.
    static Playlist demo();
    static const QString demoId;

    bool operator==(const Playlist& other) const;

private:
    Fields m;
};

} // namespace solvanta
