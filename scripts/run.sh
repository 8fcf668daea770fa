#!/usr/bin/env bash
# Starts the window from a build folder.
set -euo pipefail
build=${1:-build/ci}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start Quendry from a desktop session (or under xvfb-run)." >&2
  exit 1
fi
exec "$build/app/quendry"
