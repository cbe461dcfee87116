#!/bin/sh
# Runs a test inside a private D-Bus session with a freshly unlocked GNOME keyring, so the Secret
# Service is real but nothing touches the user's own keyring. Without the tools the test runs as is
# and skips itself.
test_binary="$1"
shift
if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
  exec "$test_binary" "$@"
fi
# No display: with one, a locked keyring opens its unlock prompt there, nobody answers it, and the
# keyring library holds every later request of the process behind that prompt.
unset DISPLAY WAYLAND_DISPLAY
keyring_home=$(mktemp -d)
trap 'rm -rf "$keyring_home"' EXIT
XDG_DATA_HOME="$keyring_home" HOME="$keyring_home" dbus-run-session -- sh -c '
  printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  SOLVANTA_KEYRING_SESSION=1 "$@"' sh "$test_binary" "$@"
