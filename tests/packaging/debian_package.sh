#!/usr/bin/env bash
# Builds the Debian package of the build folder into a temporary folder and checks it as
# Debian would: lintian finds no error and no warning, and the package changelog's latest
# entry is the package's own version.
# Usage: debian_package.sh CPACK BUILD_FOLDER
set -euo pipefail
cpack=$1
build=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "debian_package: $*" >&2
  exit 1
}

"$cpack" --config "$build/CPackConfig.cmake" -B "$work" -G DEB >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no .deb: $(cat "$work/cpack.log")"
deb=${debs[0]}

# lintian warns that it runs as root when it does; that line says nothing of the package.
lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
  fail "lintian finds errors or warnings in $(basename "$deb")"

dpkg-deb -x "$deb" "$work/root"
changelog_version=$(zcat "$work/root/usr/share/doc/quendry/changelog.Debian.gz" |
  dpkg-parsechangelog -l - -S Version)
package_version=$(dpkg-deb -f "$deb" Version)
[ "$changelog_version" = "$package_version" ] ||
  fail "the changelog's latest entry is $changelog_version, the package is $package_version"
echo "debian_package: $(basename "$deb") passed"
