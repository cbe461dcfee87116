/*
 * Converts playlist records and their type to and from stored JSON, makes changed copies and
 * builds the demo record. Playlist::toJson and Playlist::fromJson mirror each other key by key,
 * with the type stored as a name and the dates as ISO 8601 text. Reading collects values in a
 * mutable Fields struct, which is then moved into an immutable Playlist; copyWith takes the same
 * route from a copy of the current fields. A new field therefore has to be added to toJson,
 * fromJson and operator== together, or it is lost on saving or ignored in comparisons.
 */
#include "domain/models/playlist.h"

#include "core/app_error.h"
#include "core/json/json_fields.h"

namespace solvanta {

namespace {

// A public HLS media playlist (Big Buck Bunny), which the M3U import turns into one live entry.
const char* const demoSource = "https://test-streams.mux.dev/x36xhzz/url_0/193039199_mp4_h264_aac_hd_7.m3u8";

// Absent text fields read as empty text, never as null text.
QString optionalText(const json::FieldReader& fields, const char* key) {
    return fields.text(key, QString(QLatin1String("")));
}

// An absent number becomes 0, so after reading it can't be told apart from a stored 0.
int optionalInt(const json::FieldReader& fields, const char* key) {
    return fields.integer(key, "must be an integer in range").value_or(0);
}

// A text that does not parse gives nothing; a value that is no text is invalid.
std::optional<DateTime> optionalTime(const json::FieldReader& fields, const char* key) {
    const json::Value* value = fields.presentAs(key, &json::Value::isString, "a string");
    if (!value) {
        return std::nullopt;
    }
    return DateTime::parseIso8601(*value->stringPtr());
}

} // namespace

// The last return covers a value outside the enumerators, for example one made by a cast. These
// names are stored data: renaming one here without playlistTypeFromName turns saved playlists of
// that type into m3uUrl.
QString playlistTypeName(PlaylistType type) {
    switch (type) {
    case PlaylistType::m3uUrl:
        return QStringLiteral("m3uUrl");
    case PlaylistType::m3uFile:
        return QStringLiteral("m3uFile");
    case PlaylistType::xtream:
        return QStringLiteral("xtream");
    }
    return QStringLiteral("m3uUrl");
}

// The comparison is exact and case-sensitive, so "M3uFile" does not match and ends as m3uUrl, like
// an unknown or empty name.
PlaylistType playlistTypeFromName(QStringView name) {
    if (name == QLatin1String("m3uFile")) {
        return PlaylistType::m3uFile;
    }
    if (name == QLatin1String("xtream")) {
        return PlaylistType::xtream;
    }
    return PlaylistType::m3uUrl;
}

// Playlist::toJson stores playlistTypeName and not this text, so a label can change without
// touching saved playlists.
QString playlistTypeLabel(PlaylistType type) {
    switch (type) {
    case PlaylistType::m3uUrl:
        return QStringLiteral("M3U-URL");
    case PlaylistType::m3uFile:
        return QStringLiteral("M3U-Datei");
    case PlaylistType::xtream:
        return QStringLiteral("Xtream API");
    }
    return QStringLiteral("M3U-URL");
}

const PlaylistContentCounts PlaylistContentCounts::none{};

json::Value PlaylistContentCounts::toJson() const {
    return json::Value::Object{{QStringLiteral("live"), live},
                               {QStringLiteral("movies"), movies},
                               {QStringLiteral("series"), series}};
}

PlaylistContentCounts PlaylistContentCounts::fromJson(const json::Value& value) {
    const json::FieldReader fields(value, "playlist");
    // The reader is created before the type check because it also reports the failure, under
    // "contentCounts", the key this object has inside a playlist.
    if (!value.isObject()) {
        fields.wrongType("contentCounts", "an object");
    }
    // The values fill the struct by position, so their order has to stay that of its members:
    // live, movies, series.
    return {optionalInt(fields, "live"), optionalInt(fields, "movies"), optionalInt(fields, "series")};
}

// Statics of different source files have no fixed initialisation order, so another file's static
// initialiser can't count on this text being there yet.
const QString Playlist::demoId = QStringLiteral("demo-public-animation-tv");

// A set optional replaces the value even when it holds 0, false or empty text: channelCount = 0
// stores 0, while an unset channelCount keeps the old number. The id, name, type, source, guide
// address and login are not part of Changes; altering those takes a new record built from
// fields().
Playlist Playlist::copyWith(const Changes& changes) const {
    Fields f = m;
    if (changes.channelCount) {
        f.channelCount = *changes.channelCount;
    }
    if (changes.lastUpdated) {
        f.lastUpdated = *changes.lastUpdated;
    }
    if (changes.enabled) {
        f.enabled = *changes.enabled;
    }
    if (changes.verified) {
        f.verified = *changes.verified;
    }
    if (changes.statusMessage) {
        f.statusMessage = *changes.statusMessage;
    }
    if (changes.contentCounts) {
        f.contentCounts = *changes.contentCounts;
    }
    // An unset expiresAt already means "keep", so removing the date needs its own flag. It is
    // tested first, which lets it win when both are given.
    if (changes.clearExpiresAt) {
        f.expiresAt.reset();
    } else if (changes.expiresAt) {
        f.expiresAt = changes.expiresAt;
    }
    return Playlist(std::move(f));
}

// An expiry that is not set is still written, as a default json::Value, so the set of keys is the
// same for each playlist.
json::Value Playlist::toJson() const {
    return json::Value::Object{
        {QStringLiteral("id"), m.id},
        {QStringLiteral("name"), m.name},
        {QStringLiteral("type"), playlistTypeName(m.type)},
        {QStringLiteral("source"), m.source},
        {QStringLiteral("epgUrl"), m.epgUrl},
        {QStringLiteral("username"), m.username},
        {QStringLiteral("password"), m.password},
        {QStringLiteral("channelCount"), m.channelCount},
        {QStringLiteral("lastUpdated"), m.lastUpdated.toIso8601()},
        {QStringLiteral("enabled"), m.enabled},
        {QStringLiteral("verified"), m.verified},
        {QStringLiteral("statusMessage"), m.statusMessage},
        {QStringLiteral("contentCounts"), m.contentCounts.toJson()},
        {QStringLiteral("expiresAt"), m.expiresAt ? json::Value(m.expiresAt->toIso8601()) : json::Value()},
    };
}

Playlist Playlist::fromJson(const json::Value& value) {
    if (!value.isObject()) {
        throw AppError::format(QStringLiteral("Invalid playlist: not an object"));
    }
    const json::FieldReader fields(value, "playlist");
    Fields f;
    f.id = fields.requiredText("id");
    f.name = fields.requiredText("name");
    f.source = fields.requiredText("source");
    // Without a type the field keeps its default, m3uUrl, which is also what an unknown name
    // gives.
    if (const json::Value* type = fields.presentAs("type", &json::Value::isString, "a string")) {
        f.type = playlistTypeFromName(*type->stringPtr());
    }
    f.epgUrl = optionalText(fields, "epgUrl");
    f.username = optionalText(fields, "username");
    f.password = optionalText(fields, "password");
    f.channelCount = optionalInt(fields, "channelCount");
    // A missing or unparsable date becomes the moment of reading, so reading one such object twice
    // can give two records that compare unequal.
    f.lastUpdated = optionalTime(fields, "lastUpdated").value_or(DateTime::now());
    // The two defaults differ on purpose of meaning: a record that says nothing is in use, but
    // does not count as verified.
    f.enabled = fields.boolean("enabled", true);
    f.verified = fields.boolean("verified", false);
    f.statusMessage = optionalText(fields, "statusMessage");
    if (const json::Value* counts = fields.present("contentCounts")) {
        f.contentCounts = PlaylistContentCounts::fromJson(*counts);
    }
    // Unlike lastUpdated, a missing or unparsable date stays unset here, so bad text reads as "no
    // known expiry" and not as one that is just ending.
    f.expiresAt = optionalTime(fields, "expiresAt");
    return Playlist(std::move(f));
}

// The designated initialisers have to follow the declaration order of Fields. As lastUpdated is
// the current time, two results can differ; recognise the demo by demoId, not by comparing
// records.
Playlist Playlist::demo() {
    return Playlist(Fields{
        .id = demoId,
        .name = QStringLiteral("Solvanta Demo TV"),
        .type = PlaylistType::m3uUrl,
        .source = QString::fromLatin1(demoSource),
        .epgUrl = QString(QLatin1String("")),
        .username = QString(QLatin1String("")),
        .password = QString(QLatin1String("")),
        .channelCount = 0,
        .lastUpdated = DateTime::now(),
        .enabled = true,
        .verified = true,
        .statusMessage = QStringLiteral("Public demo playlist."),
        .contentCounts = {1, 0, 0},
        .expiresAt = std::nullopt,
    });
}

// Compares the full content, time stamps and status text included. Two states of one source are
// unequal as soon as one field differs, so compare id() to ask whether they are the same source.
bool Playlist::operator==(const Playlist& other) const {
    const Fields& a = m;
    const Fields& b = other.m;
    return a.id == b.id && a.name == b.name && a.type == b.type && a.source == b.source &&
           a.epgUrl == b.epgUrl && a.username == b.username && a.password == b.password &&
           a.channelCount == b.channelCount && a.lastUpdated == b.lastUpdated && a.enabled == b.enabled &&
           a.verified == b.verified && a.statusMessage == b.statusMessage &&
           a.contentCounts == b.contentCounts && a.expiresAt == b.expiresAt;
}

} // namespace solvanta
