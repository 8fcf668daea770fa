#!/usr/bin/env bash
# Times quendry-cli against the floor (copying the same files) and against grep, sed and
# awk doing the same job with one output per input, in alternating rounds of one run.
#
# Environment:
#   BENCH_ROUNDS  rounds (default 3)
#   BENCH_SCALE   corpus size, 1 = 2,000 files and 200 MB plus two 200 MB files (default 1)
#   BENCH_SEED    corpus seed (default 20261212); another seed gives an independent corpus
#   BENCH_BUILD   build folder (default build/ci)
#   QUENDRY_CLI   the program under test (default $BENCH_BUILD/cli/quendry-cli)
#   BENCH_ROWS    an extended regular expression: only the rows whose name it matches run,
#                 with the floors (default: every row)
#
# The corpus is generated once per scale and seed and kept under bench/out/; everything
# else a run writes there is removed when it ends.
set -euo pipefail

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench_dir")
build=${BENCH_BUILD:-$root/build/ci}
cli=${QUENDRY_CLI:-$build/cli/quendry-cli}
gen=$build/bench/gen_corpus
timer=$build/bench/run_timed
window_bench=$build/bench/window_run_bench
copier=$build/bench/copy_through
rounds=${BENCH_ROUNDS:-3}
scale=${BENCH_SCALE:-1}
seed=${BENCH_SEED:-20261212}
cores=$(nproc)
marker=Overlay
pattern='over(lay|lap)[ ,]+[a-z]+'  # a pattern with a literal part
replacement=Underlay
marker_class='[Oo][Vv][Ee][Rr][Ll][Aa][Yy]'  # mawk has no case-blind matching
xargs_bytes=1000000                           # one process for the whole tree at scale 1
export LC_ALL=C                               # byte semantics for every tool

for tool in "$gen" "$timer"; do
  [ -x "$tool" ] || { echo "bench: $tool is missing; build the ci preset first" >&2; exit 2; }
done
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "bench: BENCH_ROUNDS must be a positive number" >&2; exit 2; }

out=$bench_dir/out
mkdir -p "$out"
corpus=$out/corpus-scale$scale-seed$seed
# A corpus from before big-lf.xml is made again: the same seed gives the same other files.
if [ ! -f "$corpus/big-lf.xml" ]; then
  echo "Generating the corpus (scale $scale, seed $seed) in $corpus"
  rm -rf "$corpus.partial"
  "$gen" --scale "$scale" --seed "$seed" "$corpus.partial" >"$out/summary.partial"
  mv "$out/summary.partial" "$corpus.partial/summary.txt"
  rm -rf "$corpus"
  mv "$corpus.partial" "$corpus"
fi
tree=$corpus/tree
big=$corpus/big.xml
big_lf=$corpus/big-lf.xml

work=$(mktemp -d "$out/run.XXXXXX")
trap 'rm -rf "$work"' EXIT
o=$work/o  # every row writes here; made fresh before each run and dropped after it
# Runs that replace files keep journals for undo: here, emptied before each run, so that no
# run pays for removing an earlier one's.
export XDG_STATE_HOME=$work/state

# The tree with a line holding rare_marker added to one file in fifty, for the in-place rows.
rare_marker=QuendryBenchRare
marked=$work/marked
cp -r "$tree" "$marked"
find "$marked" -type f | sort | awk 'NR % 50 == 0' | while IFS= read -r file; do
  printf '%s\n' "<!-- $rare_marker -->" >>"$file"
done

(cd "$tree" && find . -type f -print0 | sort -z) >"$work/relative"
while IFS= read -r -d '' rel; do printf '%s\0' "$tree/${rel#./}"; done <"$work/relative" >"$work/tree_list"
while IFS= read -r -d '' rel; do printf '%s\0' "$o/${rel#./}"; done <"$work/relative" >"$work/copy_list"
# A few files of each line-end kind (even numbers are LF, odd CR LF) are compared.
mapfile -t check_files < <(tr '\0' '\n' <"$work/relative" | grep -E '/doc0000[0-5]\.xml$' || true)

