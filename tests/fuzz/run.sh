#!/usr/bin/env bash
# Short runs of every fuzz target over its kept corpus: run.sh BUILD_DIR [SECONDS_EACH].
# New interesting inputs go to a scratch folder, not into the repository; a failing input
# is left in BUILD_DIR/fuzz-artifacts. QUENDRY_FUZZ_SECONDS overrides the time per target.
set -euo pipefail
build=$1
cd "$(dirname "$0")"
corpus_root=$PWD/corpus
artifacts=$build/fuzz-artifacts
[[ $build = /* ]] || artifacts=$OLDPWD/$artifacts
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The text operations get the most time: they have the most to explore.
declare -A seconds=([text_operations]=28 [clean_path]=6 [wildcard]=10 [name_chars]=6 [scramble]=6)
for target in text_operations clean_path wildcard name_chars scramble; do
  binary=$build/tests/fuzz/fuzz_$target
  [[ $binary = /* ]] || binary=$OLDPWD/$binary
  mkdir -p "$scratch/$target" "$corpus_root/$target"
  echo "fuzz_$target: ${QUENDRY_FUZZ_SECONDS:-${seconds[$target]}} s"
  "$binary" -max_total_time="${QUENDRY_FUZZ_SECONDS:-${seconds[$target]}}" -timeout=10 \
    -rss_limit_mb=2048 -max_len=4096 -print_final_stats=0 \
    -artifact_prefix="$artifacts/$target-" "$scratch/$target" "$corpus_root/$target" \
    2>"$scratch/$target.log" || { tail -40 "$scratch/$target.log"; exit 1; }
  grep -E '^Done' "$scratch/$target.log" || tail -2 "$scratch/$target.log"
done
