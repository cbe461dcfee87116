#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace solvanta {

// The demonstration series' state of this run: starred series and the chosen season of each.
// Nothing of it is stored.
struct SeriesState {
    QString searchText;
    QSet<QString> favoriteIds;
    QHash<QString, int> selectedSeasons; // series id -> season index
};

// Holds the demonstration series' state for the whole run and publishes a new state on every
// change. UI thread only.
class SeriesController : public QObject {
    Q_OBJECT
public:
    static SeriesController& instance();

    const SeriesState& state() const { return m_state; }
    void selectSeason(const QString& id, int index);
    void toggleFavorite(const QString& id);

signals:
    void stateChanged();

private:
    SeriesController() = default;
    SeriesState m_state;
};

} // namespace solvanta
