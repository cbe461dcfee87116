#include "features/settings/presentation/settings_view_model.h"

#include "app/app_strings_scope.h"

#include "core/follow_controller.h"
#include "features/settings/presentation/app_preferences_controller.h"

#include <cmath>

namespace solvanta {

namespace {

const QStringList languages{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("ar")};
const QStringList resumeNames{QStringLiteral("ask"), QStringLiteral("automatic"),
                              QStringLiteral("fromStart")};

} // namespace

SettingsViewModel::SettingsViewModel(QObject* parent)
    : QObject(parent) {
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this,
            &SettingsViewModel::textsChanged);
}

void SettingsViewModel::setPreferences(AppPreferencesController* preferences) {
    if (followController(m_preferences, preferences, this, &SettingsViewModel::stateChanged)) {
        emit preferencesChanged();
        emit stateChanged();
    }
}

QString SettingsViewModel::volumeText(double volume) {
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
    const AppStrings s = AppStringsScope::instance().strings();
    return {s.askAlways(), s.automatic(), s.alwaysFromStart()};
}

int SettingsViewModel::resumeIndex() const {
    return m_preferences
               ? std::max(0, static_cast<int>(resumeNames.indexOf(m_preferences->resumeBehaviorName())))
               : 0;
}

bool SettingsViewModel::hardwareAcceleration() const {
    return m_preferences ? m_preferences->hardwareAcceleration() : true;
}

bool SettingsViewModel::autoPlay() const {
    return m_preferences ? m_preferences->autoPlay() : true;
}

bool SettingsViewModel::autoStartLastLive() const {
    return m_preferences && m_preferences->autoStartLastLive();
}

double SettingsViewModel::volume() const {
    return m_preferences ? m_preferences->defaultVolume() : 80.0;
}

void SettingsViewModel::chooseLanguage(int index) {
    if (m_preferences && index >= 0 && index < languages.size()) {
        m_preferences->setAppLanguage(languages[index]);
    }
}

void SettingsViewModel::chooseResume(int index) {
    if (m_preferences && index >= 0 && index < resumeNames.size()) {
        m_preferences->setResumeBehaviorName(resumeNames[index]);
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
