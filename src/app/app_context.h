#pragma once

#include "features/catalog/presentation/catalog_controller.h"
#include "features/guide/presentation/guide_controller.h"
#include "features/player/presentation/playback_data_controller.h"
#include "features/player/presentation/player_session_holder.h"
#include "features/playlists/presentation/playlists_controller.h"
#include "features/settings/presentation/app_preferences_controller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace solvanta {

// The one application context of the run: it creates each long-lived controller the first time it
// is asked for and keeps it until the process ends. Nothing is created before start-up has proved
// the data files readable, because only the ready state of the start-up view reaches in here.
//
// QML: `import Solvanta`, then `AppContext.preferences.defaultVolume`. C++: `AppContext::instance()`.
//
// Adding a controller: a Q_PROPERTY(Type* name READ name CONSTANT), an accessor that creates the
// controller on first call with this object as its parent, and a member pointer; keep one line per
// controller in each of the three places, in the same order.
class AppContext : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(solvanta::AppPreferencesController* preferences READ preferences CONSTANT FINAL)
    Q_PROPERTY(solvanta::CatalogController* catalog READ catalog CONSTANT FINAL)
    Q_PROPERTY(solvanta::PlaylistsController* playlists READ playlists CONSTANT FINAL)
    Q_PROPERTY(solvanta::PlayerSessionHolder* player READ player CONSTANT FINAL)
    Q_PROPERTY(solvanta::PlaybackDataController* playbackData READ playbackData CONSTANT FINAL)
    Q_PROPERTY(solvanta::GuideController* guide READ guide CONSTANT FINAL)

public:
    static AppContext& instance();
    // The QML engine's way to the singleton; the context stays owned by C++.
    static AppContext* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    AppPreferencesController* preferences();
    CatalogController* catalog();
    PlaylistsController* playlists();
    PlayerSessionHolder* player();
    PlaybackDataController* playbackData();
    GuideController* guide();

private:
    AppContext() = default;

    AppPreferencesController* m_preferences = nullptr;
    CatalogController* m_catalog = nullptr;
    PlaylistsController* m_playlists = nullptr;
    PlayerSessionHolder* m_player = nullptr;
    PlaybackDataController* m_playbackData = nullptr;
    GuideController* m_guide = nullptr;
};

} // namespace solvanta
