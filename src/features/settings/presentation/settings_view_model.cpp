/*
 * Translates between the settings page, which works with list positions and display texts, and
 * AppPreferencesController, which holds the values. Getters read straight from the controller and
 * setters pass on to it, so no preference is stored here twice. Without a controller the getters
 * return fixed fallbacks and the setters do nothing. Display texts follow the app language and
 * have their own signal, textsChanged.
 */
#include "features/settings/presentation/settings_view_model.h"

#include "app/app_strings_scope.h"

#include "core/follow_controller.h"
#include "features/settings/presentation/app_preferences_controller.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace solvanta {

namespace {

// The position is the index the page uses, and the first entry is also the fallback. Each code
// must be one that setAppLanguage accepts, or choosing it has no effect.
const QStringList languages{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("ar")};
// The resume preference's stored names with the text each shows, in the order of the choices.
struct ResumeChoice {
    // Must equal a name given by resumeBehaviorName: otherwise resumeIndex falls back to 0 and
    // setResumeBehaviorName ignores the choice.
    QString name;
    NamedText text;
};
const std::array<ResumeChoice, 3> resumeChoices{{{QStringLiteral("ask"), NamedText::askAlways},
                                                 {QStringLiteral("automatic"), NamedText::automatic},
                                                 {QStringLiteral("fromStart"), NamedText::alwaysFromStart}}};

} // namespace

SettingsViewModel::SettingsViewModel(QObject* parent)
    : QObject(parent) {
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this,
            &SettingsViewModel::textsChanged);
}

void SettingsViewModel::setPreferences(AppPreferencesController* preferences) {
    if (followController(m_preferences, preferences, this, &SettingsViewModel::stateChanged)) {
        emit preferencesChanged();
        // A different controller can change every value read through it, so the page has to read
        // them all again.
        emit stateChanged();
    }
}

QString SettingsViewModel::volumeText(double volume) {
    // Rounds halves away from zero: 79.5 gives "80 %".
    return QString::number(std::lround(volume)) + QStringLiteral(" %");
}

QStringList SettingsViewModel::languageCodes() const {
    return languages;
}

int SettingsViewModel::languageIndex() const {
    // An unknown code reads as German, as everywhere else.
    return m_preferences ? std::max(0, static_cast<int>(languages.indexOf(m_preferences->appLanguage()))) : 0;
}

QStringList SettingsViewModel::resumeOptions() const {
    // Fetched on each call, so a read after textsChanged returns the choices in the new language.
    const AppStrings s = AppStringsScope::instance().strings();
    QStringList out;
    for (const ResumeChoice& choice : resumeChoices) {
        out << s.named(choice.text);
    }
    return out;
}

int SettingsViewModel::resumeIndex() const {
    if (!m_preferences) {
        return 0;
    }
    const QString name = m_preferences->resumeBehaviorName();
    const auto it = std::find_if(resumeChoices.begin(), resumeChoices.end(),
                                 [&](const ResumeChoice& choice) { return choice.name == name; });
    // The distance from the start is the index: "fromStart" gives 2, and an unknown name gives 0,
    // the entry for "ask".
    return it == resumeChoices.end() ? 0 : int(it - resumeChoices.begin());
}

bool SettingsViewModel::hardwareAcceleration() const {
    return m_preferences ? m_preferences->hardwareAcceleration() : true;
}

bool SettingsViewModel::autoPlay() const {
    return m_preferences ? m_preferences->autoPlay() : true;
}

bool SettingsViewModel::autoStartLastLive() const {
    // Reads as off without a controller, unlike the two switches above.
    return m_preferences && m_preferences->autoStartLastLive();
}

double SettingsViewModel::volume() const {
    return m_preferences ? m_preferences->defaultVolume() : 80.0;
}

void SettingsViewModel::chooseLanguage(int index) {
    // Also turns away -1, the index a Qt Quick combo box has when nothing is selected.
    if (m_preferences && index >= 0 && index < languages.size()) {
        m_preferences->setAppLanguage(languages[index]);
    }
}

void SettingsViewModel::chooseResume(int index) {
    if (m_preferences && index >= 0 && index < int(resumeChoices.size())) {
        // The cast is valid only after the check above, as a negative index would turn into a huge
        // one.
        m_preferences->setResumeBehaviorName(resumeChoices[size_t(index)].name);
    }
}

void SettingsViewModel::setHardwareAcceleration(bool enabled) {
    if (m_preferences) {
        m_preferences->setHardwareAcceleration(enabled);
    }
}

void SettingsViewModel::setAutoPlay(bool enabled) {
    if (m_preferences) {
        m_preferences->setAutoPlay(enabled);
    }
}

void SettingsViewModel::setAutoStartLastLive(bool enabled) {
    if (m_preferences) {
        m_preferences->setAutoStartLastLive(enabled);
    }
}

void SettingsViewModel::moveVolume(double volume) {
    if (m_preferences) {
        // Passed on as it comes, because setDefaultVolume does the limiting: 120 is stored as 100.
        m_preferences->setDefaultVolume(volume);
    }
}

void SettingsViewModel::clearHistory() {
    if (m_preferences) {
        m_preferences->clearHistory();
    }
}

void SettingsViewModel::clearFavorites() {
    if (m_preferences) {
        m_preferences->clearFavorites();
    }
}

} // namespace solvanta
