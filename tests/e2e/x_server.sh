# Sourced by the end-to-end tests. start_x_display starts a virtual X server of the test's
# own, keeps its pid in xvfb_pid and exports DISPLAY; it needs $work and a fail function.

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
