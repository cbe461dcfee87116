/*
 * Converts the preferences to and from JSON, makes changed copies and maps two enums to their
 * names. copyWith() and fromJson() both end in the constructor that takes Fields, which is where
 * the favorites lose their duplicates. The name arrays are indexed by enum value, so their order
 * is tied to the enum declarations. Fields are listed by hand in toJson(), fromJson() and
 * operator==, so a new one has to be added to all three.
 */
#include "features/settings/data/app_preferences.h"

#include "core/app_error.h"
#include "core/json/json_fields.h"

#include <QSet>

#include <array>

namespace solvanta {

namespace {

// Entry n names the enumerator of value n: index 1 is "automatic" for ResumeBehavior::automatic.
// These texts are written to the JSON, so after a rename a stored old name would read as ask.
constexpr std::array<const char*, 3> resumeNames{"ask", "automatic", "fromStart"};
// Same rule as above: the seven names follow the order of PlayerAspect, and a new enumerator needs
// its name at the same position.
constexpr std::array<const char*, 7> aspectNames{"automatic", "original", "wide", "classic",
                                                 "fill",      "fit",      "crop"};

// The set answers whether an id was seen, the list keeps the order: b, a, b, c becomes b, a, c.
// Ids that differ in case are different ids.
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

// Keeps order and repeats; an empty list gives an empty array, not null. The cast is needed
// because Qt sizes are signed.
json::Value textArray(const QStringList& texts) {
    json::Value::Array array;
    array.reserve(static_cast<size_t>(texts.size()));
    for (const QString& t : texts) {
        array.emplace_back(t);
    }
    return array;
}

} // namespace

// The index is not checked, so the value must be one of the declared enumerators.
QString resumeBehaviorName(ResumeBehavior value) {
    return QString::fromLatin1(resumeNames[static_cast<size_t>(value)]);
}

// The comparison is exact, including case: "Automatic" matches nothing and gives ask.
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

// An unknown name is reported as nothing instead of a default, which leaves the fallback to the
// caller.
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
    // Applies to each record built from fields, so favoriteIds() holds no id twice. The history is
    // taken as given, repeats included.
    m.favoriteIds = withoutDuplicates(m.favoriteIds);
}

AppPreferences AppPreferences::copyWith(const Changes& changes) const {
    // Starts from a full copy, which carries over epgUrl and playerAspect as well as the fields
    // left unset.
    Fields f = m;
    // An unset list keeps the favorites, while a set but empty one clears them.
    if (changes.favoriteIds) {
        f.favoriteIds = *changes.favoriteIds;
    }
    if (changes.historyIds) {
        f.historyIds = *changes.historyIds;
    }
    // Tests whether a value is present, not what it is, so a given false is taken over too.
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

// The keys must be spelled as fromJson() reads them. The resume behaviour is written by name, the
// aspect as the text it is held in.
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
    const json::FieldReader fields(value, "preferences");
    // Supplies the text defaults from the initializers of Fields, so they are not repeated here.
    const Fields defaults;
    Fields f;
    f.favoriteIds = fields.textList("favoriteIds");
    f.historyIds = fields.textList("historyIds");
    f.epgUrl = fields.text("epgUrl", defaults.epgUrl);
    // The fallbacks of the three switches are written out and equal the initializers of Fields; a
    // changed default has to be changed in both places.
    f.hardwareAcceleration = fields.boolean("hardwareAcceleration", true);
    // A missing volume leaves the 80.0 that f was created with.
    if (const json::Value* volume = fields.presentAs("defaultVolume", &json::Value::isNumber, "a number")) {
        f.defaultVolume = volume->toDouble();
    }
    f.autoPlay = fields.boolean("autoPlay", true);
    // Any value that names no behaviour, of whatever JSON type, reads as ask.
    if (const json::Value* resume = fields.present("resumeBehavior"); resume && resume->isString()) {
        f.resumeBehavior = resumeBehaviorFromName(*resume->stringPtr());
    }
    f.autoStartLastLive = fields.boolean("autoStartLastLive", false);
    f.preferredAudioLanguage = fields.text("preferredAudioLanguage", defaults.preferredAudioLanguage);
    f.preferredSubtitleLanguage =
        fields.text("preferredSubtitleLanguage", defaults.preferredSubtitleLanguage);
    // Kept as text without checking it against the aspect names, so an unknown name survives
    // loading and saving.
    f.playerAspect = fields.text("playerAspect", defaults.playerAspect);
    f.appLanguage = fields.text("appLanguage", defaults.appLanguage);
    // Going through the constructor cleans up stored favorites too: a, b, a is loaded as a, b.
    return AppPreferences(std::move(f));
}

// Order counts in both id lists: favorites a, b and b, a are unequal although they hold the same
// ids. The volume is compared exactly, without a tolerance.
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
