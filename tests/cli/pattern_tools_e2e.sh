#!/usr/bin/env bash
# quendry-cli's patterns and replacing against grep -P, grep -E, sed -E and perl -pe on the
# same inputs: UTF-8 with letters beyond ASCII, a line longer than the read block, bytes
# that are no UTF-8 (perl and sed on bytes), and, turned into LF ends for the other tools,
# CR LF ones.
# Usage: pattern_tools_e2e.sh QUENDRY_CLI
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

long=$(head -c 300000 /dev/zero | tr '\0' 'x')
{
  printf '# a comment\n  # indented comment\nkey = value # note\n\n'
  printf 'Überlay 12 and overlap   3\nOVERLAY7 over lay 9\nstraße STRASSE ÄÖÜ äöü\n'
  printf '%s tail 42\n' "$long"
  printf 'a@b.example c@d.example\nlast line\n'
} >"$work/utf8.txt"
printf 'plain\xffbytes 12\nover\xe9lay 7\n' >"$work/bytes.txt"
sed 's/$/\r/' "$work/utf8.txt" >"$work/crlf.txt"

failures=0
check() {
  local name=$1 want=$2 got=$3
  if ! cmp -s "$want" "$got"; then
    echo "pattern_tools_e2e: $name differs" >&2
    diff <(od -c "$want" | head -20) <(od -c "$got" | head -20) >&2 || true
    failures=$((failures + 1))
  fi
}

# Lines where a pattern matches (operation 1) or not (operation 0), as grep keeps them.
for pattern in '^\s*#' '^$' 'over(lay|lap) *[0-9]+' '\bstraße\b' '[[:digit:]]{2}$' 'ä|ß'; do
  "$cli" -p 0 -E "$pattern" "$work/utf8.txt" >"$work/q0"
  grep -P -i -v -e "$pattern" "$work/utf8.txt" >"$work/g0" || true
  check "-p 0 -E '$pattern'" "$work/g0" "$work/q0"
  "$cli" -p 1 -s -E "$pattern" "$work/utf8.txt" >"$work/q1"
  grep -P -e "$pattern" "$work/utf8.txt" >"$work/g1" || true
  check "-p 1 -s -E '$pattern'" "$work/g1" "$work/q1"
done
# A pattern grep -E reads alike.
"$cli" -p 1 -s -E '^[a-z]+ = [a-z]+' "$work/utf8.txt" >"$work/q1"
grep -E -e '^[a-z]+ = [a-z]+' "$work/utf8.txt" >"$work/g1"
check "-p 1 against grep -E" "$work/g1" "$work/q1"

# Cutting and replacing, as perl's global substitution does it (no empty matches here):
# pattern, replacement, and the same in perl. perl -CSD reads UTF-8; its /i folds ß into
# ss, which PCRE2's one-character folding does not, so no row holds it.
replace_rows=(
  'over(lay|lap)|x+' '<$1>' 's/over(lay|lap)|x+/<$1>/gi'
  '(\w+)@(\w+)\.example' '$2 at $1' 's/(\w+)@(\w+)\.example/$2 at $1/gi'
  'ö|ä' '$$' 's/ö|ä/\$/gi'
)
for ((row = 0; row < ${#replace_rows[@]}; row += 3)); do
  pattern=${replace_rows[row]} replacement=${replace_rows[row + 1]}
  "$cli" -p 6 -E "$pattern" -r "$replacement" "$work/utf8.txt" >"$work/q6"
  perl -CSD -Mutf8 -pe "${replace_rows[row + 2]}" "$work/utf8.txt" >"$work/p6"
  check "-p 6 -E '$pattern' -r '$replacement'" "$work/p6" "$work/q6"
  "$cli" -p 2 -E "$pattern" "$work/utf8.txt" >"$work/q2"
  perl -CSD -Mutf8 -pe "s/$pattern//gi" "$work/utf8.txt" >"$work/p2"
  check "-p 2 -E '$pattern'" "$work/p2" "$work/q2"
done
# sed -E on the same literal-ish replacement.
"$cli" -p 6 -s -E 'over(lay|lap)' -r 'X' "$work/utf8.txt" >"$work/q6"
sed -E 's/over(lay|lap)/X/g' "$work/utf8.txt" >"$work/s6"
check "-p 6 against sed -E" "$work/s6" "$work/q6"

# Bytes that are no UTF-8 match nothing but do not stop the search.
"$cli" --encoding utf-8 -p 6 -E '[0-9]+' -r N "$work/bytes.txt" >"$work/q6"
LC_ALL=C perl -pe 's/[0-9]+/N/g' "$work/bytes.txt" >"$work/p6"
check "-p 6 over bytes that are no UTF-8" "$work/p6" "$work/q6"
"$cli" --encoding utf-8 -p 0 -E 'over.lay' "$work/bytes.txt" >"$work/q0"
check "-p 0 with a dot over a byte that is no UTF-8" "$work/bytes.txt" "$work/q0"

# CR LF ends are no part of the line the pattern sees: the results are the LF ones with
# their CRs.
"$cli" -p 0 -E '[0-9]$' "$work/crlf.txt" | sed 's/\r$//' >"$work/qc"
"$cli" -p 0 -E '[0-9]$' "$work/utf8.txt" >"$work/qu"
check "-p 0 -E '[0-9]\$' over CR LF ends" "$work/qu" "$work/qc"

[ "$failures" -eq 0 ] || exit 1
