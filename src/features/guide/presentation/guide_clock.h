#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace solvanta {

// The time a page shows its programmes at, and one signal at every full minute of the wall clock,
// when progress bars move and a programme that ended gives way to the next. One per page, however
// many rows read it. Use on the UI thread.
class GuideClock : public QObject {
    Q_OBJECT

public:
    // A fixed or stepped time for tests; none restores the system clock.
    static void setNowOverride(std::optional<std::function<QDateTime()>> now);

    explicit GuideClock(QObject* parent = nullptr);

    QDateTime now() const;
    // Signals now (a minute has passed); also what tests call after moving the time override.
    void tick();

signals:
    void ticked();

private:
    void arm();

    QTimer m_timer;
};

} // namespace solvanta
