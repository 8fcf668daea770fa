#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a user would: the files are in
# place, the installed quendry-cli runs on the installed samples, a program in the
# prefix's bin folder finds its companion files in share/quendry, and the installed window
# starts.
# Usage: installed_layout.sh CMAKE BUILD_FOLDER COMPANION_FOLDER_PROBE WITH_WINDOW(0|1)
set -euo pipefail
cmake=$1
build=$2
probe=$3
with_window=$4

prefix=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$prefix"
}
trap cleanup EXIT
fail() {
  echo "installed_layout: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share/quendry

expected=(bin/quendry-cli share/man/man1/quendry-cli.1.gz share/quendry/Samples
  share/doc/quendry/copyright share/doc/quendry/changelog.Debian.gz
  share/bash-completion/completions/quendry-cli share/zsh/vendor-completions/_quendry-cli
  share/fish/vendor_completions.d/quendry-cli.fish)
if [ "$with_window" = 1 ]; then
  app_id=org.ostrafell.Quendry
  expected+=(bin/quendry share/man/man1/quendry.1.gz
    share/quendry/x/o.cjs share/quendry/x/down_arrow.png share/quendry/HAND-M.CUR
    share/quendry/drag.ico share/quendry/quendry.png
    "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
    "share/icons/hicolor/48x48/apps/$app_id.png" "share/icons/hicolor/128x128/apps/$app_id.png"
    "share/icons/hicolor/256x256/apps/$app_id.png"
    "share/icons/hicolor/scalable/apps/$app_id.svg")
fi
for file in "${expected[@]}"; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done

if [ "$with_window" = 1 ]; then
  # Every picture the skin names is installed beside it.
  for picture in $(grep -oE 'url\(skin:[^)]+\)' "$share/x/o.cjs" | sed 's/^url(skin:\(.*\))$/\1/'); do
    [ -e "$share/x/$picture" ] || fail "the skin names $picture, which is not installed"
  done
fi

# The installed quendry-cli on the installed samples: each result is its sample without
# the lines that contain "Overlay", every other byte as it was.
grep -qi overlay "$share"/Samples/* || fail "no sample holds the word Overlay"
out=$prefix/out
mkdir "$out"
"$prefix/bin/quendry-cli" -o "$out" -p remove-lines-containing -t Overlay -q "$share/Samples" ||
  fail "quendry-cli ended with status $?"
for sample in "$share"/Samples/*; do
  result=$out/$(basename "$sample")
  if ! grep -qvi overlay "$sample"; then
    [ ! -e "$result" ] || fail "$result written although no line was kept"
  else
    cmp -s "$result" <(grep -vi overlay "$sample") ||
      fail "$result is not $sample without its Overlay lines"
  fi
done

# A program in the prefix's bin folder finds the companion files in share/quendry.
cp "$probe" "$prefix/bin/"
found=$("$prefix/bin/$(basename "$probe")")
[ "$found" = "$share" ] || fail "companion folder is $found, not $share"

[ "$with_window" = 1 ] || exit 0

# The installed window starts and gets through its start-up, under a user of our own.
user=$prefix/user
export HOME=$user/home XDG_CONFIG_HOME=$user/config XDG_RUNTIME_DIR=$user/runtime
mkdir -p "$HOME/Desktop" "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen "$prefix/bin/quendry" 2>"$user/quendry.err" &
pid=$!
settings=$XDG_CONFIG_HOME/Ostrafell/Quendry.conf
for _ in $(seq 300); do
  grep -qx "Combo1=0" "$settings" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "quendry ended at start: $(cat "$user/quendry.err")"
  sleep 0.1
done
grep -qx "Combo1=0" "$settings" 2>/dev/null || fail "quendry stored nothing at start"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
echo "installed_layout: passed"
