/*
 * Keeps a list of the catalog entries marked as favorites and acts on its rows. A change of
 * catalog or preferences reaches follow(), which stores the inputs and schedules compute(); that
 * filters through runOnWorkerThen and shows the result if no newer change came in. play() and
 * toggleFavorite() take a row of the list as currently shown.
 */
#include "features/favorites/presentation/favorites_view_model.h"

#include "core/follow_controller.h"
#include "core/navigation/navigator.h"
#include "core/worker.h"
#include "features/player/presentation/player_navigation.h"

#include <QSet>

namespace solvanta {

FavoritesViewModel::FavoritesViewModel(QObject* parent)
    : QObject(parent)
    , m_entries(new LibraryEntryListModel(this)) {
}

void FavoritesViewModel::setCatalog(CatalogController* catalog) {
    if (followController(m_catalog, catalog, this, &FavoritesViewModel::follow)) {
        emit catalogChanged();
        follow();
    }
}

void FavoritesViewModel::setPreferences(AppPreferencesController* preferences) {
    if (followController(m_preferences, preferences, this, &FavoritesViewModel::follow)) {
        emit preferencesChanged();
        follow();
    }
}

void FavoritesViewModel::setPlayer(PlayerSessionHolder* player) {
    if (player == m_player) {
        return;
    }
    m_player = player;
    emit playerChanged();
}

void FavoritesViewModel::setNavigator(QObject* navigator) {
    if (navigator == m_navigatorObject) {
        return;
    }
    m_navigatorObject = navigator;
    emit navigatorChanged();
}

QList<IptvEntry> FavoritesViewModel::favoriteEntries(const QList<IptvEntry>& catalog,
                                                     const QStringList& favoriteIds) {
    QList<IptvEntry> out;
    if (favoriteIds.isEmpty()) {
        return out;
    }
    // The result follows the catalog's order, not the order in which favorites were added; ids the
    // catalog lacks drop out.
    const QSet<QString> favorites(favoriteIds.cbegin(), favoriteIds.cend());
    for (const IptvEntry& e : catalog) {
        if (favorites.contains(e.id())) {
            out << e;
        }
    }
    return out;
}

void FavoritesViewModel::follow() {
    const QList<IptvEntry> entries = m_catalog ? m_catalog->state().entries : QList<IptvEntry>();
    const QStringList favorites = m_preferences ? m_preferences->favoriteIds() : QStringList();
    // Sharing a buffer stands for equality and avoids comparing a long catalog. Two empty lists
    // count as the same even if their buffers differ.
    const bool sameEntries =
        entries.isSharedWith(m_sourceEntries) || (entries.isEmpty() && m_sourceEntries.isEmpty());
    // Until a first result has arrived m_ready is false, so even empty, unchanged inputs go on to
    // be computed and announced.
    if (m_ready && sameEntries && favorites == m_favoriteIds) {
        return;
    }
    m_sourceEntries = entries;
    m_favoriteIds = favorites;
    // The flags of the rows on screen change at once, while the rows themselves wait for the new
    // result.
    m_entries->setFavoriteIds(QSet<QString>(favorites.cbegin(), favorites.cend()));
    schedule();
}

void FavoritesViewModel::schedule() {
    // Counts each change, even when a run is already queued, so older results can be recognised.
    // Three changes in one pass of the event loop give three steps but a single compute().
    ++m_generation;
    if (m_scheduled) {
        return;
    }
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &FavoritesViewModel::compute, Qt::QueuedConnection);
}

void FavoritesViewModel::compute() {
    m_scheduled = false;
    const quint64 generation = m_generation;
    // Captures copies of the implicitly shared lists, so the work does not touch members that
    // follow() may replace meanwhile.
    auto work = [entries = m_sourceEntries, ids = m_favoriteIds] {
        return favoriteEntries(entries, ids);
    };
    runOnWorkerThen(this, std::move(work), [this, generation](QList<IptvEntry> favorites) {
        // If run 1 is still filtering when a change raises the generation to 2, its result is
        // dropped here and the later run delivers instead.
        if (generation != m_generation) {
            return;
        }
        m_entries->show(std::move(favorites));
        m_ready = true;
        emit resultChanged();
    });
}

void FavoritesViewModel::play(int row) {
    if (row < 0 || row >= m_entries->rowCount()) {
        return;
    }
    // Held as a copy, so it stays valid whatever addHistory() sets off in the list.
    const IptvEntry entry = m_entries->entryAt(row);
    if (m_preferences) {
        m_preferences->addHistory(entry.id());
    }
    // The cast gives null for an unset navigator or another type of object; the entry is then
    // still added to the history, but no player opens.
    auto* navigator = dynamic_cast<Navigator*>(m_navigatorObject.data());
    if (navigator && m_player) {
        openPlayer(*navigator, *m_player, entry, PlaybackOrigin::movieDetails());
    }
}

void FavoritesViewModel::toggleFavorite(int row) {
    if (m_preferences && row >= 0 && row < m_entries->rowCount()) {
        // Only the preferences change here; the row leaves the list once follow() sees the new
        // ids.
        m_preferences->toggleFavorite(m_entries->entryAt(row).id());
    }
}

} // namespace solvanta
