#pragma once

#include "platform/top_level_window_watcher.h"

#include <QAbstractNativeEventFilter>

namespace solvanta::host {

// Keeps the title bar of the program's windows dark (caption in the page background, white
// caption text) whatever the Windows theme: set when a window's native window is made, before it
// shows, and again after each message on which Windows may repaint frames in its own theme. Made
// in main after the application object, so it goes before it.
class DarkTitleBar final : public QAbstractNativeEventFilter {
public:
    DarkTitleBar();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    platform::TopLevelWindowWatcher m_watcher;
};

} // namespace solvanta::host
