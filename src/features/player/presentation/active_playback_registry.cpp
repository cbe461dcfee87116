#include "features/player/presentation/active_playback_registry.h"

#include <QFuture>
#include <QPromise>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace solvanta {

namespace {

struct Registration {
    const void* owner;
    ActivePlaybackRegistry::StopAction action;
};

std::vector<Registration>& registrations() {
    static std::vector<Registration> list;
    return list;
}

ActivePlaybackRegistry::TimeoutWaiter& customWaiter() {
    static ActivePlaybackRegistry::TimeoutWaiter waiter;
    return waiter;
}

// Whichever of the action and the time limit ends first opens the gate; the other may still run.
using Gate = std::shared_ptr<QPromise<void>>;

void open(const Gate& gate) {
    if (!gate->future().isFinished()) {
        gate->finish();
    }
}

QCoro::Task<void> runAction(ActivePlaybackRegistry::StopAction action, Gate gate) {
    try {
        if (action) {
            auto stopping = action();
            co_await std::move(stopping);
        }
    } catch (...) {
        // A player that fails to stop must not keep the others running.
    }
    open(gate);
}

QCoro::Task<void> runLimit(ActivePlaybackRegistry::TimeoutWaiter waiter, std::chrono::milliseconds limit,
                           Gate gate) {
    try {
        auto expiry = waiter(limit);
        co_await std::move(expiry);
    } catch (...) {
    }
    open(gate);
}

QCoro::Task<void> runWithin(ActivePlaybackRegistry::StopAction action, std::chrono::milliseconds limit) {
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    QFuture<void> opened = gate->future();
    runAction(std::move(action), gate);
    if (opened.isFinished()) {
        co_return;
    }
    // The real cut-off is a plain timer that goes with this call, so that nothing keeps waiting
    // for the limit once the action has ended in time.
    std::unique_ptr<QTimer> cutOff;
    if (const auto& waiter = customWaiter()) {
        runLimit(waiter, limit, gate);
    } else {
        cutOff = std::make_unique<QTimer>();
        cutOff->setSingleShot(true);
        // A coarse timer may fire early; the cut-off must not come before its time.
        cutOff->setTimerType(Qt::PreciseTimer);
        QObject::connect(cutOff.get(), &QTimer::timeout, [gate] { open(gate); });
        cutOff->start(limit);
    }
    co_await opened;
}

} // namespace

void ActivePlaybackRegistry::registerOwner(const void* owner, StopAction action) {
    auto& list = registrations();
    auto found =
        std::find_if(list.begin(), list.end(), [&](const Registration& r) { return r.owner == owner; });
    if (found != list.end()) {
        found->action = std::move(action);
    } else {
        list.push_back({owner, std::move(action)});
    }
}

void ActivePlaybackRegistry::unregisterOwner(const void* owner) {
    auto& list = registrations();
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const Registration& r) { return r.owner == owner; }),
        list.end());
}

QCoro::Task<void> ActivePlaybackRegistry::stopAll() {
    // Owners that come or go while the actions run do not change what this call stops.
    std::vector<StopAction> snapshot;
    snapshot.reserve(registrations().size());
    for (const Registration& r : registrations()) {
        snapshot.push_back(r.action);
    }
    for (StopAction& action : snapshot) {
        auto stopping = runWithin(std::move(action), stopTimeout);
        co_await std::move(stopping);
    }
}

int ActivePlaybackRegistry::count() {
    return static_cast<int>(registrations().size());
}

bool ActivePlaybackRegistry::isRegistered(const void* owner) {
    const auto& list = registrations();
    return std::any_of(list.begin(), list.end(), [&](const Registration& r) { return r.owner == owner; });
}

void ActivePlaybackRegistry::setTimeoutWaiter(TimeoutWaiter waiter) {
    customWaiter() = std::move(waiter);
}

} // namespace solvanta
