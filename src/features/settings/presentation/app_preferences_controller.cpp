/*
 * Holds the preferences in memory and expresses each setter as a function from the old record to a
 * new one. apply runs that function on the current state; publish then installs the result,
 * signals it and, once loading is over, saves it. The constructor starts the load, and until
 * finishLoad runs the functions are also queued for replay on the stored record. Unusable input is
 * turned away before apply, so it causes neither a signal nor a save.
 */
#include "features/settings/presentation/app_preferences_controller.h"

#include "core/storage/app_data_directory.h"
#include "features/settings/data/app_preferences_store.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace solvanta {

namespace {

// Started and not awaited: the operations never wait for the disk. A failed save is not reported;
// the state keeps the change and the file keeps the last record written.
QCoro::Task<void> saveQuietly(AppPreferences preferences) {
    try {
        co_await AppPreferencesStore::save(std::move(preferences));
    } catch (...) {
    }
}

} // namespace

AppPreferencesController::AppPreferencesController(QObject* parent)
    : QObject(parent) {
    startLoad();
}

void AppPreferencesController::startLoad() {
    // The guard is a parameter, not a capture: parameters are kept in the coroutine's own frame,
    // while captures would die with the closure when startLoad returns.
    auto load = [](QPointer<AppPreferencesController> self) -> QCoro::Task<void> {
        std::optional<AppPreferences> stored;
        try {
            stored = co_await AppPreferencesStore::load();
        } catch (...) {
        }
        if (self) {
            // The pointer refers to a local of this coroutine, so finishLoad copies the record and
            // must not keep the address.
            self->finishLoad(stored ? &*stored : nullptr);
        }
    };
    load(QPointer<AppPreferencesController>(this));
}

void AppPreferencesController::finishLoad(const AppPreferences* stored) {
    // Set before the signal below, so that a setter called from a stateChanged handler is saved
    // directly instead of being queued.
    m_loaded = true;
    const bool changedEarly = !m_earlyChanges.empty();
    // Without a stored record m_state stays as it is, because apply has already run the early
    // changes on it.
    if (stored) {
        AppPreferences next = *stored;
        // Replayed in the order they were made, each on the result of the one before: a toggle
        // followed by a clear must end with an empty list.
        for (const Change& change : m_earlyChanges) {
            next = change(next);
        }
        m_state = std::move(next);
    } else if (QFileInfo::exists(AppDataDirectory::file(AppPreferencesStore::fileName))) {
        // A file that could not be read is never replaced with defaults: changes stay in memory.
        m_saveAllowed = false;
    }
    m_earlyChanges.clear();
    emit stateChanged();
    // One save covers the whole queue, since publish wrote nothing while the load was running.
    if (changedEarly) {
        startSave();
    }
}

void AppPreferencesController::apply(Change change) {
    // Runs before the queueing step, which moves the function away.
    AppPreferences next = change(m_state);
    if (!m_loaded) {
        m_earlyChanges.push_back(std::move(change));
    }
    publish(std::move(next));
}

void AppPreferencesController::publish(AppPreferences next) {
    m_state = std::move(next);
    emit stateChanged();
    // Before the load has ended the state still rests on the defaults, and saving it would
    // overwrite the stored record.
    if (m_loaded) {
        startSave();
    }
}

void AppPreferencesController::startSave() {
    if (m_saveAllowed) {
        // The task gets its own copy of the state, so a save already started does not depend on
        // later changes or on this controller's lifetime.
        saveQuietly(m_state);
    }
}

void AppPreferencesController::toggleFavorite(const QString& id) {
    // Captured by value, since the function may wait in m_earlyChanges long after the caller's
    // string is gone.
    apply([id](const AppPreferences& p) {
        QStringList favorites = p.favoriteIds();
        // removeOne returns false when the id is absent, so this single call both tests and
        // removes.
        if (!favorites.removeOne(id)) {
            favorites.append(id);
        }
        return p.copyWith({.favoriteIds = favorites});
    });
}

void AppPreferencesController::clearFavorites() {
    apply([](const AppPreferences& p) { return p.copyWith({.favoriteIds = QStringList()}); });
}

void AppPreferencesController::addHistory(const QString& id) {
    // Puts the id first and drops its older entry: [a, b, c] with c added becomes [c, a, b].
    apply([id](const AppPreferences& p) {
        QStringList history{id};
        for (const QString& previous : p.historyIds()) {
            // The count includes the new id, so a full list of 50 that gets an unknown id keeps
            // its first 49 entries and loses the last.
            if (history.size() >= historyLimit) {
                break;
            }
            if (previous != id) {
                history.append(previous);
            }
        }
        return p.copyWith({.historyIds = history});
    });
}

void AppPreferencesController::clearHistory() {
    apply([](const AppPreferences& p) { return p.copyWith({.historyIds = QStringList()}); });
}

void AppPreferencesController::setDefaultVolume(double volume) {
    // Needed before the clamp: comparisons with NaN are false, so std::clamp would hand it through
    // unchanged.
    if (std::isnan(volume)) {
        return;
    }
    const double clamped = std::clamp(volume, 0.0, 100.0);
    apply([clamped](const AppPreferences& p) { return p.copyWith({.defaultVolume = clamped}); });
}

void AppPreferencesController::setAutoPlay(bool enabled) {
    apply([enabled](const AppPreferences& p) { return p.copyWith({.autoPlay = enabled}); });
}

void AppPreferencesController::setResumeBehavior(ResumeBehavior behavior) {
    apply([behavior](const AppPreferences& p) { return p.copyWith({.resumeBehavior = behavior}); });
}

void AppPreferencesController::setResumeBehaviorName(const QString& name) {
    for (ResumeBehavior b : {ResumeBehavior::ask, ResumeBehavior::automatic, ResumeBehavior::fromStart}) {
        // The qualifier is required, because the member function of the same name takes no
        // argument and hides the free one.
        if (name == solvanta::resumeBehaviorName(b)) {
            setResumeBehavior(b);
            return;
        }
    }
}

void AppPreferencesController::setAutoStartLastLive(bool enabled) {
    apply([enabled](const AppPreferences& p) { return p.copyWith({.autoStartLastLive = enabled}); });
}

void AppPreferencesController::setHardwareAcceleration(bool enabled) {
    apply([enabled](const AppPreferences& p) { return p.copyWith({.hardwareAcceleration = enabled}); });
}

void AppPreferencesController::setPreferredAudioLanguage(const QString& language) {
    apply([language](const AppPreferences& p) { return p.copyWith({.preferredAudioLanguage = language}); });
}

void AppPreferencesController::setPreferredSubtitleLanguage(const QString& language) {
    apply(
        [language](const AppPreferences& p) { return p.copyWith({.preferredSubtitleLanguage = language}); });
}

void AppPreferencesController::setAppLanguage(const QString& code) {
    if (code != QLatin1String("de") && code != QLatin1String("en") && code != QLatin1String("ar")) {
        return;
    }
    apply([code](const AppPreferences& p) { return p.copyWith({.appLanguage = code}); });
}

} // namespace solvanta
