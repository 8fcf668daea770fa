#!/usr/bin/env bash
# The completions of quendry-cli in bash, zsh and fish: each file loads in its shell, and
# in each shell "-" offers every option that `quendry-cli --help` lists, -p exactly the
# operations of the help by number and by name, --encoding names quendry-cli accepts, -o
# folders, an input path files and folders, and a word after "--" only paths.
# Usage: completions.sh COMPLETION_FOLDER QUENDRY_CLI
set -euo pipefail
completions=$(realpath "$1")
cli=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
status=0
fail() {
  echo "completions: $*" >&2
  status=1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash -n "$completions/quendry-cli" || fail "bash cannot read its completion"
zsh -n "$completions/_quendry-cli" || fail "zsh cannot read its completion"
fish --no-execute "$completions/quendry-cli.fish" || fail "fish cannot read its completion"

help=$("$cli" --help)
options=$(grep -oE -- '(^|[ ,])--?[a-z0-9][a-z0-9-]*' <<<"$help" | sed 's/^[ ,]//' | sort -u)
[ -n "$options" ] || { echo "completions: no options in quendry-cli --help" >&2; exit 1; }
# "0 remove-lines-containing, 1 ..." in the help of -p.
operations=$(grep -E -- '--operation' <<<"$help" | grep -oE '[0-9] [a-z]+(-[a-z]+)+' |
  tr ' ' '\n' | sort)
[ -n "$operations" ] || { echo "completions: no operations in quendry-cli --help" >&2; exit 1; }

# A folder to complete in: a file, a folder with a space, a file that looks like an option.
cd "$work"
mkdir "sub folder"
touch notes.txt -- --odd.txt

lines=("quendry-cli -p " "quendry-cli --encoding " "quendry-cli -o " "quendry-cli "
  "quendry-cli -- --o" "quendry-cli --dr" "quendry-cli -" "quendry-cli --encoding=win")
mkdir "$work/zsh"
zsh -f "$here/zsh_complete.zsh" "$completions" "$work/zsh" "${lines[@]}"

# Each shell's candidates for lines[N], one a line, without quoting or a trailing /.
complete_in_bash() {
  local words
  # bash breaks words at "=" as well.
  read -ra words <<<"${lines[$1]//=/ = }"
  [[ ${lines[$1]} == *' ' ]] && words+=("")
  bash -c 'source "$1"; shift
    compopt() { :; }  # only valid while the shell itself is completing
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quendry_cli
    printf "%s\n" "${COMPREPLY[@]}"' _ "$completions/quendry-cli" "${words[@]}"
}
complete_in_zsh() {
  sed 's/\\//g' "$work/zsh/$(($1 + 1))"
}
complete_in_fish() {
  fish -c 'source $argv[1]; complete -C $argv[2]' "$completions/quendry-cli.fish" "${lines[$1]}" |
    cut -f1 | sed 's|/$||; s|^--encoding=||'
}

# Whether the current shell offered $2 for lines[$1].
offers() { grep -qxF -- "$2" "$work/$shell.$1"; }
encodings=()
for shell in bash zsh fish; do
  for i in "${!lines[@]}"; do
    complete_in_$shell "$i" | sort -u >"$work/$shell.$i"
  done
  [ "$(cat "$work/$shell.0")" = "$(sort -u <<<"$operations")" ] ||
    fail "$shell offers for -p: $(tr '\n' ' ' <"$work/$shell.0")"
  for name in auto utf-8 windows-1252 iso-8859-15; do
    offers 1 "$name" || fail "$shell does not offer --encoding $name"
  done
  mapfile -t -O "${#encodings[@]}" encodings <"$work/$shell.1"
  offers 2 "sub folder" || fail "$shell does not offer a folder for -o"
  offers 2 notes.txt && fail "$shell offers a file for -o"
  offers 3 "sub folder" && offers 3 notes.txt || fail "$shell does not offer files and folders"
  offers 4 --odd.txt || fail "$shell does not offer a path after --"
  offers 4 --output && fail "$shell offers an option after --"
  offers 5 --dry-run || fail "$shell does not complete --dr to --dry-run"
  offers 7 windows-1252 && ! offers 7 auto || fail "$shell does not complete --encoding=win"
  for option in $options; do
    offers 6 "$option" || fail "$shell does not offer $option (packaging/completions)"
  done
done

# Every encoding offered is one quendry-cli takes.
for name in $(printf '%s\n' "${encodings[@]}" | sort -u); do
  "$cli" -o "$work" -p 5 --encoding "$name" --dry-run notes.txt >/dev/null 2>"$work/error" ||
    fail "--encoding $name is offered but refused: $(head -n 1 "$work/error")"
done
exit "$status"
