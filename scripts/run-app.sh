#!/usr/bin/env bash
# Installs what is missing, builds, and starts Ostrel. Without a display it
# runs the window on a virtual one, saves a screenshot once the window is up,
# says where, and exits.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${OSTREL_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
app="$build/src/app/ostrel"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

shot="$build/screenshots/ostrel-window.png"
mkdir -p "$(dirname "$shot")"
xvfb-run --auto-servernum --server-args="-screen 0 1440x900x24" \
  "$root/scripts/screenshot-window.sh" "$app" "$build/tools/grab_screen/ostrel-grab-screen" "$shot"
echo "No display: the window ran on a virtual screen; its screenshot is $shot"