# One row: name, corpus (tree, big or big-lf), operation, tool, preparation, command.
# Preparation: "fresh" makes an empty output folder, "none" leaves it missing (cp -r
# creates it), "copy" copies the tree there first (sed -i edits the copy in place),
# "marked" copies the marked tree there, "outputs" puts a file of every name a run into it
# writes there.
names=() kinds=() ops=() tools=() preps=() cmds=()
add_row() {
  # Floors (cp and rg rows) always run.
  if [ -n "${BENCH_ROWS:-}" ] && [ "$4" != cp ] && [ "$4" != rg ] && ! [[ $1 =~ $BENCH_ROWS ]]; then
    return
  fi
  names+=("$1") kinds+=("$2") ops+=("$3") tools+=("$4") preps+=("$5")
  shift 5
  cmds+=("$(printf '%q ' "$@")")
}

add_row "cp -r (floor)" tree - cp none cp -r "$tree" "$o"
add_row "cp (floor)" big - cp fresh cp "$big" "$o/"
add_row "cp (floor)" big-lf - cp fresh cp "$big_lf" "$o/"
if [ -x "$copier" ]; then
  # What reading every byte into memory and writing it out costs, with no work between.
  printf '%s\0' "$big" >"$work/big_list"
  printf '%s\0' "$big_lf" >"$work/big_lf_list"
  add_row "read+write, no work" tree - copy fresh "$copier" "$o" "$work/tree_list"
  add_row "read+write, no work" big - copy fresh "$copier" "$o" "$work/big_list"
  add_row "read+write, no work" big-lf - copy fresh "$copier" "$o" "$work/big_lf_list"
fi

have_cli=0
if [ -x "$cli" ]; then
  have_cli=1
  job_counts=(1)
  [ "$cores" -gt 1 ] && job_counts+=("$cores")
  for op in 0 2 5; do
    text=()
    [ "$op" = 5 ] || text=(-t "$marker")
    for kind in tree big big-lf; do
      input=$tree
      [ "$kind" = big ] && input=$big
      [ "$kind" = big-lf ] && input=$big_lf
      for jobs in "${job_counts[@]}"; do
        # CR LF, as the other tools' outputs are compared once theirs are made so.
        add_row "quendry-cli -j $jobs op $op" "$kind" "$op" quendry fresh \
          "$cli" -q -j "$jobs" --line-ends crlf -p "$op" "${text[@]}" -o "$o" "$input"
      done
    done
  done
  # Matching beyond one literal text, on the big file: a thousand words (none of them in
  # the corpus but the marker, so the output is operation 0's), a pattern with a literal
  # part against ripgrep, and replacing, literally against cutting and sed, by a pattern
  # against ripgrep. Operations "0E" and "6E" are compared only among themselves.
  awk 'BEGIN { srand(7); print "Overlay"
               for (i = 1; i < 1000; i++) { w = ""; n = 5 + int(rand() * 6)
                 for (j = 0; j < n; j++) w = w substr("bcdfghjklmnpqrstvwxz", 1 + int(rand() * 20), 1)
                 print w } }' >"$work/words"
  add_row "quendry-cli op 0 words" big 0 quendry fresh \
    "$cli" -q -j 1 --line-ends crlf -p 0 --text-from "$work/words" -o "$o" "$big"
  add_row "quendry-cli op 0 -E" big 0E quendry fresh \
    "$cli" -q -j 1 --line-ends crlf -p 0 -E "$pattern" -o "$o" "$big"
  add_row "quendry-cli op 6" big 6 quendry fresh \
    "$cli" -q -j 1 --line-ends crlf -p 6 -t "$marker" -r "$replacement" -o "$o" "$big"
  add_row "quendry-cli op 6 -E" big 6E quendry fresh \
    "$cli" -q -j 1 --line-ends crlf -p 6 -E "$pattern" -r "$replacement" -o "$o" "$big"
  # Results that replace files: into a folder holding the outputs of an earlier run, and in
  # place over a copy of the tree where every file changes (beside the same run into an
  # empty folder). Each replaced file is durable before its name moves.
  add_row "quendry-cli -j 1 op 0 over old" tree 0 quendry outputs \
    "$cli" -q -j 1 --line-ends crlf -p 0 -t "$marker" -o "$o" "$tree"
  add_row "quendry-cli -j 1 op 4 -n 1" tree - quendry fresh "$cli" -q -j 1 -p 4 -n 1 -o "$o" "$tree"
  add_row "quendry-cli -i -j 1 op 4 -n 1" tree - quendry copy "$cli" -q -j 1 -i -p 4 -n 1 "$o"
  # The same without the journal that keeps each replaced file for undo.
  add_row "quendry-cli -i -j 1 op 4 -n 1 --no-undo" tree - quendry copy \
    "$cli" -q -j 1 -i --no-undo -p 4 -n 1 "$o"
  # The big file as a stream: through a pipe into standard input, results on standard output.
  add_row "quendry-cli pipe op 0" big 0 quendry fresh \
    bash -c 'cat -- "$3" | "$1" -q --line-ends crlf -p 0 -t "$2" >"$4/big.xml"' pipe_one "$cli" \
    "$marker" "$big" "$o"
  # The preview of operation 0 on the big file: its diff, written to a file.
  add_row "quendry-cli --diff op 0" big - quendry fresh \
    bash -c '"$1" -q -j 1 --diff --line-ends crlf -p 0 -t "$2" "$3" >"$4/big.diff"' diff_one \
    "$cli" "$marker" "$big" "$o"
  # In place over a tree where one file in fifty holds the text: the others are read and
  # left alone. Its floor is ripgrep counting the same text over the same tree, which
  # reads every file and writes nothing.
  if command -v rg >/dev/null; then
    for jobs in "${job_counts[@]}"; do
      add_row "rg -c -i -F -j $jobs (floor)" marked - rg marked \
        bash -c 'rg -c -i -F -j "$1" "$2" "$3" >/dev/null || [ $? -eq 1 ]' rg_count "$jobs" \
        "$rare_marker" "$o"
      add_row "quendry-cli -i -j $jobs op 0" marked - quendry marked \
        "$cli" -q -j "$jobs" -i -p 0 -t "$rare_marker" "$o"
    done
  fi
