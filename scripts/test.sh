#!/usr/bin/env bash
# Installs what is missing, builds once and runs every test suite:
# unit, integration (real keyring, mail servers) and ui. The fuzz targets are
# built too (clang, in build-fuzz/), not run: a change that only clang
# rejects fails here rather than on the next fuzzing run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${OSTREL_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/build-fuzz.sh"
cd "$build"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
