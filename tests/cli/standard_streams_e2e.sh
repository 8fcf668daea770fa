#!/usr/bin/env bash
# The real quendry-cli with standard streams that are not what a run expects: an output that
# takes nothing, streams closed at start, a folder as standard input, and SIGINT while a
# list of names is awaited on standard input.
# Usage: standard_streams_e2e.sh QUENDRY_CLI
set -uo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "standard_streams_e2e: $*" >&2
  exit 1
}
printf 'one\n\ntwo\n' >"$work/a.txt"
printf 'three\n\nfour\n' >"$work/b.txt"
mkdir "$work/folder"

# Runs the rest of the line, at most 10 seconds; sets status and the stderr text.
run() {
  status=0
  timeout 10 "$@" 2>"$work/err" || status=$?
  errors=$(cat "$work/err")
}

# A write error on standard output (full, or closed at start): said once, the run stops
# there, exit 1. Each form: the options, then what standard output is.
while IFS='|' read -r options sink reason; do
  for input in "$work/a.txt $work/b.txt" "-"; do
    [ "$input" = "-" ] && [ "$options" = "--dry-run" ] && continue
    # shellcheck disable=SC2086
    if [ "$sink" = full ]; then
      run "$cli" -p 5 $options $input <"$work/b.txt" >/dev/full
    else
      run "$cli" -p 5 $options $input <"$work/b.txt" >&-
    fi
    [ "$status" -eq 1 ] || fail "$options $input to $sink gave status $status: $errors"
    [ "$errors" = "quendry-cli: standard output: $reason" ] ||
      fail "$options $input to $sink said: $errors"
  done
done <<'EOF'
|full|No space left on device
--help|full|No space left on device
--version|closed|Bad file descriptor
--diff|full|No space left on device
--dry-run|full|No space left on device
-j 4|full|No space left on device
|closed|Bad file descriptor
--diff|closed|Bad file descriptor
--dry-run|closed|Bad file descriptor
EOF

# The journal's commands too: a list of runs or a help that does not arrive is no success.
cp "$work/a.txt" "$work/c.txt"
XDG_STATE_HOME=$work/state "$cli" -q -i -p 5 "$work/c.txt" || fail "the run in place failed"
for command in runs "undo --help"; do
  # shellcheck disable=SC2086
  XDG_STATE_HOME=$work/state run "$cli" $command >/dev/full
  [ "$status" -eq 1 ] || fail "$command to full gave status $status: $errors"
  [ "$errors" = "quendry-cli: standard output: No space left on device" ] ||
    fail "$command to full said: $errors"
done

# Standard input closed at start: read as a closed descriptor, never as the signal pipe
# that would otherwise take its number and wait forever.
while IFS='|' read -r options expected_status message; do
  # shellcheck disable=SC2086
  run "$cli" -p 5 $options <&-
  [ "$status" -eq "$expected_status" ] || fail "'$options' with stdin closed gave $status: $errors"
  [ "${errors%%$'\n'*}" = "quendry-cli: $message" ] || fail "'$options' with stdin closed said: $errors"
done <<'EOF'
-|1|-: Bad file descriptor
|1|-: Bad file descriptor
--files-from -|2|--files-from: '-': Bad file descriptor
EOF

# A folder as standard input: a failure, for the input as for the list.
while IFS='|' read -r options expected_status message; do
  # shellcheck disable=SC2086
  run "$cli" -p 5 $options <"$work/folder"
  [ "$status" -eq "$expected_status" ] || fail "'$options' < folder gave $status: $errors"
  [ "${errors%%$'\n'*}" = "quendry-cli: $message" ] || fail "'$options' < folder said: $errors"
done <<'EOF'
-|1|-: Is a directory
--files-from -|2|--files-from: '-': Is a directory
EOF

# --dry-run to a terminal quotes a name holding a control character as messages do; into a
# pipe the name goes as it is.
mkdir "$work/names"
touch "$work/names/new"$'\n'"line.txt"
piped=$("$cli" -p 5 --dry-run "$work/names"; echo .)
[ "$piped" = "$work/names/new"$'\n'"line.txt"$'\n'"." ] || fail "piped --dry-run gave '$piped'"
if command -v script >/dev/null; then
  shown=$(script -qec "$cli -p 5 --dry-run $work/names" /dev/null </dev/null)
  case "$shown" in
    "'$work/names/new'\$'\\n''line.txt'"$'\r') ;;
    *) fail "--dry-run on a terminal showed '$shown'" ;;
  esac
fi

# SIGINT while the list of names is awaited on a silent pipe: out promptly, with 128 + 2.
mkfifo "$work/silent"
sleep 30 >"$work/silent" 2>/dev/null &
writer=$!
"$cli" -o "$work/folder" -p 5 --files-from - <"$work/silent" >/dev/null 2>"$work/err" &
reader=$!
sleep 0.5
started=$(date +%s%N)
kill -INT "$reader"
status=0
wait "$reader" || status=$?
ended=$(date +%s%N)
kill "$writer" 2>/dev/null
[ "$status" -eq 130 ] || fail "SIGINT while reading the list gave status $status"
[ $(((ended - started) / 1000000)) -lt 2000 ] || fail "SIGINT took $(((ended - started) / 1000000)) ms"
exit 0
