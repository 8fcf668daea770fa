#!/usr/bin/env bash
# The man pages format without a warning, and quendry-cli(1) names every option that
# `quendry-cli --help` lists.
# Usage: man_pages.sh FOLDER_OF_PAGES QUENDRY_CLI
set -euo pipefail
pages=$1
cli=$2
status=0

for page in "$pages"/*.1; do
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "man_pages: $page: $warnings" >&2
    status=1
  fi
done

options=$("$cli" --help | grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' | sed 's/^[ ,]//' | sort -u)
[ -n "$options" ] || { echo "man_pages: no options in quendry-cli --help" >&2; exit 1; }
for option in $options; do
  # roff spells each hyphen as \-
  if ! grep -qF -- "${option//-/\\-}" "$pages/quendry-cli.1"; then
    echo "man_pages: quendry-cli.1 does not document $option" >&2
    status=1
  fi
done
exit "$status"
