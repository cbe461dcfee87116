/*
 * Each change edits a copy of the state, stores it back and only then signals, so listeners read
 * the finished state.
 */
#include "features/series/presentation/series_controller.h"

namespace solvanta {

SeriesController& SeriesController::instance() {
    static SeriesController* controller = new SeriesController();
    return *controller;
}

void SeriesController::selectSeason(const QString& id, int index) {
    SeriesState next = m_state;
    next.selectedSeasons.insert(id, index);
    m_state = std::move(next);
    emit stateChanged();
}

void SeriesController::toggleFavorite(const QString& id) {
    SeriesState next = m_state;
    // A failed remove means the id was absent, so one lookup decides the direction.
    if (!next.favoriteIds.remove(id)) {
        next.favoriteIds.insert(id);
    }
    m_state = std::move(next);
    emit stateChanged();
}

} // namespace solvanta
