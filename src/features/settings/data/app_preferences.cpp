#include "features/settings/data/app_preferences.h"

#include "core/app_error.h"

#include <QSet>

#include <array>

namespace solvanta {

namespace {

constexpr std::array<const char*, 3> resumeNames{"ask", "automatic", "fromStart"};
constexpr std::array<const char*, 7> aspectNames{"automatic", "original", "wide", "classic",
                                                 "fill",      "fit",      "crop"};

[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw AppError::format(QStringLiteral("Invalid preferences: \"%1\" must be %2")
                               .arg(QLatin1String(key), QLatin1String(expected)));
}

const json::Value* present(const json::Value& object, const char* key) {
    const json::Value* value = object.find(QString::fromLatin1(key));
    return value && !value->isNull() ? value : nullptr;
}

QStringList textElements(const json::Value& object, const char* key) {
    const json::Value* value = present(object, key);
    if (!value) {
        return {};
    }
    if (!value->isArray()) {
        wrongType(key, "an array");
    }
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(value->array().size()));
    for (const json::Value& element : value->array()) {
        if (const QString* text = element.stringPtr()) {
            texts.append(*text);
        }
    }
    return texts;
}

QString text(const json::Value& object, const char* key, const QString& fallback) {
    const json::Value* value = present(object, key);
    if (!value) {
        return fallback;
    }
    if (!value->isString()) {
        wrongType(key, "a string");
    }
    return value->toString();
}

bool boolean(const json::Value& object, const char* key, bool fallback) {
    const json::Value* value = present(object, key);
    if (!value) {
        return fallback;
    }
    if (!value->isBool()) {
        wrongType(key, "a boolean");
    }
    return value->toBool();
}

QStringList withoutDuplicates(const QStringList& ids) {
    QStringList unique;
    unique.reserve(ids.size());
    QSet<QString> seen;
    seen.reserve(ids.size());
    for (const QString& id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            unique.append(id);
        }
    }
    return unique;
}

json::Value textArray(const QStringList& texts) {
    json::Value::Array array;
    array.reserve(static_cast<size_t>(texts.size()));
    for (const QString& t : texts) {
        array.emplace_back(t);
    }
    return array;
}

} // namespace

QString resumeBehaviorName(ResumeBehavior value) {
    return QString::fromLatin1(resumeNames[static_cast<size_t>(value)]);
}

ResumeBehavior resumeBehaviorFromName(QStringView name) {
    for (size_t i = 0; i < resumeNames.size(); ++i) {
        if (name == QLatin1String(resumeNames[i])) {
            return static_cast<ResumeBehavior>(i);
        }
    }
    return ResumeBehavior::ask;
}

QString playerAspectName(PlayerAspect value) {
    return QString::fromLatin1(aspectNames[static_cast<size_t>(value)]);
}

std::optional<PlayerAspect> playerAspectFromName(QStringView name) {
    for (size_t i = 0; i < aspectNames.size(); ++i) {
        if (name == QLatin1String(aspectNames[i])) {
            return static_cast<PlayerAspect>(i);
        }
    }
    return std::nullopt;
}

AppPreferences::AppPreferences(Fields fields)
    : m(std::move(fields)) {
    m.favoriteIds = withoutDuplicates(m.favoriteIds);
}

AppPreferences AppPreferences::copyWith(const Changes& changes) const {
    Fields f = m;
    if (changes.favoriteIds) {
        f.favoriteIds = *changes.favoriteIds;
    }
    if (changes.historyIds) {
        f.historyIds = *changes.historyIds;
    }
    if (changes.hardwareAcceleration) {
        f.hardwareAcceleration = *changes.hardwareAcceleration;
    }
    if (changes.defaultVolume) {
        f.defaultVolume = *changes.defaultVolume;
    }
    if (changes.autoPlay) {
        f.autoPlay = *changes.autoPlay;
    }
    if (changes.resumeBehavior) {
        f.resumeBehavior = *changes.resumeBehavior;
    }
    if (changes.autoStartLastLive) {
        f.autoStartLastLive = *changes.autoStartLastLive;
    }
    if (changes.preferredAudioLanguage) {
        f.preferredAudioLanguage = *changes.preferredAudioLanguage;
    }
    if (changes.preferredSubtitleLanguage) {
        f.preferredSubtitleLanguage = *changes.preferredSubtitleLanguage;
    }
    if (changes.appLanguage) {
        f.appLanguage = *changes.appLanguage;
    }
    return AppPreferences(std::move(f));
}

