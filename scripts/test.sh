#!/usr/bin/env bash
# Installs what is missing, builds Solvanta with warnings as errors and runs every test. Tests that
# need OpenGL run in a virtual X display; the others use the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
preset="${SOLVANTA_PRESET:-dev}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
cd "build/$preset"
exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --timeout 600 -j2 "$@"
