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

# One target's run; what it says is printed at its end, in one piece.
fuzz_one() {
  local target=$1 binary=$build/tests/fuzz/fuzz_$1 time=${QUENDRY_FUZZ_SECONDS:-${seconds[$1]}}
  [[ $binary = /* ]] || binary=$OLDPWD/$binary
  mkdir -p "$scratch/$target" "$corpus_root/$target"
  if "$binary" -max_total_time="$time" -timeout=10 \
    -rss_limit_mb=2048 -max_len=4096 -print_final_stats=0 \
    -artifact_prefix="$artifacts/$target-" "$scratch/$target" "$corpus_root/$target" \
    2>"$scratch/$target.log"; then
    echo "fuzz_$target: $time s: $(grep -E '^Done' "$scratch/$target.log" || tail -1 "$scratch/$target.log")"
  else
    echo "fuzz_$target: failed"
    tail -40 "$scratch/$target.log"
    return 1
  fi
}

# As many targets at once as there are cores: each gets its time on a core of its own.
failed=0
for target in text_operations wildcard clean_path name_chars scramble; do
  while (($(jobs -rp | wc -l) >= $(nproc))); do wait -n || failed=1; done
  fuzz_one "$target" &
done
while (($(jobs -rp | wc -l) > 0)); do wait -n || failed=1; done
exit "$failed"
