#include "platform/top_level_window_watcher.h"

#include <QCoreApplication>
#include <QPlatformSurfaceEvent>

#include <utility>

namespace solvanta::platform {

TopLevelWindowWatcher::TopLevelWindowWatcher(std::function<void(WId)> created, QObject* parent)
    : QObject(parent)
    , m_created(std::move(created)) {
    // Qt tells a window that its native surface exists with an event sent through the application.
    QCoreApplication::instance()->installEventFilter(this);
}

bool TopLevelWindowWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceCreated) {
        auto* window = qobject_cast<QWindow*>(watched);
        if (window != nullptr && window->isTopLevel()) {
            m_created(window->winId());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace solvanta::platform
