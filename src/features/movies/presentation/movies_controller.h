#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace solvanta {

// Which demonstration movies the user starred in this run. Only the demonstration pages read it;
// nothing of it is stored, so the stars are gone after a restart.
struct MoviesState {
    QString searchText;
    QSet<QString> favoriteIds;
};

// Holds the demonstration movies' state for the whole run (starting with no favorites) and
// publishes a new state on every change. UI thread only.
class MoviesController : public QObject {
    Q_OBJECT
public:
    static MoviesController& instance();

    const MoviesState& state() const { return m_state; }
    bool isFavorite(const QString& id) const { return m_state.favoriteIds.contains(id); }
    // Adds the id to the favorites, or removes it when it is there.
    void toggleFavorite(const QString& id);

signals:
    void stateChanged();

private:
    MoviesController() = default;
    MoviesState m_state;
};

} // namespace solvanta
