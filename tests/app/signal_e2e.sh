#!/usr/bin/env bash
# The real window, offscreen, stopped by a signal during start-up: while a message box is
# open (a stored operation out of range), and on the first start, while it records the
# sample list too. It ends with 128 plus the signal's number, whatever it was doing.
# Usage: signal_e2e.sh QUENDRY
set -euo pipefail
quendry=$1
program=$(readlink -f "$quendry")
work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "signal_e2e: $*" >&2
  cat "$work/err.txt" >&2 2>/dev/null || true
  exit 1
}

mkdir -p "$work/home" "$work/config/Ostrafell"
settings="$work/config/Ostrafell/Quendry.conf"

# SIGHUP, SIGINT and SIGTERM, bits 1, 2 and 15 of the caught-signal mask.
readonly watched=$(((1 << 0) | (1 << 1) | (1 << 14)))

# Running, and not yet ended waiting to be reaped.
running() {
  local state
  state=$(awk '/^State:/ { print $2 }' "/proc/$1/status" 2>/dev/null || true)
  [ -n "$state" ] && [ "$state" != Z ]
}

# A stored sample list: the message box is all start-up waits for.
for signal in TERM INT HUP first-start; do
  if [ "$signal" = first-start ]; then
    printf '[General]\nCombo1=99\n' >"$settings"
    signal=TERM
  else
    printf '[General]\nCombo1=99\nSnapshot=0\n' >"$settings"
  fi
  HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=offscreen \
    "$quendry" 2>"$work/err.txt" &
  pid=$!
  # Signalled once the program (not the shell that starts it) catches them: before that,
  # the signal would kill it outright.
  for _ in $(seq 300); do
    if [ "$(readlink "/proc/$pid/exe" || true)" = "$program" ]; then
      caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
      [ -n "$caught" ] && [ $((0x$caught & watched)) -eq "$watched" ] && break
    fi
    sleep 0.05
  done
  kill "-$signal" "$pid"
  for _ in $(seq 300); do
    running "$pid" || break
    sleep 0.05
  done
  running "$pid" && fail "SIG$signal left the window open behind its message box"
  status=0
  wait "$pid" || status=$?
  pid=""
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$expected" ] || fail "SIG$signal: exit status $status, not $expected"
done
