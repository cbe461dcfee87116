#!/usr/bin/env bash
# Installs what is missing, checks the formatting of every C++ file, builds Solvanta with warnings
# as errors, lints every QML module (a warning fails) and runs every test. Tests that need OpenGL
# run in a virtual X display; the others use the offscreen platform. The Win32 units of the Windows
# program are cross-compiled with MinGW-w64 (build/win) and their tests run under Wine, also in a
# virtual X display, since Wine needs one for windows. Every test runs without a network but for
# the loopback interface.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
preset="${SOLVANTA_PRESET:-dev}"

echo "Checking the formatting of the C++ files"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"

echo "Linting the QML modules"
cmake --build --preset "$preset" --target all_qmllint

echo "Building the Win32 units with MinGW-w64 and testing them under Wine"
cmake --preset win >/dev/null
cmake --build --preset win
scripts/loopback-only.sh xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset win

# The tests run where only the loopback interface exists (scripts/loopback-only.sh).
cd "build/$preset"
exec ../../scripts/loopback-only.sh xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --output-on-failure --timeout 600 -j2 "$@"
