# Cross-compiles the plain Win32 units of the Windows host on Debian with MinGW-w64 and runs their
# tests under Wine (preset "win"). The posix thread model is the one with std::thread and
# std::mutex; static linking leaves the programs free of MinGW's run-time libraries, so Wine needs
# nothing beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian puts the 64-bit loader outside PATH.
find_program(SOLVANTA_WINE NAMES wine64 wine-stable wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(SOLVANTA_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(SOLVANTA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SOLVANTA_WINE})
endif()
