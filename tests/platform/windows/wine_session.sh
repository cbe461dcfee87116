#!/usr/bin/env bash
# The Wine session of the Win32 unit tests. "start" prepares the prefix (once: a fresh prefix set
# to Windows 10, with Wine itself placing the windows, since the display of the tests has no window
# manager to maximise them) and leaves a keep-alive process running in it; "stop" ends every process of the
# prefix and waits for the server to go. Everything Wine prints goes to a log beside the prefix,
# since a background process holding the test's output open would keep CTest waiting.
# Usage: wine_session.sh start|stop WINE WINESERVER KEEP_ALIVE_EXE
set -euo pipefail
action=$1 wine=$2 wineserver=$3 keep_alive=$4
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
log="$WINEPREFIX.log"
case "$action" in
  start)
    if [ ! -f "$WINEPREFIX/.solvanta-ready" ]; then
      mkdir -p "$WINEPREFIX"
      timeout 180 "$wine" wineboot --init >>"$log" 2>&1 || { cat "$log"; exit 1; }
      timeout 60 "$wine" reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f >>"$log" 2>&1 ||
        { cat "$log"; exit 1; }
      timeout 60 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >>"$log" 2>&1 ||
        { cat "$log"; exit 1; }
      touch "$WINEPREFIX/.solvanta-ready"
    fi
    setsid "$wine" "$keep_alive" </dev/null >>"$log" 2>&1 &
    # The keep-alive has started once the server runs its process.
    for _ in $(seq 100); do
      if timeout 10 "$wine" cmd /c exit 0 </dev/null >>"$log" 2>&1; then exit 0; fi
      sleep 0.1
    done
    cat "$log"
    exit 1
    ;;
  stop)
    timeout 30 "$wineserver" -k >>"$log" 2>&1 || true
    timeout 30 "$wineserver" -w >>"$log" 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop WINE WINESERVER KEEP_ALIVE_EXE" >&2
    exit 2
    ;;
esac
