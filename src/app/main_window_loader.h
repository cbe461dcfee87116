#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace solvanta {

// Loads the main window hidden and shows it only once its whole first scene exists. Qt Quick draws
// a window's first frame while it is being exposed, so the user never sees an empty or half-built
// frame. Returns nullptr, with nothing shown, when the window cannot be created.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine);

} // namespace solvanta