fi

if [ -x "$window_bench" ]; then
  # The window's batch run over the tree; it takes quendry-cli's arguments and prints its
  # own figures (the longest event-loop gap), shown after the table.
  add_row "window run op 0" tree 0 quendry fresh "$window_bench" -p 0 -t "$marker" -o "$o" "$tree"
fi

# ripgrep on the big file with the pattern rows' pattern (its own tool name: the "rg" rows
# are floors).
if command -v rg >/dev/null; then
  add_row "rg -v -i -e PATTERN" big 0E ripgrep fresh \
    bash -c 'rg -v -i -e "$1" -- "$2" >"$3/big.xml" || [ $? -eq 1 ]' rg_pattern "$pattern" "$big" "$o"
  add_row "rg --passthru -r" big 6E ripgrep fresh \
    bash -c 'rg --passthru -i -r "$2" -e "$1" -- "$3" >"$4/big.xml"' rg_replace "$pattern" \
    "$replacement" "$big" "$o"
fi
add_row "sed op 6" big 6 sed fresh \
  bash -c 'sed -e "s/$1/$2/gI" -- "$3" >"$4/big.xml"' sed_replace "$marker" "$replacement" "$big" "$o"

# awk: one process writes one output per input, named after FILENAME.
awk_head='FNR == 1 { if (o != "") close(o); n = FILENAME; sub(/.*\//, "", n); o = dir "/" n } '
awk_body=(
  [0]="!/$marker_class/ { print > o }"
  [2]="{ gsub(/$marker_class/, \"\"); print > o }"
  [5]="\$0 != \"\" && \$0 != \"\\r\" { print > o }"
)
# sed: GNU sed -i over a copy of the tree, one process for all files (the copy is untimed).
sed_expr=([0]='/overlay/Id' [2]='s/overlay//gI' [5]=$'/^\r\\?$/d')
# grep: no form of grep writes one output per input in one process, so one grep per file
# from a shell loop (one shell per xargs batch). grep cannot remove text: no op 2 row.
grep_flags=([0]=-viF [5]=-vxE)
grep_pattern=([0]=overlay [5]=$'\r?')
grep_each='out=$1 flags=$2 pattern=$3; shift 3
for f; do grep -a "$flags" -e "$pattern" -- "$f" >"$out/${f##*/}" || [ $? -eq 1 ] || exit 2; done'

