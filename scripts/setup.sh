#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the end-to-end tests need.
# Packages already present are left alone. `setup.sh cross` instead sets up what `make cross`
# needs: the cross compilers and qemu-user, and the target's libraries unpacked under
# build/cross/<architecture>/root.
set -euo pipefail

cross_architectures=(arm64 s390x)
# PCRE2, and libgit2 with every library it loads, for the tests run under qemu-user.
target_packages=(libicu-dev libicu72 libgtest-dev libgmock-dev libpcre2-dev
  libgit2-dev libgit2-1.5 libhttp-parser2.9 libmbedcrypto7 libmbedtls14 libmbedx509-1
  libpcre2-8-0 libssh2-1 zlib1g libssl3 libgssapi-krb5-2 libkrb5-3 libk5crypto3
  libkrb5support0 libcom-err2 libkeyutils1)
target_packages_of_any_architecture=(libcli11-dev)

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev libgl-dev
  libicu-dev libcli11-dev libgtest-dev libgmock-dev libgit2-dev libpcre2-dev git
  clang clang-14 libclang-rt-14-dev clang-format
  xvfb xauth xdotool x11-utils libx11-dev fonts-liberation
  dbus-daemon at-spi2-core python3-pyatspi
  weston qt6-wayland qt6ct
  dpkg-dev file desktop-file-utils appstream groff-base lintian zsh fish
)
if [ "${1:-}" = cross ]; then
  packages=(qemu-user g++-aarch64-linux-gnu g++-s390x-linux-gnu)
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

# The target's libraries are unpacked rather than installed beside the host's: multiarch
# installs must match the host's versions of libc and its kin exactly, which the archive
# does not always offer for every architecture.
unpack_target_libraries() {
  local root_of_build=build/cross
  local foreign
  foreign=$(dpkg --print-foreign-architectures)
  local arch
  for arch in "${cross_architectures[@]}"; do
    local root=$root_of_build/$arch/root
    # Unpacked again when the package list changed since.
    [ "$(cat "$root/.complete" 2>/dev/null)" = "${target_packages[*]}" ] && continue
    if ! grep -qx "$arch" <<<"$foreign"; then
      "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
      "${sudo_cmd[@]}" apt-get update -qq
    fi
    local debs=$root_of_build/$arch/debs
    rm -rf "$root" "$debs"
    mkdir -p "$root" "$debs"
    (cd "$debs" && apt-get download -qq "${target_packages[@]/%/:$arch}" \
      "${target_packages_of_any_architecture[@]}")
    local deb
    for deb in "$debs"/*.deb; do dpkg-deb -x "$deb" "$root"; done
    echo "${target_packages[*]}" >"$root/.complete"
  done
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "${1:-}" = cross ]; then
  cd "$(dirname "$0")/.."
  unpack_target_libraries
fi
