#!/usr/bin/env bash
# Renders the application frame, the playlist pages, the settings page, the player page, the movie
# and series libraries, the favorites page, the home page and the movie and series detail pages at
# window sizes from 900 x 720 to full HD, in German and in Arabic, into PNG files in the folder
# given as the only argument, in a virtual X display.
# The pages show sample data from a temporary data directory of the tool's own (a fixture catalog
# with artwork from a loopback server), never the user's.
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
# Off the network, as the tests: the sample playlists' made-up hosts are never looked up.
exec scripts/loopback-only.sh xvfb-run -a -s "-screen 0 1920x1080x24" "build/$preset/bin/solvanta-screenshots" "$out"
