#!/usr/bin/env bash
# Times quendry-cli on inputs made to find its limits, each beside an ordinary case on the
# same bytes, with wall time, processor time (user and system) and peak memory from
# run_timed:
#   match  near-miss conditions (abab…ac, 2 KB and 20 KB) over one 20 MB abab… line, per
#          encoding and for operations 0 to 3, beside an ordinary condition;
#   line   one 1 GB line (and 64 MB of short lines) through every operation and encoding;
#   tree   trees 1,000 to 5,000 folders deep, one file in each, at -j 1 and -j 2;
#   files  one folder of 1,000,000 small files, at -j 1 and -j 2 (made for the run and
#          removed after it: about 8 GB with the results).
#
#   bench/limits.sh [match|line|tree|files]...    (default: match, line and tree)
#
# Environment: BENCH_BUILD (default build/ci), QUENDRY_CLI (default $BENCH_BUILD/cli/quendry-cli),
# LIMITS_NEEDLES (near-miss sizes in bytes, default "2048 20480"), LIMITS_LINE_MB (default
# 1024), LIMITS_OPS (operations for match and line, default "0 1 2 3" and "0 1 2 3 4 5"),
# LIMITS_DEPTHS (default "1000 2000 5000"), LIMITS_FILES (default 1000000). Inputs are made once under bench/out/limits/ and
# kept; outputs go when the run ends.
set -euo pipefail

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench_dir")
build=${BENCH_BUILD:-$root/build/ci}
cli=${QUENDRY_CLI:-$build/cli/quendry-cli}
timer=$build/bench/run_timed
needles=${LIMITS_NEEDLES:-2048 20480}
line_mb=${LIMITS_LINE_MB:-1024}
depths=${LIMITS_DEPTHS:-1000 2000 5000}
sections=("$@")
[ ${#sections[@]} -gt 0 ] || sections=(match line tree)
export LC_ALL=C.UTF-8

for tool in "$cli" "$timer"; do
  [ -x "$tool" ] || { echo "limits: $tool is missing; build the ci preset first" >&2; exit 2; }
done

inputs=$bench_dir/out/limits
mkdir -p "$inputs"
work=$(mktemp -d "$bench_dir/out/limits-run.XXXXXX")
trap 'rm -rf "$work"' EXIT

# repeat TEXT BYTES: TEXT repeated to BYTES bytes (TEXT's length divides BYTES).
repeat() { (set +o pipefail && yes -- "$1" | tr -d '\n' | head -c "$2"); }

# row NAME COMMAND...: one timed run into a fresh output folder; prints seconds and MiB.
row() {
  local name=$1 seconds kib status cpu
  shift
  rm -rf "$work/o" && mkdir "$work/o"
  sync
  "$timer" "$work/timing" "$@" -o "$work/o" >"$work/log" 2>&1 || true
  read -r seconds kib status cpu <"$work/timing"
  printf '%-52s %8.3f s %8.3f cpu s %8.1f MiB' "$name" "$seconds" "$cpu" \
    "$(awk -v kib="$kib" 'BEGIN { print kib / 1024 }')"
  if [ "$status" != 0 ]; then
    printf '  exit %s, %s failure lines: %.80s' "$status" "$(wc -l <"$work/log")" "$(tail -n 1 "$work/log" | sed 's|.*/||')"
  fi
  echo
  rm -rf "$work/o"
}

match_section() {
  local mb=20
  local bytes=$((mb << 20))
  local ascii=$inputs/abab.txt utf8=$inputs/a-e-acute.txt utf16=$inputs/abab-utf16.txt
  [ -f "$ascii" ] || { repeat ab "$bytes"; echo; } >"$ascii"
  # "aé" is three bytes.
  [ -f "$utf8" ] || { repeat "aé" $((bytes / 3 * 3)); echo; } >"$utf8"
  [ -f "$utf16" ] || { printf '\xff\xfe'; repeat ab $((bytes / 2)) | iconv -f ASCII -t UTF-16LE; } >"$utf16"
  echo "Near-miss conditions over one $mb MB line (abab…ac; for UTF-8 aéaé…aë)"
  local op size near ordinary
  for op in ${LIMITS_OPS:-0 1 2 3}; do
    for size in $needles; do
      near=$(repeat ab $((size - 2)))ac
      row "windows-1252 op $op, near miss $size B" "$cli" -q -j 1 --encoding windows-1252 -p "$op" -t "$near" "$ascii"
      row "UTF-8 ASCII op $op, near miss $size B" "$cli" -q -j 1 -p "$op" -t "$near" "$ascii"
      row "UTF-16 op $op, near miss $size B" "$cli" -q -j 1 -p "$op" -t "$near" "$utf16"
      near=$(repeat "aé" $(((size - 3) / 3 * 3)))aë
      row "UTF-8 non-ASCII op $op, near miss $size B" "$cli" -q -j 1 -p "$op" -t "$near" "$utf8"
    done
    ordinary=Overlay
    row "windows-1252 op $op, ordinary '$ordinary'" "$cli" -q -j 1 --encoding windows-1252 -p "$op" -t "$ordinary" "$ascii"
    row "UTF-8 ASCII op $op, ordinary '$ordinary'" "$cli" -q -j 1 -p "$op" -t "$ordinary" "$ascii"
    row "UTF-16 op $op, ordinary '$ordinary'" "$cli" -q -j 1 -p "$op" -t "$ordinary" "$utf16"
    row "UTF-8 non-ASCII op $op, ordinary 'Überlay'" "$cli" -q -j 1 -p "$op" -t "Überlay" "$utf8"
  done
}

line_section() {
  local bytes=$((line_mb << 20))
  local ascii=$inputs/line-$line_mb.txt utf16=$inputs/line-$line_mb-utf16.txt
  local short=$inputs/short-lines-64.txt
  [ -f "$ascii" ] || { repeat "abcdefgh" "$bytes"; echo; } >"$ascii"
  [ -f "$utf16" ] || { printf '\xff\xfe'; repeat "abcd" $((bytes / 2)) | iconv -f ASCII -t UTF-16LE; } >"$utf16"
  [ -f "$short" ] || (set +o pipefail && yes abcdefg | head -c $((64 << 20))) >"$short"
  echo "One $line_mb MB line, and 64 MB of short lines"
  local op file name encoding
  for op in ${LIMITS_OPS:-0 1 2 3 4 5}; do
    for file in "$ascii" "$utf16" "$short"; do
      for encoding in windows-1252 auto; do
        [ "$file" = "$utf16" ] && [ "$encoding" != auto ] && continue
        name=${file##*/}
        # "cde" occurs all along the long lines: op 0 drops them, ops 1 to 3 keep them.
        row "op $op $encoding $name" "$cli" -q -j 1 --encoding "$encoding" -p "$op" -t cde -n 1 "$file"
      done
    done
  done
}

tree_section() {
  local depth
  for depth in $depths; do deep_tree_rows "$depth"; done
}

deep_tree_rows() {
  local depth=$1
  local tree=$inputs/deep-$depth
  if [ ! -d "$tree" ]; then
    rm -rf "$tree.partial"
    # Built from the bottom up, each level slipped in above the ones made so far, so that
    # no step works at depth.
    mkdir -p "$tree.partial/top"
    for ((level = depth - 1; level >= 0; level--)); do
      mkdir "$tree.partial/next"
      printf 'line\nOverlay\n' >"$tree.partial/next/f$level.txt"
      if ((level < depth - 1)); then mv "$tree.partial/top" "$tree.partial/next/d"; else rmdir "$tree.partial/top"; fi
      mv "$tree.partial/next" "$tree.partial/top"
    done
    mv "$tree.partial/top" "$tree"
    rmdir "$tree.partial"
  fi
  echo "A tree $depth folders deep, one file in each (op 0, -t Overlay)"
  local jobs
  for jobs in 1 2; do
    row "-j $jobs, depth $depth" "$cli" -q -j "$jobs" -p 0 -t Overlay "$tree"
  done
}

files_section() {
  local count=${LIMITS_FILES:-1000000}
  local folder=$work/files
  mkdir "$folder"
  # A thousand names per shell, each file written by the shell's own printf.
  (cd "$folder" && seq -f 'f%07g.txt' 1 "$count" |
    xargs -n 1000 sh -c 'for name; do printf "line\nOverlay\n" >"$name"; done' sh)
  echo "One folder of $count small files (op 0, -t Overlay: one line kept in each)"
  local jobs
  for jobs in 1 2; do
    row "-j $jobs, $count files" "$cli" -q -j "$jobs" -p 0 -t Overlay "$folder"
  done
  rm -rf "$folder"
}

echo "quendry-cli: $cli"
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
for section in "${sections[@]}"; do
  case $section in
    match) match_section ;;
    line) line_section ;;
    tree) tree_section ;;
    files) files_section ;;
    *) echo "limits: unknown section '$section' (match, line, tree or files)" >&2; exit 2 ;;
  esac
done
