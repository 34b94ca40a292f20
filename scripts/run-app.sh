#!/usr/bin/env bash
# Installs what is missing, builds, and starts Ostrel. Without a display it
# runs the window on a virtual one, saves a screenshot once the window is up,
# says where, and exits.
#   run-app.sh          the app on your own profile
#   run-app.sh --demo   the app on a throw-away profile and keyring, with two
#                       seeded mailboxes on local mail servers
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${OSTREL_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
app="$build/src/app/ostrel"

if [ "${1:-}" = "--demo" ]; then
  exec "$root/scripts/with-secret-service.sh" "$root/scripts/with-mail-servers.sh" \
    "$root/scripts/demo/run-demo.sh" "$build"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

shot="$build/screenshots/ostrel-window.png"
mkdir -p "$(dirname "$shot")"
"$root/scripts/with-virtual-screen.sh" "$root/scripts/screenshot-window.sh" "$build/tools/grab_screen/ostrel-grab-screen" "$shot" "$app"
echo "No display: the window ran on a virtual screen; its screenshot is $shot"
