// Keeps one process alive in the Wine prefix of the tests, so that each test program starts in a
// fraction of a second instead of booting Wine's services again. The cleanup of the test run ends
// it; should that never come, it ends by itself.
#include <windows.h>

int wmain() {
    constexpr DWORD longestLife = 30 * 60 * 1000;
    Sleep(longestLife);
    return 0;
}
