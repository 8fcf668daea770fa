#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the end-to-end tests need.
# Packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libicu-dev libcli11-dev libgtest-dev libgmock-dev
  clang clang-14 libclang-rt-14-dev clang-format
  xvfb xauth xdotool x11-utils libx11-dev fonts-liberation
  weston qt6-wayland qt6ct
  dpkg-dev file desktop-file-utils appstream groff-base lintian zsh fish
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