json::Value AppPreferences::toJson() const {
    return json::Value::Object{
        {QStringLiteral("favoriteIds"), textArray(m.favoriteIds)},
        {QStringLiteral("historyIds"), textArray(m.historyIds)},
        {QStringLiteral("epgUrl"), m.epgUrl},
        {QStringLiteral("hardwareAcceleration"), m.hardwareAcceleration},
        {QStringLiteral("defaultVolume"), m.defaultVolume},
        {QStringLiteral("autoPlay"), m.autoPlay},
        {QStringLiteral("resumeBehavior"), resumeBehaviorName(m.resumeBehavior)},
        {QStringLiteral("autoStartLastLive"), m.autoStartLastLive},
        {QStringLiteral("preferredAudioLanguage"), m.preferredAudioLanguage},
        {QStringLiteral("preferredSubtitleLanguage"), m.preferredSubtitleLanguage},
        {QStringLiteral("playerAspect"), m.playerAspect},
        {QStringLiteral("appLanguage"), m.appLanguage},
    };
}

AppPreferences AppPreferences::fromJson(const json::Value& value) {
    if (!value.isObject()) {
        throw AppError::format(QStringLiteral("Invalid preferences: not an object"));
    }
    const Fields defaults;
    Fields f;
    f.favoriteIds = textElements(value, "favoriteIds");
    f.historyIds = textElements(value, "historyIds");
    f.epgUrl = text(value, "epgUrl", defaults.epgUrl);
    f.hardwareAcceleration = boolean(value, "hardwareAcceleration", true);
    if (const json::Value* volume = present(value, "defaultVolume")) {
        if (!volume->isNumber()) {
            wrongType("defaultVolume", "a number");
        }
        f.defaultVolume = volume->toDouble();
    }
    f.autoPlay = boolean(value, "autoPlay", true);
    // Any value that names no behaviour, of whatever JSON type, reads as ask.
    if (const json::Value* resume = present(value, "resumeBehavior"); resume && resume->isString()) {
        f.resumeBehavior = resumeBehaviorFromName(*resume->stringPtr());
    }
    f.autoStartLastLive = boolean(value, "autoStartLastLive", false);
    f.preferredAudioLanguage = text(value, "preferredAudioLanguage", defaults.preferredAudioLanguage);
    f.preferredSubtitleLanguage =
        text(value, "preferredSubtitleLanguage", defaults.preferredSubtitleLanguage);
    f.playerAspect = text(value, "playerAspect", defaults.playerAspect);
    f.appLanguage = text(value, "appLanguage", defaults.appLanguage);
    return AppPreferences(std::move(f));
}

bool AppPreferences::operator==(const AppPreferences& other) const {
    const Fields& a = m;
    const Fields& b = other.m;
    return a.favoriteIds == b.favoriteIds && a.historyIds == b.historyIds && a.epgUrl == b.epgUrl &&
           a.hardwareAcceleration == b.hardwareAcceleration && a.defaultVolume == b.defaultVolume &&
           a.autoPlay == b.autoPlay && a.resumeBehavior == b.resumeBehavior &&
           a.autoStartLastLive == b.autoStartLastLive &&
           a.preferredAudioLanguage == b.preferredAudioLanguage &&
           a.preferredSubtitleLanguage == b.preferredSubtitleLanguage && a.playerAspect == b.playerAspect &&
           a.appLanguage == b.appLanguage;
}

} // namespace solvanta
