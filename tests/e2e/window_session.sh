# What the end-to-end tests of the window share, sourced by each. They provide $work and
# a fail function, $quendry before starting it and $settings before waiting for a setting.
# start_x_display starts a virtual X server of the test's own, keeps its pid in xvfb_pid and
# exports DISPLAY.

# A display number of our own, away from those just left by other runs: a server that is
# still shutting down may remove the socket of a new one on its old number.
start_x_server() {
  local display=$((100 + RANDOM % 900))
  [ -e "/tmp/.X$display-lock" ] && return 1
  : >"$work/display"
  Xvfb ":$display" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
    3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  return 1
}

start_x_display() {
  for _ in $(seq 10); do start_x_server && break; done
  [ -n "$xvfb_pid" ] || fail "the X server did not start: $(cat "$work/xvfb.log" 2>/dev/null)"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# Starts $quendry and waits for its window: its pid in pid, the window in wid. Under heavy
# load the X connection of a new client is now and then refused although the server is up;
# such a launch is tried again.
start() {
  for attempt in 1 2 3; do
    "$quendry" 2>"$work/quendry.err" &
    pid=$!
    wid=""
    for _ in $(seq 300); do
      wid=$(xdotool search --onlyvisible --name '^Quendry$' 2>/dev/null | head -n 1 || true)
      [ -n "$wid" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -n "$wid" ]; then
      sleep 1  # let it paint
      return 0
    fi
    wait "$pid" 2>/dev/null || true
    pid=""
    grep -q "could not connect to display" "$work/quendry.err" || break
    echo "$(basename "$0"): launch $attempt could not connect to the X server; trying again" >&2
  done
  fail "no window titled Quendry; the program said: $(cat "$work/quendry.err")"
}

wait_for_setting() {
  for _ in $(seq 100); do
    grep -qxF "$1" "$settings" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "setting '$1' not stored in $settings"
}

window_count() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }

# Waits until COUNT (default 1) visible windows have a title matching PATTERN.
wait_for_window() {
  for _ in $(seq 100); do
    [ "$(window_count "$1")" -ge "${2:-1}" ] && return 0
    sleep 0.1
  done
  fail "no window titled $1"
}

# wait_for_closed PATTERN COUNT WHAT: waits until no more than COUNT visible windows have a
# title matching PATTERN, WHAT having closed.
wait_for_closed() {
  for _ in $(seq 100); do
    [ "$(window_count "$1")" -le "$2" ] && return 0
    sleep 0.1
  done
  fail "$3 did not close"
}

# Waits until the window is alone again: the message box or question it had open is gone.
wait_for_dialog_closed() { wait_for_closed '^Quendry$' 1 "the $1"; }
