#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring,
# in a throw-away home, so tests use a real Secret Service and never the
# user's own keyring.
set -euo pipefail

if [ "${OSTREL_IN_SECRET_SESSION:-}" != 1 ]; then
  scratch=$(mktemp -d /tmp/ostrel-keyring.XXXXXX)
  trap 'rm -rf "$scratch"' EXIT
  export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
         XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  OSTREL_IN_SECRET_SESSION=1 dbus-run-session -- "$0" "$@"
  exit $?
fi

# Inside the session: a fresh login keyring, created unlocked with a throw-away password.
printf 'ostrel-test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
trap 'kill "$keyring" 2>/dev/null || true' EXIT

ready=0
for _ in $(seq 1 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    ready=1
    break
  fi
  sleep 0.05
done
if [ "$ready" != 1 ]; then
  echo "with-secret-service: gnome-keyring-daemon did not come up on the session bus" >&2
  exit 1
fi

"$@"
