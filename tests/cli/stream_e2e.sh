#!/usr/bin/env bash
# The real quendry-cli reading a pipe as it arrives: a line is passed on before the writer
# ends, SIGINT ends a run waiting on a silent pipe, and without PATH a piped standard input
# is the input.
# Usage: stream_e2e.sh QUENDRY_CLI
set -euo pipefail
cli=$1
fail() {
  echo "stream_e2e: $*" >&2
  exit 1
}

# The first line reaches the consumer while the writer still sleeps.
first=''
{ printf 'keep 1\nnoise\n'; sleep 2; printf 'keep 2\n'; } |
  "$cli" -p 0 -t noise --line-ends keep |
  {
    IFS= read -r -t 1 first || true
    IFS= read -r -t 5 second || true
    [ "$first" = "keep 1" ] || { echo "first line not streamed: '$first'" >&2; exit 1; }
    [ "$second" = "keep 2" ] || { echo "second line lost: '$second'" >&2; exit 1; }
  } || fail "streaming failed"

# SIGINT while waiting on a pipe that says nothing: out promptly, with 128 + 2.
fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/silent"
sleep 30 >"$fifo_dir/silent" 2>/dev/null &
writer=$!
"$cli" -p 0 -t x --line-ends keep - <"$fifo_dir/silent" >/dev/null 2>"$fifo_dir/err" &
run=$!
sleep 0.5
started=$(date +%s%N)
kill -INT "$run"
status=0
wait "$run" || status=$?
ended=$(date +%s%N)
kill "$writer" 2>/dev/null || true
[ "$status" -eq 130 ] || fail "SIGINT gave status $status"
[ $(((ended - started) / 1000000)) -lt 2000 ] || fail "SIGINT took $(((ended - started) / 1000000)) ms"
grep -q 'interrupted' "$fifo_dir/err" || fail "no word of the interruption"

# No PATH: the piped input is read, as '-' is; nothing but the results, no summary.
for form in "" "-"; do
  got=$(printf 'a\nnoise\nb' | "$cli" -p 0 -t noise --line-ends keep $form 2>"$fifo_dir/err" | od -c)
  [ "$got" = "$(printf 'a\nb' | od -c)" ] || fail "'$form' gave $got"
  [ ! -s "$fifo_dir/err" ] || fail "'$form' wrote to stderr: $(cat "$fifo_dir/err")"
done
# With -o or -i a PATH is still needed.
status=0
printf 'a\n' | "$cli" -i -p 5 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "-i without PATH gave status $status"
# A terminal on standard input is no input: a usage error with a hint.
if command -v script >/dev/null; then
  status=0
  out=$(script -qec "$cli -p 5" /dev/null </dev/null) || status=$?
  case "$out" in
    *"PATH is required (or pipe text into standard input)"*) ;;
    *) fail "no PATH on a terminal gave '$out' ($status)" ;;
  esac
fi
