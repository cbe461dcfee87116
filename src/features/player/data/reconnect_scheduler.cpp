#include "features/player/data/reconnect_scheduler.h"

namespace solvanta {

namespace {

// Runs the action to its end without letting a failure escape into the event loop.
QCoro::Task<void> runDetached(ReconnectScheduler::Action action) {
    try {
        auto reconnecting = action();
        co_await std::move(reconnecting);
    } catch (...) {
    }
}

} // namespace

ReconnectScheduler::ReconnectScheduler(QObject* parent)
    : QObject(parent) {
}

ReconnectScheduler::~ReconnectScheduler() {
    cancel();
}

bool ReconnectScheduler::schedule(std::chrono::milliseconds delay, Action action) {
    if (m_timer) {
        return false;
    }
    const int generation = m_generation;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, timer, generation, action = std::move(action)]() {
        // The timer field is cleared before the action runs, so the action may schedule the next
        // reconnect itself.
        if (m_timer == timer) {
            m_timer.clear();
        }
        timer->deleteLater();
        fire(generation, action);
    });
    m_timer = timer;
    timer->start(delay);
    return true;
}

void ReconnectScheduler::cancel() {
    ++m_generation;
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
    }
    m_timer.clear();
}

void ReconnectScheduler::fire(int generation, const Action& action) {
    if (generation != m_generation || !action) {
        return;
    }
    runDetached(action);
}

} // namespace solvanta
