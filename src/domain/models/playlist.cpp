#include "domain/models/playlist.h"

#include "core/app_error.h"

#include <limits>

namespace solvanta {

namespace {

// A public HLS media playlist (Big Buck Bunny), which the M3U import turns into one live entry.
const char* const demoSource = "https://test-streams.mux.dev/x36xhzz/url_0/193039199_mp4_h264_aac_hd_7.m3u8";

[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw AppError::format(QStringLiteral("Invalid playlist: \"%1\" must be %2")
                               .arg(QLatin1String(key), QLatin1String(expected)));
}

const json::Value* present(const json::Value& object, const char* key) {
    const json::Value* value = object.find(QString::fromLatin1(key));
    return value && !value->isNull() ? value : nullptr;
}

QString requiredText(const json::Value& object, const char* key) {
    const json::Value* value = object.find(QString::fromLatin1(key));
    if (!value || !value->isString()) {
        wrongType(key, "a string");
    }
    return value->toString();
}

QString optionalText(const json::Value& object, const char* key) {
    const json::Value* value = present(object, key);
    if (!value) {
        return QString(QLatin1String(""));
    }
    if (!value->isString()) {
        wrongType(key, "a string");
    }
    return value->toString();
}

int optionalInt(const json::Value& object, const char* key) {
    const json::Value* value = present(object, key);
    if (!value) {
        return 0;
    }
    if (!value->isInt()) {
        wrongType(key, "an integer");
    }
    const qint64 n = value->toInt();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
        wrongType(key, "an integer in range");
    }
    return static_cast<int>(n);
}

bool optionalBool(const json::Value& object, const char* key, bool fallback) {
    const json::Value* value = present(object, key);
    if (!value) {
        return fallback;
    }
    if (!value->isBool()) {
        wrongType(key, "a boolean");
    }
    return value->toBool();
}

// A text that does not parse gives nothing; a value that is no text is invalid.
std::optional<DateTime> optionalTime(const json::Value& object, const char* key) {
    const json::Value* value = present(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isString()) {
        wrongType(key, "a string");
    }
    return DateTime::parseIso8601(*value->stringPtr());
}

} // namespace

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

PlaylistType playlistTypeFromName(QStringView name) {
    if (name == QLatin1String("m3uFile")) {
        return PlaylistType::m3uFile;
    }
    if (name == QLatin1String("xtream")) {
        return PlaylistType::xtream;
    }
    return PlaylistType::m3uUrl;
}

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
    if (!value.isObject()) {
        wrongType("contentCounts", "an object");
    }
    return {optionalInt(value, "live"), optionalInt(value, "movies"), optionalInt(value, "series")};
}

const QString Playlist::demoId = QStringLiteral("demo-public-animation-tv");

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
    if (changes.clearExpiresAt) {
        f.expiresAt.reset();
    } else if (changes.expiresAt) {
        f.expiresAt = changes.expiresAt;
    }
    return Playlist(std::move(f));
}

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
    Fields f;
    f.id = requiredText(value, "id");
    f.name = requiredText(value, "name");
    f.source = requiredText(value, "source");
    if (const json::Value* type = present(value, "type")) {
        if (!type->isString()) {
            wrongType("type", "a string");
        }
        f.type = playlistTypeFromName(*type->stringPtr());
    }
    f.epgUrl = optionalText(value, "epgUrl");
    f.username = optionalText(value, "username");
    f.password = optionalText(value, "password");
    f.channelCount = optionalInt(value, "channelCount");
    f.lastUpdated = optionalTime(value, "lastUpdated").value_or(DateTime::now());
    f.enabled = optionalBool(value, "enabled", true);
    f.verified = optionalBool(value, "verified", false);
    f.statusMessage = optionalText(value, "statusMessage");
    if (const json::Value* counts = present(value, "contentCounts")) {
        f.contentCounts = PlaylistContentCounts::fromJson(*counts);
    }
    f.expiresAt = optionalTime(value, "expiresAt");
    return Playlist(std::move(f));
}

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
