#!/usr/bin/env bash
# Inside a (virtual) X display: starts the app, waits until its window
# "Ostrel" is mapped and painted, saves the screen to a PNG and stops the app.
#   screenshot-window.sh GRAB-TOOL OUT.png APP [ARGS...]
# With OSTREL_READY_FILE set, it also waits (up to two minutes) until the app
# has written that file, as the demo does once its mail is in.
set -euo pipefail
grab=$1 out=$2
shift 2

"$@" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

alive() { kill -0 "$pid" 2>/dev/null || { echo "screenshot-window: the app exited early" >&2; exit 1; }; }

for _ in $(seq 1 200); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Ostrel"'; then
    break
  fi
  alive
  sleep 0.1
done
if [ -n "${OSTREL_READY_FILE:-}" ]; then
  for _ in $(seq 1 1200); do
    [ -e "$OSTREL_READY_FILE" ] && break
    alive
    sleep 0.1
  done
fi
# The first frames (and the theme's first paint) settle.
sleep 1.5
window=$(xwininfo -name Ostrel | awk '/Window id:/ {print $4}')
"$grab" "$out" "$window"
