#!/usr/bin/env bash
# Installs what is missing, builds Solvanta and starts it. A fresh data directory starts on the
# built-in demo playlist.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset dev >/dev/null
cmake --build --preset dev --target solvanta
exec build/dev/bin/solvanta "$@"
