#!/usr/bin/env bash
# Runs clang-tidy, with the checks .clang-tidy names (the coroutine checks
# among them), on the C++ files changed since the given base (main by
# default): committed changes since the branch left the base, uncommitted
# ones and new files. Uses the compile commands of build/ (./scripts/build.sh
# first). A header is checked through a source file that includes it.
#   scripts/tidy-changed.sh [BASE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${OSTREL_BUILD_DIR:-$root/build}"
base="${1:-main}"
# Debian 12's default clang-tidy (14) silently skips the coroutine checks;
# 16 has them but flags plain lambdas written inside a coroutine.
tidy="${CLANG_TIDY:-clang-tidy-19}"

command -v "$tidy" >/dev/null || { echo "tidy-changed: $tidy is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
[ -f "$build/compile_commands.json" ] || { echo "tidy-changed: no $build/compile_commands.json (run scripts/build.sh)" >&2; exit 2; }

cd "$root"
fork=$(git merge-base "$base" HEAD)
mapfile -t changed < <({ git diff --name-only --diff-filter=ACMR "$fork" -- '*.cpp' '*.h'
                         git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
[ ${#changed[@]} -eq 0 ] && { echo "tidy-changed: no C++ file changed since $base"; exit 0; }

mapfile -t compiled < <(/usr/bin/python3 -c '
import json, sys
for entry in json.load(open(sys.argv[1])):
    print(entry["file"])' "$build/compile_commands.json" | sort -u)
is_compiled() { printf '%s\n' "${compiled[@]}" | grep -qxF "$root/$1"; }

# The first compiled file that includes a header by the path the tree uses.
includer_of() {
  local candidate
  grep -rlF --include='*.cpp' -e "$(basename "$1")\"" src tests tools bench 2>/dev/null |
    while read -r candidate; do
      if is_compiled "$candidate"; then echo "$candidate"; break; fi
    done
}

sources=() headers=()
for file in "${changed[@]}"; do
  if [[ $file == *.cpp ]]; then
    if is_compiled "$file"; then sources+=("$root/$file"); fi
    continue
  fi
  headers+=("$file")
  unit="${file%.h}.cpp"
  # (grep finds nothing, or stops early: not a failure here)
  if ! is_compiled "$unit"; then unit=$(includer_of "$file") || true; fi
  if [ -n "$unit" ]; then
    sources+=("$root/$unit")
  else
    echo "tidy-changed: no compiled file includes $file directly; it is checked only where one does" >&2
  fi
done
[ ${#sources[@]} -eq 0 ] && { echo "tidy-changed: no changed file is compiled"; exit 0; }
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u)

# Diagnostics from headers only for the changed ones.
header_filter='^$'
if [ ${#headers[@]} -gt 0 ]; then
  header_filter=$(printf '%s\n' "${headers[@]}" | sed 's/[.[\*^$+?(){}|]/\\&/g' | paste -sd'|')
  header_filter="($header_filter)$"
fi

echo "tidy-changed: $tidy on ${#sources[@]} file(s) changed since $base" >&2
status=0
for source in "${sources[@]}"; do
  # Its counts of suppressed warnings go to stderr; findings to stdout.
  findings=$("$tidy" -p "$build" --quiet --header-filter="$header_filter" \
    --extra-arg=-Wno-unknown-warning-option "$source" 2>/dev/null) || status=1
  if [ -n "$findings" ]; then
    printf '%s\n' "$findings"
    status=1
  fi
done
exit $status
