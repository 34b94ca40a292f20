#!/usr/bin/env bash
# Installs what is missing, builds, and starts Ostrel.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${OSTREL_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
if [ -x "$build/src/app/ostrel" ]; then
  exec "$build/src/app/ostrel" "$@"
fi
echo "Ostrel's window is not built yet: this step builds the engine, its tests and ostrel-tool ($build/tools/ostrel_tool/ostrel-tool)."
