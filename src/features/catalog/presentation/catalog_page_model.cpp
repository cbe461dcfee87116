/*
 * Keeps weak references to the controllers a catalog page works with and passes their changes on
 * to virtual hooks. Each setter announces the swap through inputsChanged first and then runs the
 * hook, so a subclass reads the new controller from either. The player and the router have no
 * setter here and therefore no hook.
 */
#include "features/catalog/presentation/catalog_page_model.h"

#include "core/follow_controller.h"
#include "core/navigation/navigator.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/player/presentation/player_session_holder.h"
#include "features/playlists/presentation/playlists_controller.h"
#include "features/settings/presentation/app_preferences_controller.h"

namespace solvanta {

CatalogPageModel::CatalogPageModel(QObject* parent)
    : QObject(parent) {
}

void CatalogPageModel::setCatalog(CatalogController* catalog) {
    if (followController(m_catalog, catalog, this, &CatalogPageModel::onCatalogChanged)) {
        emit inputsChanged();
        onCatalogChanged();
    }
}

void CatalogPageModel::setPreferences(AppPreferencesController* preferences) {
    if (followController(m_preferences, preferences, this, &CatalogPageModel::onPreferencesChanged)) {
        emit inputsChanged();
        // A swap has a hook of its own, so that a subclass can tell other preferences from a
        // changed state of the same ones.
        onPreferencesReplaced();
    }
}

void CatalogPageModel::setPlaylists(PlaylistsController* playlists) {
    if (followController(m_playlists, playlists, this, &CatalogPageModel::onPlaylistsChanged)) {
        emit inputsChanged();
        onPlaylistsChanged();
    }
}

CatalogController* CatalogPageModel::catalog() const {
    return m_catalog;
}

AppPreferencesController* CatalogPageModel::preferences() const {
    return m_preferences;
}

PlaylistsController* CatalogPageModel::playlists() const {
    return m_playlists;
}

PlayerSessionHolder* CatalogPageModel::player() const {
    return m_player;
}

Navigator* CatalogPageModel::navigator() const {
    return dynamic_cast<Navigator*>(m_navigator.data());
}

std::optional<PlaylistType> CatalogPageModel::sourceTypeOf(const QString& entryId) const {
    if (!m_playlists) {
        return std::nullopt;
    }
    for (const Playlist& p : m_playlists->state()) {
        // Disabled playlists are passed over even when their id matches, and the first match in
        // list order decides. Entry "p1_42" gives the type of an enabled playlist "p1", and no
        // type when "p1" is its only match and disabled.
        if (p.enabled() && entryId.startsWith(p.id())) {
            return p.type();
        }
    }
    return std::nullopt;
}

} // namespace solvanta
