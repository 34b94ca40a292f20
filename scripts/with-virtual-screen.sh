#!/usr/bin/env bash
# Runs a command on a private virtual X screen (Xvfb, 1440x900) and stops the
# screen afterwards. Xvfb picks a free display itself and says which, so
# runs that follow each other never meet a screen that is still going away.
set -euo pipefail
dir=$(mktemp -d /tmp/ostrel-screen.XXXXXX)
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$dir"' EXIT
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
for _ in $(seq 1 100); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$dir/xvfb.log" >&2; echo "with-virtual-screen: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$dir/display")"
"$@"
