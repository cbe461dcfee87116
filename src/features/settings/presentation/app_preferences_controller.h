#pragma once

#include "features/settings/data/app_preferences.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace solvanta {

// The preferences for the whole run: one immutable AppPreferences, replaced whole by every
// operation, which publishes it (stateChanged) and then saves it without waiting; the write queue
// keeps the saves in order. Created by AppContext on first use, after start-up has proved the file
// readable. Until the stored record has been read, the state is the built-in defaults; operations
// made in that time are applied again to the stored record once it arrives, so an early change never
// replaces the user's stored preferences with defaults.
class AppPreferencesController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppContext.preferences")
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged FINAL)
    Q_PROPERTY(QStringList favoriteIds READ favoriteIds NOTIFY stateChanged FINAL)
    Q_PROPERTY(QStringList historyIds READ historyIds NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString epgUrl READ epgUrl NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool hardwareAcceleration READ hardwareAcceleration NOTIFY stateChanged FINAL)
    Q_PROPERTY(double defaultVolume READ defaultVolume NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool autoPlay READ autoPlay NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString resumeBehavior READ resumeBehaviorName NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool autoStartLastLive READ autoStartLastLive NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString preferredAudioLanguage READ preferredAudioLanguage NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString preferredSubtitleLanguage READ preferredSubtitleLanguage NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString playerAspect READ playerAspect NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString appLanguage READ appLanguage NOTIFY stateChanged FINAL)

public:
    static constexpr int historyLimit = 50;

    // Starts reading the stored record.
    explicit AppPreferencesController(QObject* parent = nullptr);

    const AppPreferences& state() const { return m_state; }
    // The stored record has been read (or reading it failed).
    bool loaded() const { return m_loaded; }

    Q_INVOKABLE bool isFavorite(const QString& id) const { return m_state.favoriteIds().contains(id); }
    Q_INVOKABLE void toggleFavorite(const QString& id);
    Q_INVOKABLE void clearFavorites();
    Q_INVOKABLE void addHistory(const QString& id);
    Q_INVOKABLE void clearHistory();
    // Kept within 0 to 100; a value that is not a number is ignored.
    Q_INVOKABLE void setDefaultVolume(double volume);
    Q_INVOKABLE void setAutoPlay(bool enabled);
    void setResumeBehavior(ResumeBehavior behavior);
    // For QML: "ask", "automatic" or "fromStart"; other names are ignored.
    Q_INVOKABLE void setResumeBehaviorName(const QString& name);
    Q_INVOKABLE void setAutoStartLastLive(bool enabled);
    Q_INVOKABLE void setHardwareAcceleration(bool enabled);
    Q_INVOKABLE void setPreferredAudioLanguage(const QString& language);
    Q_INVOKABLE void setPreferredSubtitleLanguage(const QString& language);
    // "de", "en" or "ar"; other codes are ignored, since a backup with one could not be restored.
    Q_INVOKABLE void setAppLanguage(const QString& code);

    QStringList favoriteIds() const { return m_state.favoriteIds(); }
    QStringList historyIds() const { return m_state.historyIds(); }
    QString epgUrl() const { return m_state.epgUrl(); }
    bool hardwareAcceleration() const { return m_state.hardwareAcceleration(); }
    double defaultVolume() const { return m_state.defaultVolume(); }
    bool autoPlay() const { return m_state.autoPlay(); }
    QString resumeBehaviorName() const { return solvanta::resumeBehaviorName(m_state.resumeBehavior()); }
    bool autoStartLastLive() const { return m_state.autoStartLastLive(); }
    QString preferredAudioLanguage() const { return m_state.preferredAudioLanguage(); }
    QString preferredSubtitleLanguage() const { return m_state.preferredSubtitleLanguage(); }
    QString playerAspect() const { return m_state.playerAspect(); }
    QString appLanguage() const { return m_state.appLanguage(); }

signals:
    void stateChanged();

private:
    using Change = std::function<AppPreferences(const AppPreferences&)>;

    void apply(Change change);
    void publish(AppPreferences next);
    void startSave();
    void startLoad();
    void finishLoad(const AppPreferences* stored);

    AppPreferences m_state;
    bool m_loaded = false;
    bool m_saveAllowed = true;
    // Changes made before the stored record arrived, replayed onto it.
    std::vector<Change> m_earlyChanges;
};

} // namespace solvanta
