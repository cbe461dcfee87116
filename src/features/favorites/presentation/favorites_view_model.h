#pragma once

#include "features/catalog/presentation/catalog_controller.h"
#include "features/catalog/presentation/library_entry_list_model.h"
#include "features/player/presentation/player_session_holder.h"
#include "features/settings/presentation/app_preferences_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace solvanta {

// The favorites page: the catalog entries whose id is a favorite, of any type, in catalog order
// (favorite ids that match no entry of the current catalog are not shown). Recomputed once per
// change of the catalog's entries or of the favorites, on a worker; an answer that arrives after a
// newer change is dropped. A tile plays its entry (history first, then the player with the origin
// movieDetails); its star removes the favorite, so the tile leaves with the next result.
class FavoritesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::CatalogController* catalog READ catalog WRITE setCatalog NOTIFY catalogChanged FINAL)
    Q_PROPERTY(solvanta::AppPreferencesController* preferences READ preferences WRITE setPreferences NOTIFY
                   preferencesChanged FINAL)
    Q_PROPERTY(solvanta::PlayerSessionHolder* player READ player WRITE setPlayer NOTIFY playerChanged FINAL)
    // The router (a Navigator) that shows the player.
    Q_PROPERTY(QObject* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged FINAL)
    Q_PROPERTY(solvanta::LibraryEntryListModel* entries READ entries CONSTANT FINAL)
    Q_PROPERTY(int count READ count NOTIFY resultChanged FINAL)
    Q_PROPERTY(bool ready READ ready NOTIFY resultChanged FINAL)

public:
    explicit FavoritesViewModel(QObject* parent = nullptr);

    CatalogController* catalog() const { return m_catalog; }
    void setCatalog(CatalogController* catalog);
    AppPreferencesController* preferences() const { return m_preferences; }
    void setPreferences(AppPreferencesController* preferences);
    PlayerSessionHolder* player() const { return m_player; }
    void setPlayer(PlayerSessionHolder* player);
    QObject* navigator() const { return m_navigatorObject; }
    void setNavigator(QObject* navigator);
    LibraryEntryListModel* entries() const { return m_entries; }
    int count() const { return m_entries->count(); }
    bool ready() const { return m_ready; }

    // Adds the row's entry to the history and opens the player on it.
    Q_INVOKABLE void play(int row);
    Q_INVOKABLE void toggleFavorite(int row);

    // The entries of `catalog` whose id is in `favoriteIds`, in catalog order.
    static QList<IptvEntry> favoriteEntries(const QList<IptvEntry>& catalog, const QStringList& favoriteIds);

signals:
    void catalogChanged();
    void preferencesChanged();
    void playerChanged();
    void navigatorChanged();
    void resultChanged();

private:
    void follow();
    void schedule();
    void compute();

    QPointer<CatalogController> m_catalog;
    QPointer<AppPreferencesController> m_preferences;
    QPointer<PlayerSessionHolder> m_player;
    QPointer<QObject> m_navigatorObject;
    LibraryEntryListModel* m_entries;

    QList<IptvEntry> m_sourceEntries;
    QStringList m_favoriteIds;
    quint64 m_generation = 0;
    bool m_scheduled = false;
    bool m_ready = false;
};

} // namespace solvanta
