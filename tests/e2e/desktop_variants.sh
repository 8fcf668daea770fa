# Sourced by window_e2e.sh once its own window is closed: the window on other desktops.
# Uses that script's X server, isolated user, helpers (start, fail) and screenshot folder.

# Stops the program started last, as a session ending would.
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

# A dark desktop palette, the way many desktops without their own Qt theme set one.
if ! dpkg-query -W -f='${Status}' qt6ct 2>/dev/null | grep -q "install ok installed"; then
  fail "qt6ct is not installed (scripts/setup.sh installs it)"
fi
mkdir -p "$XDG_CONFIG_HOME/qt6ct"
cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
CONF
QT_QPA_PLATFORMTHEME=qt6ct start
"$tool" grab "$wid" "$shots/quendry_dark_palette.png"
stop

# Twice the size, as on a high-density screen: every control twice as large, nothing clipped.
QT_SCALE_FACTOR=2 start
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 1072 ] && [ "$HEIGHT" = 936 ] || fail "window at scale 2 is ${WIDTH}x${HEIGHT}"
"$tool" grab "$wid" "$shots/quendry_scale_2.png"
stop

# Wayland: a headless compositor of our own. The client's protocol log (WAYLAND_DEBUG) shows
# the window being titled, configured by the compositor and given its first picture.
weston_log=$work/weston.log
socket=quendry-e2e-$$
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --use-pixman \
  --width=1024 --height=768 --debug >"$weston_log" 2>&1 &
weston_pid=$!
stop_weston() {
  kill "$weston_pid" 2>/dev/null || true
  wait "$weston_pid" 2>/dev/null || true
}
trap 'stop_weston; cleanup' EXIT
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston did not start: $(cat "$weston_log")"
protocol=$work/wayland.log
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=client \
  "$quendry" 2>"$protocol" &
pid=$!
# True once the log shows a surface made a window (xdg_toplevel) titled Quendry, configured
# by the compositor, acknowledged, and then given a picture.
window_shown() {
  local xdg surface toplevel acked
  xdg=$(sed -n 's/.*get_xdg_surface(new id xdg_surface@\([0-9]*\), wl_surface@.*/\1/p' "$protocol" |
    head -n 1)
  [ -n "$xdg" ] || return 1
  surface=$(sed -n "s/.*get_xdg_surface(new id xdg_surface@$xdg, wl_surface@\([0-9]*\)).*/\1/p" \
    "$protocol")
  toplevel=$(sed -n "s/.*xdg_surface@$xdg\.get_toplevel(new id xdg_toplevel@\([0-9]*\)).*/\1/p" \
    "$protocol")
  [ -n "$toplevel" ] || return 1
  grep -q "xdg_toplevel@$toplevel\.set_title(\"Quendry\")" "$protocol" || return 1
  acked=$(grep -n "xdg_surface@$xdg\.ack_configure" "$protocol" | head -n 1 | cut -d: -f1)
  [ -n "$acked" ] || return 1
  tail -n "+$acked" "$protocol" | grep -q "wl_surface@$surface\.attach(wl_buffer@"
}
shown=""
for _ in $(seq 300); do
  if window_shown; then
    shown=yes
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$shown" ]; then
  fail "no window titled Quendry under Wayland; the program said: $(grep -v '^\[' "$protocol" | tail -n 5)"
fi
sleep 1  # let it paint
(cd "$work" && WAYLAND_DISPLAY="$socket" weston-screenshooter) ||
  fail "weston-screenshooter failed: $(tail -n 5 "$weston_log")"
mv "$work"/wayland-screenshot-*.png "$shots/quendry_wayland.png"
stop
stop_weston
