#!/usr/bin/env bash
# Inside a (virtual) X display: starts the app, waits until its window
# "Ostrel" is mapped and painted, saves the screen to a PNG and stops the app.
#   screenshot-window.sh APP GRAB-TOOL OUT.png
set -euo pipefail
app=$1 grab=$2 out=$3

"$app" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

for _ in $(seq 1 200); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Ostrel"'; then
    break
  fi
  kill -0 "$pid" 2>/dev/null || { echo "screenshot-window: the app exited before showing its window" >&2; exit 1; }
  sleep 0.1
done
# The first frames (and the theme's first paint) settle.
sleep 1.5
window=$(xwininfo -name Ostrel | awk '/Window id:/ {print $4}')
"$grab" "$out" "$window"
