#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace solvanta {

// A one-shot timer for the next reconnect of one player: at most one reconnect is pending, and an
// action scheduled before a `cancel` never runs, even when its timer had already fired. Owned by
// one player page or live preview; use on the UI thread.
class ReconnectScheduler : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>()>;

    explicit ReconnectScheduler(QObject* parent = nullptr);
    ~ReconnectScheduler() override;

    // True when the action was scheduled; false when a reconnect is already pending (the pending
    // one stays and this request is dropped). A failure of the action is swallowed: the player
    // reports its own failures.
    bool schedule(std::chrono::milliseconds delay, Action action);
    // Forgets any pending reconnect.
    void cancel();

    bool isPending() const { return !m_timer.isNull(); }
    int generation() const { return m_generation; }

private:
    void fire(int generation, const Action& action);

    QPointer<QTimer> m_timer;
    int m_generation = 0;
};

} // namespace solvanta
