#!/usr/bin/env bash
# Drives the real window under the X server that xvfb-run provides: finds it by title,
# checks its size, takes screenshots, types into it, kills and restarts it, then closes it.
# Usage: window_e2e.sh QUENDRY X11_WINDOW_TOOL SCREENSHOT_FOLDER
set -euo pipefail
quendry=$1
tool=$2
shots=$3

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A user of our own, so nothing reaches the real user's desktop or settings.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
settings=$XDG_CONFIG_HOME/Ostrafell/Quendry.conf

fail() {
  echo "window_e2e: $*" >&2
  exit 1
}

start() {
  "$quendry" &
  pid=$!
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --name '^Quendry$' 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no visible window titled Quendry"
  sleep 1  # let it paint
}

wait_for_setting() {
  for _ in $(seq 100); do
    grep -qxF "$1" "$settings" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "setting '$1' not stored in $settings"
}

# First start: the window, its size, what was stored.
start
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 536 ] && [ "$HEIGHT" = 468 ] || fail "window is ${WIDTH}x${HEIGHT}, not 536x468"
"$tool" grab "$wid" "$shots/quendry_first_start.png"
[ -s "$shots/quendry_first_start.png" ] || fail "no screenshot"
wait_for_setting "Combo1=0"
wait_for_setting "Text2=$HOME/Desktop/"

# Typing into the condition box stores it at once; a kill loses nothing already shown.
xdotool mousemove --window "$wid" 300 279 click 1
xdotool type --delay 40 Overlay
wait_for_setting "Text1=Overlay"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""

start
"$tool" grab "$wid" "$shots/quendry_restarted.png"
wait_for_setting "Text1=Overlay"

# Closing the window ends the program.
"$tool" close "$wid"
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then fail "program still running after its window was closed"; fi
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "program ended with status $status"
echo "window_e2e: passed; screenshots in $shots"
