/*
 * Hands out one process-wide object that builds each controller on first request and returns the
 * same pointer afterwards. C++ and the QML engine reach the same instance. The controllers are its
 * QObject children, and the guide is the one that depends on another, the catalog, whose state
 * changes it follows.
 */
#include "app/app_context.h"

#include "features/settings/presentation/app_preferences_controller.h"

#include <QQmlEngine>

namespace solvanta {

AppContext& AppContext::instance() {
    // Lives until the process ends; the controllers it owns are never disposed during the run.
    static AppContext* context = new AppContext();
    return *context;
}

AppContext* AppContext::create(QQmlEngine*, QJSEngine*) {
    AppContext* context = &instance();
    // Without this the QML engine could delete an object that C++ code still uses.
    QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
    return context;
}

AppPreferencesController* AppContext::preferences() {
    if (!m_preferences) {
        m_preferences = new AppPreferencesController(this);
    }
    return m_preferences;
}

PlaylistsController* AppContext::playlists() {
    if (!m_playlists) {
        m_playlists = new PlaylistsController(this);
    }
    return m_playlists;
}

PlayerSessionHolder* AppContext::player() {
    if (!m_player) {
        m_player = new PlayerSessionHolder(this);
    }
    return m_player;
}

PlaybackDataController* AppContext::playbackData() {
    if (!m_playbackData) {
        m_playbackData = new PlaybackDataController(PlaybackDataStore(), this);
    }
    return m_playbackData;
}

GuideController* AppContext::guide() {
    if (!m_guide) {
        // Asking for the catalog here creates it if needed, so m_catalog is set before the handler
        // below can run.
        m_guide = new GuideController(GuideController::defaultSources(catalog()), this);
        // Each time the catalog has finished loading, the guide checks that it still fits.
        connect(catalog(), &CatalogController::stateChanged, m_guide, [this] {
            if (!m_catalog->loading()) {
                m_guide->catalogChanged();
            }
        });
        // A catalog that is already idle may send no further signal, so the guide is told once
        // directly.
        if (!catalog()->loading()) {
            m_guide->catalogChanged();
        }
    }
    return m_guide;
}

CatalogController* AppContext::catalog() {
    if (!m_catalog) {
        m_catalog = new CatalogController(CatalogController::defaultSources(), true, this);
    }
    return m_catalog;
}

} // namespace solvanta
