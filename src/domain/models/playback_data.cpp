/*
 * Turns the playback records into JSON and back, and derives the resume and progress answers from
 * them. Each toJson() writes its keys in a fixed order; each fromJson() first makes sure it has an
 * object, then demands the id as a string and reads the other members through shared helpers that
 * return none (false for booleans) when a member is absent or null and throw AppError on a wrong
 * type. Times go through formatPlaybackTimestamp() and parsePlaybackTimestamp(), which both
 * convert to local time. Spans are microseconds in memory but whole milliseconds or seconds in
 * JSON, so a round trip drops the remainder.
 */
#include "domain/models/playback_data.h"

#include "core/app_error.h"
#include "core/json/json_writer.h"

#include <algorithm>
#include <limits>

namespace solvanta {

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

// 30 s. canResume() compares with >, so a position of exactly 30 s is not enough.
constexpr microseconds resumeThreshold{30'000'000};

// Larger millisecond or second counts could not be held in microseconds.
constexpr qint64 maxMilliseconds = std::numeric_limits<qint64>::max() / 1000;
// 9,223,372,036,854 seconds: times 1,000,000 this still fits in a qint64, one second more would
// not.
constexpr qint64 maxSeconds = maxMilliseconds / 1000;

// Never returns, so the callers below use the value right after their check without another
// branch.
[[noreturn]] void rejectField(const char* key, const char* expected) {
    throw AppError::format(QStringLiteral("Playback record: \"%1\" must be %2")
                               .arg(QLatin1StringView(key), QLatin1StringView(expected)));
}

// The member's value when present and not null.
const json::Value* present(const json::Value& object, const char* key) {
    // A null member counts as absent because toJson() writes null for an unset optional; both must
    // read back as none.
    const json::Value* value = object.find(QString::fromLatin1(key));
    return value && !value->isNull() ? value : nullptr;
}

// Missing, null and non-string members are all refused alike, but an empty string passes.
QString requiredString(const json::Value& object, const char* key) {
    const json::Value* value = object.find(QString::fromLatin1(key));
    if (!value || !value->isString()) {
        rejectField(key, "a string");
    }
    return value->toString();
}

// An empty string is a set value and comes back as one, distinct from none.
std::optional<QString> optionalString(const json::Value& object, const char* key) {
    const json::Value* value = present(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isString()) {
        rejectField(key, "a string");
    }
    return value->toString();
}

// Integers only: a real such as 1500.0 is a wrong type, not a number to round.
std::optional<qint64> optionalInteger(const json::Value& object, const char* key, qint64 limit) {
    const json::Value* value = present(object, key);
    if (!value) {
        return std::nullopt;
    }
    // isInt() is tested first so that toInt() is asked only of an integer. The accepted range is
    // -limit to limit, so negative numbers pass, and a number outside it is refused with the same
    // message as a wrong type.
    if (!value->isInt() || value->toInt() > limit || value->toInt() < -limit) {
        rejectField(key, "an integer");
    }
    return value->toInt();
}

// The limit makes the cast lossless: 2147483647 passes and 2147483648 throws. Since the range is
// symmetric, -2147483648 throws too.
std::optional<int> optionalInt(const json::Value& object, const char* key) {
    const auto value = optionalInteger(object, key, std::numeric_limits<int>::max());
    return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

bool optionalBool(const json::Value& object, const char* key) {
    const json::Value* value = present(object, key);
    if (!value) {
        return false;
    }
    if (!value->isBool()) {
        rejectField(key, "a boolean");
    }
    return value->toBool();
}

// A member that is no string throws, while a string that cannot be read as a time gives none, so
// that the caller picks the fallback.
std::optional<DateTime> optionalTimestamp(const json::Value& object, const char* key) {
    const auto text = optionalString(object, key);
    return text ? parsePlaybackTimestamp(*text) : std::nullopt;
}

// Fallback for updatedAt and openedAt, so that a record whose time is missing or unreadable still
// loads.
DateTime epochLocal() {
    return DateTime::fromMicrosecondsSinceEpoch(0);
}

// Call it right after writer.key(): it supplies that key's value, and writing null keeps the
// member in the object.
void writeOptional(json::Writer& writer, const std::optional<QString>& value) {
    if (value) {
        writer.value(*value);
    } else {
        writer.null();
    }
}

void writeOptional(json::Writer& writer, const std::optional<int>& value) {
    if (value) {
        writer.value(*value);
    } else {
        writer.null();
    }
}

} // namespace

// These names are stored. If one changes, playbackMediaTypeFromName() no longer knows the old name
// and PlaybackProgress::fromJson() reads such records as movies. The return after the switch
// serves values outside the enumerators.
QString playbackMediaTypeName(PlaybackMediaType type) {
    switch (type) {
    case PlaybackMediaType::Movie:
        return QStringLiteral("movie");
    case PlaybackMediaType::Episode:
        return QStringLiteral("episode");
    case PlaybackMediaType::LiveChannel:
        return QStringLiteral("liveChannel");
    }
    return QStringLiteral("movie");
}

// Searches with playbackMediaTypeName() itself, so the two directions cannot disagree. The match
// is exact, case included, and a new enumerator must be added to this list to be readable.
std::optional<PlaybackMediaType> playbackMediaTypeFromName(const QString& name) {
    for (auto type : {PlaybackMediaType::Movie, PlaybackMediaType::Episode, PlaybackMediaType::LiveChannel}) {
        if (playbackMediaTypeName(type) == name) {
            return type;
        }
    }
    return std::nullopt;
}

bool PlaybackProgress::canResume() const {
    return position > resumeThreshold && duration > microseconds::zero() && !completed;
}

double PlaybackProgress::progress() const {
    // The zero test comes after the cut to milliseconds, so a duration of 999 microseconds counts
    // as unknown too and never becomes a divisor of 0.
    const qint64 total = duration_cast<milliseconds>(duration).count();
    if (total <= 0) {
        return 0.0;
    }
    const qint64 watched = duration_cast<milliseconds>(position).count();
    // 45 s of 60 s gives 45000 / 60000 = 0.75. The clamp turns a position past the end into 1.0
    // and a negative one into 0.0.
    return std::clamp(static_cast<double>(watched) / static_cast<double>(total), 0.0, 1.0);
}

QByteArray PlaybackProgress::toJson() const {
    json::Writer writer;
    writer.beginObject();
    writer.key("mediaId").value(mediaId);
    writer.key("mediaType").value(playbackMediaTypeName(mediaType));
    writer.key("title").value(title);
    // The cast truncates: 1,500,999 microseconds are written as 1500 and read back as 1,500,000,
    // so a reloaded record need not compare equal.
    writer.key("positionMs").value(static_cast<qint64>(duration_cast<milliseconds>(position).count()));
    writer.key("durationMs").value(static_cast<qint64>(duration_cast<milliseconds>(duration).count()));
    writer.key("updatedAt").value(formatPlaybackTimestamp(updatedAt));
    writer.key("completed").value(completed);
    writer.key("seriesId");
    writeOptional(writer, seriesId);
    writer.key("seasonNumber");
    writeOptional(writer, seasonNumber);
    writer.key("episodeNumber");
    writeOptional(writer, episodeNumber);
    writer.endObject();
    return writer.take();
}

PlaybackProgress PlaybackProgress::fromJson(const json::Value& object) {
    if (!object.isObject()) {
        throw AppError::format(QStringLiteral("Playback record: not a JSON object"));
    }
    PlaybackProgress record;
    record.mediaId = requiredString(object, "mediaId");
    // An unknown name falls back to Movie instead of failing the record, whereas a mediaType that
    // is no string throws.
    const auto typeName = optionalString(object, "mediaType");
    record.mediaType = typeName ? playbackMediaTypeFromName(*typeName).value_or(PlaybackMediaType::Movie)
                                : PlaybackMediaType::Movie;
    record.title = optionalString(object, "title").value_or(QString());
    // The assignment multiplies by 1000 to get microseconds; maxMilliseconds refuses counts for
    // which that would overflow.
    record.position = milliseconds(optionalInteger(object, "positionMs", maxMilliseconds).value_or(0));
    record.duration = milliseconds(optionalInteger(object, "durationMs", maxMilliseconds).value_or(0));
    record.updatedAt = optionalTimestamp(object, "updatedAt").value_or(epochLocal());
    record.completed = optionalBool(object, "completed");
    record.seriesId = optionalString(object, "seriesId");
    record.seasonNumber = optionalInt(object, "seasonNumber");
    record.episodeNumber = optionalInt(object, "episodeNumber");
    return record;
}

ChannelUsage ChannelUsage::withTotalWatchTime(microseconds total) const {
    ChannelUsage copy = *this;
    copy.totalWatchTime = total;
    return copy;
}

QByteArray ChannelUsage::toJson() const {
    json::Writer writer;
    writer.beginObject();
    writer.key("channelId").value(channelId);
    writer.key("playCount").value(playCount);
    writer.key("lastPlayedAt");
    writeOptional(writer, lastPlayedAt ? std::optional<QString>(formatPlaybackTimestamp(*lastPlayedAt))
                                       : std::nullopt);
    // Whole seconds only: 59.9 s are written as 59.
    writer.key("totalWatchSeconds")
        .value(static_cast<qint64>(duration_cast<seconds>(totalWatchTime).count()));
    writer.endObject();
    return writer.take();
}

ChannelUsage ChannelUsage::fromJson(const json::Value& object) {
    if (!object.isObject()) {
        throw AppError::format(QStringLiteral("Channel usage: not a JSON object"));
    }
    ChannelUsage usage;
    usage.channelId = requiredString(object, "channelId");
    usage.playCount = optionalInt(object, "playCount").value_or(0);
    // No epoch fallback here, unlike updatedAt: none is a valid state of this field and is written
    // as null.
    usage.lastPlayedAt = optionalTimestamp(object, "lastPlayedAt");
    usage.totalWatchTime = seconds(optionalInteger(object, "totalWatchSeconds", maxSeconds).value_or(0));
    return usage;
}

QByteArray LastLiveSelection::toJson() const {
    json::Writer writer;
    writer.beginObject();
    writer.key("channelId").value(channelId);
    writer.key("groupId");
    writeOptional(writer, groupId);
    writer.key("openedAt").value(formatPlaybackTimestamp(openedAt));
    writer.endObject();
    return writer.take();
}

LastLiveSelection LastLiveSelection::fromJson(const json::Value& object) {
    if (!object.isObject()) {
        throw AppError::format(QStringLiteral("Last live selection: not a JSON object"));
    }
    LastLiveSelection selection;
    selection.channelId = requiredString(object, "channelId");
    selection.groupId = optionalString(object, "groupId");
    selection.openedAt = optionalTimestamp(object, "openedAt").value_or(epochLocal());
    return selection;
}

PlaybackDataState PlaybackDataState::copyWith(std::optional<QHash<QString, PlaybackProgress>> newProgress,
                                              std::optional<QHash<QString, ChannelUsage>> newChannelUsage,
                                              std::optional<LastLiveSelection> newLastLive,
                                              std::optional<bool> newLoaded) const {
    // QHash shares its data until one copy is written to, so starting from a full copy stays cheap
    // even when both maps are replaced below.
    PlaybackDataState next = *this;
    if (newProgress) {
        next.progress = std::move(*newProgress);
    }
    if (newChannelUsage) {
        next.channelUsage = std::move(*newChannelUsage);
    }
    if (newLastLive) {
        // Moves the optional itself, as lastLive is one too; the maps above are plain members and
        // need the contained value.
        next.lastLive = std::move(newLastLive);
    }
    if (newLoaded) {
        next.loaded = *newLoaded;
    }
    return next;
}

QString formatPlaybackTimestamp(const DateTime& time) {
    return time.toLocal().toIso8601();
}

std::optional<DateTime> parsePlaybackTimestamp(const QString& text) {
    const auto parsed = DateTime::parseIso8601(text);
    if (!parsed) {
        return std::nullopt;
    }
    // Brings a time given with another zone into the local form that the records hold.
    return parsed->toLocal();
}

} // namespace solvanta
