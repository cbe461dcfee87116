#pragma once

#include "platform/channel_value.h"

#include <windows.h>

#include <functional>
#include <string_view>

namespace solvanta::platform::win32 {

// Answers "solvanta/wake_lock" on Windows: "setKeepAwake" with true keeps the display on and the
// system awake while a video plays; false lets them sleep again. Like the desktop handler it always
// succeeds for a boolean: a system that refuses simply sleeps as before. Errors: "invalid_argument"
// ("Expected a boolean"); other methods: not implemented.
// The execution state belongs to the calling thread, so every call must come from the one thread
// that lives for the run (the UI thread).
class WakeLockChannel {
public:
    using SetExecutionState = std::function<EXECUTION_STATE(EXECUTION_STATE)>;

    // `setState` stands for SetThreadExecutionState; tests pass a recorder.
    explicit WakeLockChannel(SetExecutionState setState = &SetThreadExecutionState);

    ChannelReply answer(std::string_view method, const ChannelValue& argument);
    bool keepsAwake() const { return m_keepsAwake; }

private:
    SetExecutionState m_setState;
    bool m_keepsAwake = false;
};

// The states asked for while playing, and when playback ends.
inline constexpr EXECUTION_STATE keepAwakeState = ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED;
inline constexpr EXECUTION_STATE releasedState = ES_CONTINUOUS;

} // namespace solvanta::platform::win32
