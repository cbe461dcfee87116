/*
 * Gives a debugged program without a parent console one of its own, and points stdout and stderr
 * at it.
 */
#include "platform/windows/win32/debug_console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace solvanta::platform::win32 {

bool attachDebugConsole() {
    // Attaching is tried first, so a parent console wins even under a debugger.
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent()) {
        return false;
    }
    if (!AllocConsole()) {
        return false;
    }
    FILE* reopened = nullptr;
    const bool outputReopened = freopen_s(&reopened, "CONOUT$", "w", stdout) == 0;
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0 && outputReopened) {
        // Standard error then writes where standard output does.
        _dup2(_fileno(stdout), _fileno(stderr));
    }
    std::ios::sync_with_stdio(true);
    return true;
}

} // namespace solvanta::platform::win32
