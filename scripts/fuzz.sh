#!/usr/bin/env bash
# Fuzzes the pure parsers: builds every target of tests/fuzz/targets.txt with
# clang, libFuzzer and the address and undefined-behaviour sanitizers into a
# build directory of its own (build-fuzz/, by scripts/build-fuzz.sh), then
# runs the targets one after another, each for the given time with the
# options targets.txt gives it, seeded from tests/data and the large seeds
# tests/fuzz/make_seeds.py writes.
#
#   scripts/fuzz.sh [SECONDS_EACH] [TARGET...]
#
# Defaults: 60 seconds each, every target. Inputs that reach new code are kept
# in build-fuzz/corpus/<target> for the next run. An input that crashes a
# target, trips a sanitizer, runs past 25 s or takes more than 2.5 GB is left
# in build-fuzz/findings/ and the script exits with 1 once every target has
# run. Keep a fixed one as a file under tests/data/fuzz/<target>/: the unit
# tests replay it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${OSTREL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true

"$root/scripts/install-deps.sh"
OSTREL_FUZZ_BUILD_DIR="$build" "$root/scripts/build-fuzz.sh"

# Target names, their libFuzzer options and seed directories, from the one list.
declare -A seeds=() options=()
order=()
while read -r name words; do
  case "$name" in '' | '#'*) continue ;; esac
  dirs=() flags=()
  for word in $words; do
    case "$word" in -*) flags+=("$word") ;; *) dirs+=("$word") ;; esac
  done
  seeds[$name]="${dirs[*]}"
  options[$name]="${flags[*]}"
  order+=("$name")
done < "$root/tests/fuzz/targets.txt"
if [ "$#" -gt 0 ]; then
  order=("$@")
fi

# Reports name the functions and lines of a finding.
symbolizer=/usr/lib/llvm-16/bin/llvm-symbolizer
export ASAN_OPTIONS="external_symbolizer_path=$symbolizer"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:external_symbolizer_path=$symbolizer"
mkdir -p "$build/findings"
failed=()
for name in "${order[@]}"; do
  if [ -z "${seeds[$name]+set}" ]; then
    echo "fuzz: no target '$name' in tests/fuzz/targets.txt" >&2
    exit 2
  fi
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  inputs=("$corpus")
  for dir in ${seeds[$name]}; do
    [ -d "$root/tests/data/$dir" ] && inputs+=("$root/tests/data/$dir")
  done
  [ -d "$build/tests/fuzz/seeds/$name" ] && inputs+=("$build/tests/fuzz/seeds/$name")
  echo "== $name: ${seconds} s"
  # shellcheck disable=SC2086 # the options are words
  if ! "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$name-" ${options[$name]} "${inputs[@]}"; then
    failed+=("$name")
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}; the inputs are in $build/findings" >&2
  exit 1
fi
echo "fuzz: nothing found in ${order[*]} (${seconds} s each)"
