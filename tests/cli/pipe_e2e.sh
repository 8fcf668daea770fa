#!/usr/bin/env bash
# The real quendry-cli in a pipeline: standard input in, results out in list order, at any
# number of jobs, with a consumer that reads as it goes.
# Usage: pipe_e2e.sh QUENDRY_CLI
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'one\nDEBUG two\n' >"$work/a.txt"
printf 'debug only\n' >"$work/b.txt"
printf 'three\r\nfour' >"$work/c.txt"
# Each kept line keeps its own end; a last line without one runs into the next file.
expected=$(printf 'from the pipe\nlastone\nthree\r\nfour' | od -c)
for jobs in 1 4; do
  got=$(printf 'from the pipe\nsome DEBUG\nlast' |
    "$cli" -q -j "$jobs" -p 0 -t DEBUG - "$work/a.txt" "$work/b.txt" "$work/c.txt" |
    cat | od -c)
  if [ "$got" != "$expected" ]; then
    echo "pipe_e2e: -j $jobs gave" >&2
    echo "$got" >&2
    exit 1
  fi
done

# A consumer that stops early ends the run without a hang.
seq 1 200000 | sed 's/$/ line/' >"$work/big.txt"
status=0
timeout 60 "$cli" -q -p 5 "$work/big.txt" "$work/big.txt" | head -n 1 >/dev/null || status=$?
[ "$status" -ne 124 ] || { echo "pipe_e2e: hung after the consumer left" >&2; exit 1; }

# Nothing written anywhere: the inputs are as they were.
[ "$(cat "$work/b.txt")" = "debug only" ] || { echo "pipe_e2e: an input changed" >&2; exit 1; }
