#!/usr/bin/env bash
# Runs a command on the X display given in $DISPLAY (an Xvfb of xvfb-run)
# as on an examiner's desktop: the openbox window manager and a tint2 panel
# at the bottom of the screen. Waits until the window manager runs and the
# panel has reserved its strip, runs the command with Qt on X11, then ends
# the panel and the window manager it started.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${DISPLAY:?needs an X display}"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
# Private configuration and runtime folders, so nothing of the user's is read.
home=$(mktemp -d)
trap 'cleanup; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

openbox --sm-disable >"$home/openbox.log" 2>&1 &
pids+=($!)
# The window manager is up once it names itself on the root window.
wm=0
for _ in $(seq 100); do
  if xdotool get_desktop >/dev/null 2>&1; then wm=1; break; fi
  sleep 0.1
done
if [ "$wm" != 1 ]; then
  echo "run-on-desktop: the window manager did not start" >&2
  cat "$home/openbox.log" >&2
  exit 1
fi

tint2 -c "$here/tint2rc" >"$home/tint2.log" 2>&1 &
pids+=($!)
if ! timeout 20 xdotool search --sync --limit 1 --name '^tint2$' >/dev/null 2>&1; then
  echo "run-on-desktop: the panel did not start" >&2
  cat "$home/tint2.log" >&2
  exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
