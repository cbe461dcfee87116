#!/usr/bin/env bash
# Renders the application frame, and the home and detail pages over a fixture catalog with artwork
# from a loopback web server, at 1280 x 720 and 900 x 720, in German and in Arabic, into PNG
# files in the folder given as the only argument, in a virtual X display.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 <output folder>" >&2
  exit 2
fi
out="$(realpath -m "$1")"
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
preset="${SOLVANTA_PRESET:-dev}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target solvanta-screenshots -j2
exec xvfb-run -a -s "-screen 0 1920x1080x24" "build/$preset/bin/solvanta-screenshots" "$out"
