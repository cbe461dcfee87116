#pragma once

#include <QObject>
#include <QWindow>

#include <functional>

namespace solvanta::platform {

// Calls `created` with the native handle of every top-level window of the application as soon as
// that native window exists (before it is first shown), for settings that only the operating
// system's window takes, such as the colours of its title bar. Lives as long as the application.
class TopLevelWindowWatcher final : public QObject {
public:
    explicit TopLevelWindowWatcher(std::function<void(WId)> created, QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(WId)> m_created;
};

} // namespace solvanta::platform
