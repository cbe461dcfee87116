#pragma once

class QDir;
class QQmlEngine;

namespace solvanta::screenshots {

// The home page with its rows filled from the fixture, the detail pages of a catalog movie and of
// a catalog series with two seasons, in German and Arabic at 1280 x 720 and 900 x 720, and the
// demonstration movie and series at 1280 x 720. Needs the library fixture loaded; each shot waits
// until its page shows the fixture's content. Returns the number of shots that failed.
int renderLibraryPageShots(QQmlEngine& engine, const QDir& out);

} // namespace solvanta::screenshots
