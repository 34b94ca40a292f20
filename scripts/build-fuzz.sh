#!/usr/bin/env bash
# Configures (once) and builds the fuzz targets of tests/fuzz/targets.txt with
# clang, libFuzzer and the address and undefined-behaviour sanitizers into a
# build directory of its own (build-fuzz/, or OSTREL_FUZZ_BUILD_DIR), with
# Ninja and ccache. Only what the fuzz targets link is built. scripts/fuzz.sh
# runs the targets; scripts/test.sh builds them so that a change clang does
# not compile fails there and not first on the next fuzzing run.
#
#   scripts/build-fuzz.sh [NINJA_ARGUMENT...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${OSTREL_FUZZ_BUILD_DIR:-$root/build-fuzz}"

# Let ccache reuse objects between clones in different directories.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

if [ ! -f "$build/build.ninja" ]; then
  CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOSTREL_FUZZ=ON -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=OFF
fi
cmake --build "$build" --target ostrel_fuzzers -- "$@"
