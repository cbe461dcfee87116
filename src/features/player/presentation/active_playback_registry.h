#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace solvanta {

// The process-wide list of stop actions of every running player (the player page and the live
// preview). The frame stops them all before it changes section, so that no stream keeps playing
// behind the new page. Knows nothing about players; use on the UI thread.
class ActivePlaybackRegistry {
public:
    using StopAction = std::function<QCoro::Task<void>()>;
    // Completes after the given time; replaceable so that tests can drive the cut-off themselves.
    using TimeoutWaiter = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    // The longest stopAll waits for one action before it moves on to the next.
    static constexpr std::chrono::milliseconds stopTimeout{3000};

    // Adds the owner's action, or replaces it in place when the owner is already registered.
    // Owners are compared by identity.
    static void registerOwner(const void* owner, StopAction action);
    // Removes the owner's action; an owner that is not registered is no error.
    static void unregisterOwner(const void* owner);
    // Runs the actions registered when it starts, one after another in registration order, each
    // for at most `stopTimeout`. Failures and time-outs are swallowed; an action that times out
    // is not cancelled. Never fails.
    static QCoro::Task<void> stopAll();

    static int count();
    static bool isRegistered(const void* owner);
    // A null waiter restores the real timer.
    static void setTimeoutWaiter(TimeoutWaiter waiter);
};

} // namespace solvanta
