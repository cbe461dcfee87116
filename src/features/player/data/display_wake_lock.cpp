#include "features/player/data/display_wake_lock.h"

#include "core/channels/method_channel.h"

namespace solvanta {

namespace {

QCoro::Task<void> send(bool keepAwake) {
    try {
        co_await channels::MethodChannelRegistry::call(DisplayWakeLock::channel, DisplayWakeLock::method,
                                                       QVariant(keepAwake));
    } catch (...) {
        // A display that may blank is no reason to disturb playback.
    }
}

} // namespace

DisplayWakeLock::DisplayWakeLock(QObject* parent)
    : QObject(parent) {
}

DisplayWakeLock::~DisplayWakeLock() {
    setKeepAwake(false);
}

void DisplayWakeLock::setKeepAwake(bool keepAwake) {
    if (keepAwake == m_keepAwake) {
        return;
    }
    m_keepAwake = keepAwake;
    // Runs to its end on its own; nobody waits for the host.
    send(keepAwake);
}

} // namespace solvanta
