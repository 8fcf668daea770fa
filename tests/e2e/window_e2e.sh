#!/usr/bin/env bash
# Drives the real window under a virtual X server of its own: finds it by title, checks its
# size, takes screenshots, types into it, kills and restarts it, runs the samples through
# an operation, then closes it.
# Usage: window_e2e.sh QUENDRY X11_WINDOW_TOOL SCREENSHOT_FOLDER
set -euo pipefail
quendry=$1
tool=$2
shots=$3

work=$(mktemp -d)
pid=""
xvfb_pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "window_e2e: $*" >&2
  exit 1
}

source "$(dirname "$0")/window_session.sh"
start_x_display

# A user of our own, so nothing reaches the real user's desktop or settings.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime XDG_STATE_HOME=$work/state
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
settings=$XDG_CONFIG_HOME/Ostrafell/Quendry.conf

# First start: the window, its size, what was stored.
start
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 536 ] && [ "$HEIGHT" = 468 ] || fail "window is ${WIDTH}x${HEIGHT}, not 536x468"
"$tool" grab "$wid" "$shots/quendry_first_start.png"
[ -s "$shots/quendry_first_start.png" ] || fail "no screenshot"
wait_for_setting "Combo1=0"
wait_for_setting "Text2=$HOME/"  # no desktop folder: the home folder
grep -q '^Snapshot=.' "$settings" || fail "the sample list was not recorded"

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

# A folder tree added by extension through the real prompt and folder dialog.
tree=$work/tree
mkdir -p "$tree/sub"
echo '<a/>' >"$tree/a.xml"
echo '<b/>' >"$tree/sub/b.xml"
echo 'x' >"$tree/notes.txt"
xdotool mousemove --window "$wid" 400 197 click 1  # Add All XML Files In Folder
wait_for_window '^Quendry$' 2                      # the prompt, pre-filled with xml
sleep 0.5
xdotool key Return
wait_for_window '^Please select folder:$'
sleep 0.5
xdotool type --delay 20 "$tree"
xdotool key Return
wait_for_setting "Extension=xml"
wait_for_setting "LastFolder=$tree"
sleep 1
"$tool" grab "$wid" "$shots/quendry_folder_added.png"

# One run over that tree and the samples: load the samples (No to opening their folder),
# then remove the text "Overlay" into a folder of our own. Positions come from the fixed
# layout.
samples=$(dirname "$quendry")/Samples
out=$work/out
mkdir "$out"
xdotool mousemove --window "$wid" 400 230 click 1  # Load Sample/Example Files
wait_for_window '^Quendry$' 2  # the question about the samples folder
sleep 0.5
xdotool key Escape  # No
wait_for_dialog_closed "question"
xdotool mousemove --window "$wid" 316 307 click 1  # the operation chooser opens
sleep 0.5
xdotool key Down Down Return  # "Remove those characters"
wait_for_setting "Combo1=2"
xdotool mousemove --window "$wid" 245 367 click 1  # the output folder box
xdotool key ctrl+a
xdotool type --delay 20 "$out/"
wait_for_setting "Text2=$out/"
"$tool" grab "$wid" "$shots/quendry_ready_to_run.png"
xdotool mousemove --window "$wid" 268 411 click 1  # Start Removing
wait_for_window '^Quendry$' 2  # "Done."
sleep 0.5
dialog=$(xdotool search --onlyvisible --name '^Quendry$' | grep -vx "$wid" | head -n 1)
"$tool" grab "$dialog" "$shots/quendry_done.png"
xdotool key Return
wait_for_dialog_closed '"Done." message'
# The README's picture of the window (make screenshot), once it has repainted.
sleep 0.5
"$tool" grab "$wid" "$shots/quendry_after_run.png"
count=0
for input in "$tree/a.xml" "$tree/sub/b.xml" "$samples"/*; do
  name=${input##*/}
  [ -f "$out/$name" ] || fail "no output for $input"
  # The same text with "Overlay" cut out in any letter case, every line ending in CR LF.
  expected=$(sed 's/\r$//; s/overlay//gI; s/$/\r/' "$input" | md5sum)
  [ "$(md5sum <"$out/$name")" = "$expected" ] || fail "the output for $input is not as expected"
  count=$((count + 1))
done
[ "$count" -ge 5 ] || fail "only $((count - 2)) samples beside the program"
[ "$(ls "$out" | wc -l)" = "$count" ] || fail "unexpected files in the output folder: $(ls "$out")"

# Closing the window ends the program.
"$tool" close "$wid"
for _ in $(seq 150); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then fail "program still running after its window was closed"; fi
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "program ended with status $status"
source "$(dirname "$0")/desktop_variants.sh"
echo "window_e2e: passed; screenshots in $shots"
