#!/usr/bin/env bash
# The real window under a virtual X server, from the keyboard and as a screen reader sees
# it: every control the Tab key reaches is named on the accessibility bus; Return presses
# the focused button; the file and folder dialogs open large, the open-files dialog takes
# a typed name of a file that does not exist and remembers the size given it; Escape closes
# every box and dialog, the dialogs' own boxes too.
# Usage: keyboard_e2e.sh QUENDRY E2E_FOLDER
set -euo pipefail
quendry=$1
e2e=$2
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
pid=""
xvfb_pid=""
bus_pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi
  # The accessibility bus the session bus started for us goes with it.
  if [ -n "$bus_pid" ]; then kill "$bus_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "keyboard_e2e: $*" >&2
  exit 1
}

source "$e2e/window_session.sh"
start_x_display

# A user of our own, with a session bus of our own for the accessibility bus to start on.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime XDG_STATE_HOME=$work/state
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Ostrafell" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus_pid"
bus_pid=$(cat "$work/bus_pid")
DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
# Qt serves the accessibility bus once a screen reader is running; none runs here.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM
settings=$XDG_CONFIG_HOME/Ostrafell/Quendry.conf
mkdir "$work/picks"

# The newest visible window titled PATTERN other than the main window: its id in WINDOW,
# its size in WIDTH and HEIGHT.
newest_window() {
  eval "$(xdotool getwindowgeometry --shell \
    "$(xdotool search --onlyvisible --name "$1" | grep -vx "$wid" | tail -n 1)")"
}

key() {
  xdotool key "$@"
  sleep 0.3
}

started=$(date +%s)
# The open-files dialog starts in the folder the program starts in.
cd "$work/picks"
start
# No window manager gives the window the keyboard; the test does.
xdotool windowfocus --sync "$wid"

# Once round the tab order, back to the output folder box, as a screen reader hears it.
"$here/accessible_window.py" quendry tab 10 >"$work/tabbed" ||
  fail "the accessibility bus did not answer"
tooltip="Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names."
expected="push button	...	
push button	Start Removing	
tree	XML File(s)	$tooltip
push button	Add XML Files	
push button	Add All XML Files In Folder	
push button	Clear List	
push button	Load Sample/Example Files	
text	If file contains	
combo box	Then	
text	Save Results To This Folder	"
[ "$(cat "$work/tabbed")" = "$expected" ] ||
  fail "controls as a screen reader hears them: $(cat "$work/tabbed")"

# Return on "Add XML Files" opens its dialog, large enough for its columns.
open_title='^Add File\(s\) - Hold Ctrl to select multiple files$'
key Tab Tab Tab Tab
key Return
wait_for_window "$open_title"
newest_window "$open_title"
[ "$WIDTH" -gt 700 ] && [ "$HEIGHT" -gt 430 ] || fail "the open-files dialog is ${WIDTH}x${HEIGHT}"
# A size given to it is kept; a name typed for a file that does not exist is taken.
xdotool windowsize --sync "$WINDOW" 900 640
sleep 0.3
xdotool type --delay 20 "$work/nope.xml"
key Return
wait_for_closed "$open_title" 0 "the open-files dialog"
wait_for_setting "OpenFilesDialogSize=900x640"
[ "$("$here/accessible_window.py" quendry entries 'XML File(s)')" = "$work/nope.xml" ] ||
  fail "the typed name was not added"

# It opens at that size again; Escape closes it.
key Return
wait_for_window "$open_title"
newest_window "$open_title"
[ "${WIDTH}x$HEIGHT" = 900x640 ] || fail "the open-files dialog came back at ${WIDTH}x$HEIGHT"
key Escape
wait_for_closed "$open_title" 0 "the open-files dialog"

# "Add All XML Files In Folder": Escape closes its prompt; Return takes it, then Escape
# closes the folder dialog's own box for a folder that does not exist, and the dialog.
key Tab
key Return
wait_for_window '^Quendry$' 2
key Escape
wait_for_dialog_closed "extension prompt"
key Return
wait_for_window '^Quendry$' 2
key Return
wait_for_window '^Please select folder:$'
newest_window '^Please select folder:$'
[ "$WIDTH" -gt 700 ] && [ "$HEIGHT" -gt 430 ] || fail "the folder dialog is ${WIDTH}x${HEIGHT}"
xdotool type --delay 20 "$work/no such folder"
key Return
wait_for_window '^Please select folder:$' 2
key Escape
wait_for_closed '^Please select folder:$' 1 "the folder dialog's box"
key Escape
wait_for_closed '^Please select folder:$' 0 "the folder dialog"

# Load Sample/Example Files asks whether to open their folder: Escape says No.
key Tab Tab
key Return
wait_for_window '^Quendry$' 2
key Escape
wait_for_dialog_closed "samples question"

kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
pid=""
echo "keyboard_e2e: passed in $(($(date +%s) - started)) s"