for op in 0 2 5; do
  prog=$awk_head${awk_body[$op]}
  add_row "awk op $op" tree "$op" awk fresh \
    xargs -0 -s "$xargs_bytes" -a "$work/tree_list" awk -v dir="$o" "$prog"
  add_row "awk op $op" big "$op" awk fresh awk -v dir="$o" "$prog" "$big"
  add_row "sed -i op $op" tree "$op" sed copy \
    xargs -0 -s "$xargs_bytes" -a "$work/copy_list" sed -i -e "${sed_expr[$op]}"
  add_row "sed op $op" big "$op" sed fresh \
    bash -c 'sed -e "$1" -- "$2" >"$3/big.xml"' sed_one "${sed_expr[$op]}" "$big" "$o"
  if [ "$op" != 2 ]; then
    add_row "grep loop op $op" tree "$op" grep fresh \
      xargs -0 -s "$xargs_bytes" -a "$work/tree_list" \
      bash -c "$grep_each" grep_each "$o" "${grep_flags[$op]}" "${grep_pattern[$op]}"
    add_row "grep op $op" big "$op" grep fresh \
      bash -c "$grep_each" grep_each "$o" "${grep_flags[$op]}" "${grep_pattern[$op]}" "$big"
  fi
done

# A digest of one output file as quendry-cli writes it with --line-ends crlf, as the window
# does: every line end CR LF. A missing file (no line kept) counts as an empty one.
output_digest() {
  local file=$1 tool=$2
  if [ ! -e "$file" ]; then
    md5sum </dev/null
  elif [ "$tool" = quendry ]; then
    md5sum <"$file"
  else
    sed 's/\r$//; s/$/\r/' "$file" | md5sum
  fi | cut -d' ' -f1
}

record_digests() {
  local row=$1 rel file
  if [ "${kinds[$row]}" != tree ]; then
    file=${kinds[$row]}.xml
    echo "${ops[$row]} $file $(output_digest "$o/$file" "${tools[$row]}") $row"
    return
  fi
  for rel in "${check_files[@]}"; do
    file=$o/${rel##*/}
    [ "${preps[$row]}" = copy ] && file=$o/${rel#./}
    echo "${ops[$row]} $rel $(output_digest "$file" "${tools[$row]}") $row"
  done
}

run_row() {
  local round=$1 row=$2 cmd status seconds kib cpu
  rm -rf "$o" "$XDG_STATE_HOME"
  case ${preps[$row]} in
    fresh) mkdir "$o" ;;
    copy) cp -r "$tree" "$o" ;;
    marked) cp -r "$marked" "$o" ;;
    outputs) mkdir "$o" && xargs -0 -a "$work/tree_list" cp -t "$o" ;;
  esac
  sync
  eval "cmd=(${cmds[$row]})"
  status=0
  rm -f "$work/timing"
  "$timer" "$work/timing" "${cmd[@]}" >"$work/log.$row" 2>&1 || status=$?
  read -r seconds kib _ cpu <"$work/timing" || { seconds=nan kib=0 cpu=nan; }
  echo "$round $row $seconds $kib $status $cpu" >>"$work/results"
  if [ "$status" != 0 ]; then
    echo "bench: '${names[$row]}' (${kinds[$row]}) failed (status $status):" >&2
    tail -n 5 "$work/log.$row" >&2
  elif [ "$round" = 1 ] && [ "${ops[$row]}" != - ]; then
    record_digests "$row" >>"$work/digests"
  fi
  rm -rf "$o"
}

describe_machine() {
  echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "         $(awk '/MemTotal/ { printf "%.1f GiB RAM", $2 / 1048576 }' /proc/meminfo), kernel $(uname -r)," \
    "disk $(df -hT "$out" | awk 'NR == 2 { print $1 " (" $2 ", " $3 ")" }')"
  echo "Tools:   $(cp --version | head -1); $(grep --version | head -1); $(sed --version | head -1);" \
    "awk is $(basename "$(readlink -f "$(command -v awk)")"); $(rg --version 2>/dev/null | head -1 || echo "no ripgrep")"
}

