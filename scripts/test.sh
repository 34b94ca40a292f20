#!/usr/bin/env bash
# Installs what is missing, builds once and runs every test suite:
# unit, integration (real keyring, mail servers) and ui.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${OSTREL_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
