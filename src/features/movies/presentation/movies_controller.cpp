/*
 * Flips ids in one process-wide set of favorites and signals after each flip.
 */
#include "features/movies/presentation/movies_controller.h"

namespace solvanta {

MoviesController& MoviesController::instance() {
    static MoviesController* controller = new MoviesController();
    return *controller;
}

void MoviesController::toggleFavorite(const QString& id) {
    MoviesState next = m_state;
    // remove() returns whether the id was present, which decides the direction.
    if (!next.favoriteIds.remove(id)) {
        next.favoriteIds.insert(id);
    }
    m_state = std::move(next);
    emit stateChanged();
}

} // namespace solvanta
