#!/usr/bin/env zsh
# Types each command line into an interactive zsh that has the given completion folder in
# its fpath, presses Tab, and records every candidate the completion offers: those for
# the N-th line go into OUTPUT_FOLDER/N, one a line.
# Usage: zsh -f zsh_complete.zsh COMPLETION_FOLDER OUTPUT_FOLDER LINE...
zmodload zsh/zpty
completions=$1
out=$2
shift 2

zpty shell 'PS1="READY%# " zsh -f -i'
zpty -r shell reply '*READY*'
zpty -w shell "fpath=(${(q)completions} \$fpath); autoload -U compinit; compinit -u -D"
zpty -r shell reply '*READY*'
# A list longer than the pseudo-terminal would stop at "do you wish to see all...?" and
# take the next line typed as the answer.
zpty -w shell 'LISTMAX=1000'
zpty -r shell reply '*READY*'
# Each candidate passes through compadd on its way to the list.
zpty -w shell 'compadd() { builtin compadd -O __hits "$@"; print -rl -- $__hits >>$__file; builtin compadd "$@" }'
zpty -r shell reply '*READY*'
zpty -w shell 'complete-then-mark() { zle complete-word; BUFFER=; zle -I; print -n COMP""LETED }; zle -N complete-then-mark; bindkey "^X" complete-then-mark'
zpty -r shell reply '*READY*'
integer n=0
for line in "$@"; do
  n+=1
  : >$out/$n
  zpty -w shell "__file=${(q)out}/$n"
  zpty -r shell reply '*READY*'
  # One key completes, clears the line and only then prints the marker: typed-ahead
  # keys would race the completion.
  zpty -w -n shell "$line"$'\x18'
  zpty -r shell reply '*COMPLETED*'
done
zpty -d shell
