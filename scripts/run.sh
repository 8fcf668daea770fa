#!/usr/bin/env bash
# Starts the program from a build folder.
set -euo pipefail
build=${1:-build/ci}
if [ -x "$build/app/quendry" ]; then
  exec "$build/app/quendry"
fi
out=$(mktemp -d)
"$build/cli/quendry-cli" -o "$out" -p remove-lines-containing -t Overlay samples/Samples/*.xml
echo "Results in $out:"
ls -l "$out"
