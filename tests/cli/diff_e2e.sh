#!/usr/bin/env bash
# The real quendry-cli --diff against GNU diff -u of each input and the result a real run
# gives (both in UTF-8, CR LF read as LF), and the diff applied with patch against that
# result, byte for byte.
# Usage: diff_e2e.sh QUENDRY_CLI
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

ten=$(printf 'line %s\\n' 1 2 3 4 5 6 7 8 9 10)
# name | input (printf %b) | operation arguments
cases=(
  "remove-first|DEBUG a\\n${ten}|-p 0 -t debug"
  "remove-last|${ten}DEBUG z\\n|-p 0 -t debug"
  "remove-middle|${ten}x DEBUG\\n${ten}|-p 0 -t debug"
  "merge-six-apart|a\\nDEBUG\\n1\\n2\\n3\\n4\\n5\\n6\\nDEBUG\\nb\\n|-p 0 -t debug"
  "split-seven-apart|a\\nDEBUG\\n1\\n2\\n3\\n4\\n5\\n6\\n7\\nDEBUG\\nb\\n|-p 0 -t debug"
  "keep-containing|${ten}|-p 1 -t 5"
  "remove-text|${ten}tail\\n|-p 2 -t 1"
  "remove-text-to-empty|keep\\nxx\\n${ten}|-p 2 -t x"
  "keep-text|abcab\\nnone\\nab\\nxabyab\\n${ten}|-p 3 -t ab"
  "line-number|${ten}|-p 4 -n 4"
  "line-number-past-end|a\\nb\\n|-p 4 -n 9"
  "blank-lines|\\n\\na\\n\\n${ten}\\n|-p 5"
  "no-final-newline|${ten}last|-p 0 -t 3"
  "last-line-removed|a\\nb\\nDEBUG|-p 0 -t debug"
  "crlf-input|one\\r\\nDEBUG\\r\\ntwo\\r\\n|-p 0 -t debug"
  "mixed-ends|one\\r\\nDEBUG\\ntwo\\nthree\\r\\n|-p 0 -t debug"
  "every-line-removed|DEBUG 1\\nDEBUG 2\\n|-p 0 -t debug"
  "empty-input||-p 1 -t x"
  "no-change|a\\nb\\n|-p 0 -t debug"
  "utf8-text|caf\\xc3\\xa9\\nna\\xc3\\xafve DEBUG\\n\\xe2\\x82\\xac\\n|-p 0 -t debug"
)

# The text of a file in UTF-8 with CR LF as LF, as the diff compares it.
comparable() {
  if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = fffe ]; then
    iconv -f UTF-16 -t UTF-8 "$1" | sed 's/\r$//'
  else
    sed 's/\r$//' "$1"
  fi
}

check() {  # name, file, arguments...
  local name=$1 file=$2
  shift 2
  for ends in crlf lf keep; do
    "$cli" -q --line-ends "$ends" "$@" "$file" >result || true
    comparable "$file" >old.txt
    comparable result >new.txt
    diff -u --label "a/$file" --label "b/$file" old.txt new.txt >expected.diff || true
    "$cli" -q --diff --color never --line-ends "$ends" "$@" "$file" >got.diff
    if [ ! -s expected.diff ] && [ -s got.diff ]; then
      # Only the line ends changed: a header that says so, and no hunk.
      printf -- '--- a/%s\n+++ b/%s\n' "$file" "$file" >expected.diff
      grep -q '^# line ends: ' got.diff || { echo "diff_e2e: $name: a header alone" >&2; exit 1; }
    fi
    if ! diff expected.diff <(grep -v '^# line ends: ' got.diff); then
      echo "diff_e2e: $name (--line-ends $ends) differs from diff -u" >&2
      exit 1
    fi
    # patch needs the diff's text to be the file's: UTF-8 with LF ends.
    if [ "$ends" = keep ] && [ -s got.diff ] && cmp -s old.txt "$file"; then
      cp "$file" patched
      patch -s -f -o patched.out patched <got.diff || { echo "diff_e2e: $name: patch failed" >&2; exit 1; }
      cmp patched.out result || { echo "diff_e2e: $name: the patched copy differs" >&2; exit 1; }
    fi
  done
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name input args <<<"$entry"
  printf '%b' "$input" >"$name.txt"
  # shellcheck disable=SC2086
  check "$name" "$name.txt" $args
done

# UTF-16 is shown in UTF-8.
printf '\xff\xfeo\0n\0e\0\n\0D\0E\0B\0U\0G\0\n\0\xe9\0\n\0' >utf16.txt
check utf16 utf16.txt -p 0 -t debug

# Nothing is written, whatever the placement.
cp no-change.txt before.txt
"$cli" -q --diff -i -p 0 -t line remove-first.txt >/dev/null
cmp remove-first.txt <(printf '%b' "DEBUG a\\n${ten}") || { echo "diff_e2e: -i wrote" >&2; exit 1; }
mkdir out
"$cli" -q --diff -o out -p 0 -t line remove-first.txt >/dev/null
[ -z "$(ls out)" ] || { echo "diff_e2e: -o wrote" >&2; exit 1; }

# -j gives what one job gives, in list order.
one=$("$cli" -q --diff -j 1 -p 0 -t debug ./*.txt | od -c)
four=$("$cli" -q --diff -j 4 -p 0 -t debug ./*.txt | od -c)
[ "$one" = "$four" ] || { echo "diff_e2e: -j 4 differs from -j 1" >&2; exit 1; }

# A name with a line break is quoted in the header, and patch finds the file by it.
mkdir -p quoted/sub
printf 'keep\nDEBUG x\nlast\n' >"quoted/sub/new
line.txt"
(cd quoted && "$cli" -q --diff --line-ends keep -p 0 -t debug "sub/new
line.txt" >../quoted.diff)
head -1 quoted.diff | grep -qxF -- '--- "a/sub/new\nline.txt"' ||
  { echo "diff_e2e: the name is not quoted: $(head -1 quoted.diff)" >&2; exit 1; }
(cd quoted && patch -s -f -p1 <../quoted.diff) || { echo "diff_e2e: patch failed on a quoted name" >&2; exit 1; }
cmp "quoted/sub/new
line.txt" <(printf 'keep\nlast\n') || { echo "diff_e2e: the quoted name was patched wrong" >&2; exit 1; }
