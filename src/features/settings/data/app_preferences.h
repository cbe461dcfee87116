#pragma once

#include "core/json/json_value.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace solvanta {

// What the player does with a saved position: ask, resume, or start from the beginning.
enum class ResumeBehavior { ask, automatic, fromStart };
QString resumeBehaviorName(ResumeBehavior value);
// The value of that name; any other text gives ask.
ResumeBehavior resumeBehaviorFromName(QStringView name);

// The picture format the player starts with.
enum class PlayerAspect { automatic, original, wide, classic, fill, fit, crop };
QString playerAspectName(PlayerAspect value);
// The value of that name, or nothing.
std::optional<PlayerAspect> playerAspectFromName(QStringView name);

// The user's favorites, watch history, player settings and interface language. Immutable: every
// change makes a new record through copyWith.
class AppPreferences {
public:
    struct Fields {
        QStringList favoriteIds; // a set: no duplicates, insertion order kept
        QStringList historyIds;  // most recent first
        QString epgUrl = QStringLiteral("");
        bool hardwareAcceleration = true;
        double defaultVolume = 80.0;
        bool autoPlay = true;
        ResumeBehavior resumeBehavior = ResumeBehavior::ask;
        bool autoStartLastLive = false;
        QString preferredAudioLanguage = QStringLiteral("");
        QString preferredSubtitleLanguage = QStringLiteral("");
        QString playerAspect = QStringLiteral("automatic");
        QString appLanguage = QStringLiteral("de");
    };

    // The fields copyWith may replace (not epgUrl, not playerAspect); unset ones keep their value.
    struct Changes {
        std::optional<QStringList> favoriteIds;
        std::optional<QStringList> historyIds;
        std::optional<bool> hardwareAcceleration;
        std::optional<double> defaultVolume;
        std::optional<bool> autoPlay;
        std::optional<ResumeBehavior> resumeBehavior;
        std::optional<bool> autoStartLastLive;
        std::optional<QString> preferredAudioLanguage;
        std::optional<QString> preferredSubtitleLanguage;
        std::optional<QString> appLanguage;
    };

    // The built-in defaults (language "de").
    AppPreferences() = default;
    explicit AppPreferences(Fields fields);

    const QStringList& favoriteIds() const { return m.favoriteIds; }
    const QStringList& historyIds() const { return m.historyIds; }
    const QString& epgUrl() const { return m.epgUrl; }
    bool hardwareAcceleration() const { return m.hardwareAcceleration; }
    double defaultVolume() const { return m.defaultVolume; }
    bool autoPlay() const { return m.autoPlay; }
    ResumeBehavior resumeBehavior() const { return m.resumeBehavior; }
    bool autoStartLastLive() const { return m.autoStartLastLive; }
    const QString& preferredAudioLanguage() const { return m.preferredAudioLanguage; }
    const QString& preferredSubtitleLanguage() const { return m.preferredSubtitleLanguage; }
    const QString& playerAspect() const { return m.playerAspect; }
    const QString& appLanguage() const { return m.appLanguage; }
    const Fields& fields() const { return m; }

    // Duplicates in the given favorites collapse (first one kept).
    AppPreferences copyWith(const Changes& changes) const;

    // The twelve keys in their fixed order; the volume always carries a fraction ("80.0").
    json::Value toJson() const;
    // Missing or null keys take their defaults; a present value of the wrong JSON type throws
    // AppError (format). Non-text elements of the id arrays are dropped. No range checks.
    static AppPreferences fromJson(const json::Value& value);

    bool operator==(const AppPreferences& other) const;

private:
    Fields m;
};

} // namespace solvanta
