#!/usr/bin/env bash
# Times quendry-cli on inputs made to find its limits, each beside an ordinary case on the
# same bytes, with wall time, processor time (user and system) and peak memory from
# run_timed:
#   match  near-miss conditions (abab…ac, 2 KB and 20 KB) over one 20 MB abab… line, per
#          encoding and for operations 0 to 3, beside an ordinary condition;
#   line   one 1 GB line (and 64 MB of short lines) through every operation and encoding;
#   tree   trees 1,000 to 5,000 folders deep, one file in each, at -j 1 and -j 2;
#   files  one folder of 1,000,000 small files, at -j 1 and -j 2 (made for the run and
#          removed after it: about 8 GB with the results);
#   walk   the listing (--dry-run) of a git work tree of 100,000 files with a few
#          .gitignore files, with git's rules, with 10,000 more rules, and with --no-ignore,
#          in alternating rounds; the ratios to --no-ignore.
#
#   bench/limits.sh [match|line|tree|files|walk]...    (default: match, line, tree and walk)
#
# Environment: BENCH_BUILD (default build/ci), QUENDRY_CLI (default $BENCH_BUILD/cli/quendry-cli),
# LIMITS_NEEDLES (near-miss sizes in bytes, default "2048 20480"), LIMITS_LINE_MB (default
# 1024), LIMITS_OPS (operations for match and line, default "0 1 2 3" and "0 1 2 3 4 5"),
# LIMITS_DEPTHS (default "1000 2000 5000"), LIMITS_FILES (default 1000000), LIMITS_ROUNDS
# (walk rounds, default 5). Inputs are made once under bench/out/limits/ and kept; outputs
# go when the run ends.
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
[ ${#sections[@]} -gt 0 ] || sections=(match line tree walk)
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

# A work tree of 1,000 folders (10 x 10 x 10) of 100 files each: 85 .txt, 10 .o, 5 .log.
# The top .gitignore drops the .o files but one and a build folder, two more drop the .log
# files of their trees and a generated folder's content; about 15 % of the files are ignored.
make_walk_tree() {
  local tree=$1
  rm -rf "$tree.partial"
  mkdir -p "$tree.partial"
  git init -q "$tree.partial"
  (cd "$tree.partial" &&
    for a in 0 1 2 3 4 5 6 7 8 9; do for b in 0 1 2 3 4 5 6 7 8 9; do for c in 0 1 2 3 4 5 6 7 8 9; do
      echo "d$a/e$b/f$c"
    done; done; done | xargs mkdir -p &&
    for folder in d*/e*/f*; do
      for n in $(seq -w 0 99); do
        if ((10#$n < 85)); then echo "$folder/n$n.txt"; elif ((10#$n < 95)); then echo "$folder/n$n.o"; else echo "$folder/n$n.log"; fi
      done
    done | xargs -n 1000 sh -c 'for name; do printf "line\n" >"$name"; done' sh)
  printf '*.o\n!d0/e0/f0/n90.o\n/d9/e9/\n' >"$tree.partial/.gitignore"
  printf '*.log\n' >"$tree.partial/d1/.gitignore"
  printf '*.log\nf5/**\n' >"$tree.partial/d2/e2/.gitignore"
  mv "$tree.partial" "$tree"
}

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

walk_section() {
  local tree=$inputs/walk-100000 rounds=${LIMITS_ROUNDS:-5}
  [ -d "$tree" ] || make_walk_tree "$tree"
  local many=$work/many-rules
  { for i in $(seq 10000); do [ $((i % 2)) = 0 ] && echo "name$i" || echo "*.x$i"; done; } >"$many"
  echo "Listing a git work tree of 100,000 files (--dry-run, -j 1), $rounds rounds;" \
    "medians, and ratios to --no-ignore"
  local names=("git rules" "git rules and 10,000 more" "--no-ignore")
  local round order kind seconds cpu
  for kind in 0 1 2; do : >"$work/walk.$kind" && : >"$work/walk-cpu.$kind"; done
  for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then order="0 1 2"; else order="2 1 0"; fi
    for kind in $order; do
      local args=(--dry-run -j 1 -p 5 "$tree")
      [ "$kind" = 2 ] && args=(--no-ignore "${args[@]}")
      if [ "$kind" = 1 ]; then cp "$many" "$tree/.git/info/exclude"; else rm -f "$tree/.git/info/exclude"; fi
      "$timer" "$work/timing" "$cli" "${args[@]}" >"$work/listed.$kind" 2>"$work/log" || true
      read -r seconds _ _ cpu <"$work/timing"
      echo "$seconds" >>"$work/walk.$kind"
      echo "$cpu" >>"$work/walk-cpu.$kind"
    done
  done
  rm -f "$tree/.git/info/exclude"
  local base base_cpu
  base=$(median <"$work/walk.2")
  base_cpu=$(median <"$work/walk-cpu.2")
  for kind in 0 1 2; do
    local time time_cpu
    time=$(median <"$work/walk.$kind")
    time_cpu=$(median <"$work/walk-cpu.$kind")
    printf '%-28s %7.3f s %5.2fx %7.3f cpu s %5.2fx %7d files listed\n' "${names[$kind]}" \
      "$time" "$(awk -v a="$time" -v b="$base" 'BEGIN { print a / b }')" \
      "$time_cpu" "$(awk -v a="$time_cpu" -v b="$base_cpu" 'BEGIN { print a / b }')" \
      "$(wc -l <"$work/listed.$kind")"
  done
}

echo "quendry-cli: $cli"
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
for section in "${sections[@]}"; do
  case $section in
    match) match_section ;;
    line) line_section ;;
    tree) tree_section ;;
    files) files_section ;;
    walk) walk_section ;;
    *) echo "limits: unknown section '$section' (match, line, tree, files or walk)" >&2; exit 2 ;;
  esac
done
