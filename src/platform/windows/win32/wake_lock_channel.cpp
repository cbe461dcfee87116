#include "platform/windows/win32/wake_lock_channel.h"

#include <utility>

namespace solvanta::platform::win32 {

WakeLockChannel::WakeLockChannel(SetExecutionState setState)
    : m_setState(std::move(setState)) {
}

ChannelReply WakeLockChannel::answer(std::string_view method, const ChannelValue& argument) {
    if (method != "setKeepAwake") {
        return ChannelReply::notImplemented();
    }
    const bool* requested = std::get_if<bool>(&argument);
    if (requested == nullptr) {
        return ChannelReply::error("invalid_argument", "Expected a boolean");
    }
    // ES_CONTINUOUS replaces the thread's whole state, so asking twice is harmless; a zero result
    // (refused) is not an error for the caller, it only keeps the old state.
    if (m_setState(*requested ? keepAwakeState : releasedState) != 0) {
        m_keepsAwake = *requested;
    }
    return ChannelReply::success();
}

} // namespace solvanta::platform::win32
