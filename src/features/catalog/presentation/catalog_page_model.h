#pragma once

#include "domain/models/playlist.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace solvanta {

class AppPreferencesController;
class CatalogController;
class Navigator;
class PlayerSessionHolder;
class PlaylistsController;

// What a page that shows catalog titles and plays them is handed by QML: the application's
// catalog, preferences, playlists and player, and the router. Any of them may be swapped or
// missing; a swap tells QML through inputsChanged and the page through the matching hook, which
// also runs whenever the controller's own state changes. The page keeps only its own rules.
// Subclasses name this base with its namespace: Qt 6.4's type registrar drops an unqualified base,
// and the QML tools then know none of these properties.
class CatalogPageModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(
        solvanta::CatalogController* catalog MEMBER m_catalog WRITE setCatalog NOTIFY inputsChanged FINAL)
    Q_PROPERTY(solvanta::AppPreferencesController* preferences MEMBER m_preferences WRITE setPreferences
                   NOTIFY inputsChanged FINAL)
    Q_PROPERTY(solvanta::PlaylistsController* playlists MEMBER m_playlists WRITE setPlaylists NOTIFY
                   inputsChanged FINAL)
    Q_PROPERTY(solvanta::PlayerSessionHolder* player MEMBER m_player NOTIFY inputsChanged FINAL)
    // The router (a Navigator).
    Q_PROPERTY(QObject* navigator MEMBER m_navigator NOTIFY inputsChanged FINAL)

public:
    void setCatalog(CatalogController* catalog);
    void setPreferences(AppPreferencesController* preferences);
    void setPlaylists(PlaylistsController* playlists);

signals:
    void inputsChanged();

protected:
    explicit CatalogPageModel(QObject* parent = nullptr);

    CatalogController* catalog() const;
    AppPreferencesController* preferences() const;
    PlaylistsController* playlists() const;
    PlayerSessionHolder* player() const;
    // The router, when one was handed over and it is a Navigator.
    Navigator* navigator() const;
    // The kind of the enabled playlist an entry comes from: entry ids begin with their playlist's id.
    std::optional<PlaylistType> sourceTypeOf(const QString& entryId) const;

    // Another catalog was handed over, or the catalog's state changed.
    virtual void onCatalogChanged() {}
    // The preferences' state changed.
    virtual void onPreferencesChanged() {}
    // Other preferences were handed over; by default the same as a change of their state.
    virtual void onPreferencesReplaced() { onPreferencesChanged(); }
    // Other playlists were handed over, or their state changed.
    virtual void onPlaylistsChanged() {}

private:
    QPointer<CatalogController> m_catalog;
    QPointer<AppPreferencesController> m_preferences;
    QPointer<PlaylistsController> m_playlists;
    QPointer<PlayerSessionHolder> m_player;
    QPointer<QObject> m_navigator;
};

} // namespace solvanta