echo "Corpus:  $(paste -sd';' "$corpus/summary.txt" | sed 's/;/; /g')"
describe_machine
echo "Rounds:  $rounds, ${#names[@]} rows each; quendry-cli: $([ $have_cli = 1 ] && echo "$cli" || echo "not found at $cli (set QUENDRY_CLI), rows skipped")"

# Warm the page cache equally for everything: read the whole corpus once.
xargs -0 -a "$work/tree_list" cat >/dev/null
cat "$big" "$big_lf" >/dev/null

: >"$work/results"
: >"$work/digests"
for ((round = 1; round <= rounds; round++)); do
  echo "Round $round of $rounds..."
  # Odd rounds in table order, even rounds backwards, so drift touches every row alike.
  if ((round % 2)); then order=$(seq 0 $((${#names[@]} - 1))); else order=$(seq $((${#names[@]} - 1)) -1 0); fi
  for row in $order; do run_row "$round" "$row"; done
done

# Medians, and for each row the median over rounds of its time divided by the floor's
# time for the same corpus in the same round; the same for processor time (user and
# system), which other load on the machine disturbs less. Peak memory is the largest of
# the rounds.
echo
# Each corpus's floor is its cp row; the marked tree's is the ripgrep row of the same jobs.
declare -A floor_rows
for row in "${!names[@]}"; do
  case ${tools[$row]} in
    cp) floor_rows[${kinds[$row]}]=$row ;;
    rg) floor_rows[${kinds[$row]}${names[$row]//[^0-9]/}]=$row ;;
  esac
done
printf '%-24s %-6s %10s %9s %8s %9s %10s\n' "row" "input" "median s" "x floor" "cpu s" "cpu x fl" "peak MiB"
for row in "${!names[@]}"; do
  floor_key=${kinds[$row]}
  [ "$floor_key" = marked ] && floor_key+=$(sed -E 's/.*-j ([0-9]+).*/\1/' <<<"${names[$row]}")
  floor=${floor_rows[$floor_key]}
  awk -v row="$row" -v floor="$floor" -v name="${names[$row]}" -v kind="${kinds[$row]}" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { time[$1, $2] = $3; kib[$1, $2] = $4; status[$1, $2] = $5; cpu[$1, $2] = $6; rounds[$1] = 1 }
    END {
      n = 0; failed = 0; peak = 0
      for (r in rounds) {
        if (status[r, row] != 0) failed = 1
        n++; t[n] = time[r, row]; q[n] = time[r, row] / time[r, floor]
        c[n] = cpu[r, row]; cq[n] = cpu[r, floor] > 0 ? cpu[r, row] / cpu[r, floor] : 0
        if (kib[r, row] > peak) peak = kib[r, row]
      }
      if (failed) { printf "%-24s %-6s %10s\n", name, kind, "FAILED"; exit }
      printf "%-24s %-6s %10.3f %9.2f %8.3f %9.2f %10.1f\n", name, kind, median(t, n), median(q, n),
        median(c, n), median(cq, n), peak / 1024
    }' "$work/results"
done

for row in "${!names[@]}"; do
  if [ "${names[$row]}" = "window run op 0" ]; then
    echo
    echo "window run (last round):"
    cat "$work/log.$row"
  fi
done

# Every tool's output for the same input must match quendry-cli's (or, without it, each
# other's) once its line ends are CR LF.
echo
mismatches=$(awk '{ key = $1 " " $2 } !(key in want) { want[key] = $3; first[key] = $4 }
  $3 != want[key] { print key " " first[key] " " $4 }' "$work/digests")
if [ -n "$mismatches" ]; then
  while read -r op file a b; do
    echo "MISMATCH op $op $file: '${names[$a]}' and '${names[$b]}' differ"
  done <<<"$mismatches"
  failed=1
else
  echo "Outputs agree: $(wc -l <"$work/digests") digests over every operation (${#check_files[@]} tree files, big.xml and big-lf.xml)."
fi
if awk '$5 != 0 { bad = 1 } END { exit !bad }' "$work/results"; then failed=1; fi
exit "${failed:-0}"
