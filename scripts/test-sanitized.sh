#!/usr/bin/env bash
# Builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer into a build directory of its own
# (build-sanitized/, or OSTREL_SANITIZED_BUILD_DIR) and runs the unit and ui
# suites (every executable they use, helper processes too): a use
# after free, an overflow or undefined behaviour fails the test that made it.
# Not part of scripts/test.sh (a second full build); run it after changes to
# lifetimes, coroutines or parsers.
#
#   scripts/test-sanitized.sh [CTEST_ARGUMENT...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${OSTREL_SANITIZED_BUILD_DIR:-$root/build-sanitized}"

# Let ccache reuse objects between clones in different directories.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=ON -DOSTREL_BUILD_BENCH=OFF
fi
cmake --build "$build"
cd "$build"
# Qt keeps some objects until exit on purpose; leaks are not what this looks for.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --output-on-failure --timeout 1200 -j "$(nproc)" -L 'unit|ui' "$@"
