#pragma once

#include "features/settings/presentation/app_preferences_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The preference rows of the settings page over the preferences controller: which entry each
// drop-down shows, the volume slider's range and label, and the changes, each applied (and saved)
// at once. Texts are named by their keys; the page looks them up in the current language.
class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::AppPreferencesController* preferences READ preferences WRITE setPreferences NOTIFY
                   preferencesChanged FINAL)
    // The language drop-down, in table order; each shown by its own name.
    Q_PROPERTY(QStringList languageCodes READ languageCodes CONSTANT FINAL)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY stateChanged FINAL)
    // The resume drop-down: the named texts of ask, automatic and fromStart, in that order.
    // The resume choices in the current language, in the order of the preference's values.
    Q_PROPERTY(QStringList resumeOptions READ resumeOptions NOTIFY textsChanged FINAL)
    Q_PROPERTY(int resumeIndex READ resumeIndex NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool hardwareAcceleration READ hardwareAcceleration NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool autoPlay READ autoPlay NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool autoStartLastLive READ autoStartLastLive NOTIFY stateChanged FINAL)
    Q_PROPERTY(double volume READ volume NOTIFY stateChanged FINAL)
    // The volume rounded to a whole number, then " %": "80 %".
    Q_PROPERTY(QString volumeLabel READ volumeLabel NOTIFY stateChanged FINAL)
    Q_PROPERTY(double volumeFrom READ volumeFrom CONSTANT FINAL)
    Q_PROPERTY(double volumeTo READ volumeTo CONSTANT FINAL)
    Q_PROPERTY(double volumeStep READ volumeStep CONSTANT FINAL)

public:
    explicit SettingsViewModel(QObject* parent = nullptr);

    AppPreferencesController* preferences() const { return m_preferences; }
    void setPreferences(AppPreferencesController* preferences);

    static QString volumeText(double volume);

    QStringList languageCodes() const;
    int languageIndex() const;
    QStringList resumeOptions() const;
    int resumeIndex() const;
    bool hardwareAcceleration() const;
    bool autoPlay() const;
    bool autoStartLastLive() const;
    double volume() const;
    QString volumeLabel() const { return volumeText(volume()); }
    double volumeFrom() const { return 0; }
    double volumeTo() const { return 100; }
    double volumeStep() const { return 5; }

    // Indexes outside the lists (an empty choice) are ignored.
    Q_INVOKABLE void chooseLanguage(int index);
    Q_INVOKABLE void chooseResume(int index);
    Q_INVOKABLE void setHardwareAcceleration(bool enabled);
    Q_INVOKABLE void setAutoPlay(bool enabled);
    Q_INVOKABLE void setAutoStartLastLive(bool enabled);
    // Every movement of the slider: saved at once.
    Q_INVOKABLE void moveVolume(double volume);
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void clearFavorites();

signals:
    void textsChanged();
    void preferencesChanged();
    void stateChanged();

private:
    QPointer<AppPreferencesController> m_preferences;
};

} // namespace solvanta
