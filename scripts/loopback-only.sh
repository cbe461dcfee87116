#!/usr/bin/env bash
# Runs a command in a network of its own that has only the loopback interface: nothing it starts
# can reach another machine or even ask a name server, so the tests and benchmarks talk to their
# loopback servers and nowhere else. Root gets the network namespace alone; another user gets it
# inside a user namespace of its own. Where the system allows neither, the command runs with the
# machine's network, with a note.
set -euo pipefail
if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
  exec unshare --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
if unshare --user --map-root-user --net true 2>/dev/null; then
  exec unshare --user --map-root-user --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
echo "note: no network namespace on this system; running with the machine's network" >&2
exec "$@"
