#!/usr/bin/env bash
# Starts ostrel-platform-dev: in-memory stand-ins for the platform service
# (127.0.0.1:8010) and the hosted AI service (127.0.0.1:8080), the addresses
# the app is built with. A development tool only; `--help` lists its options.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ ! -x /usr/bin/python3 ]; then
  "$root/scripts/install-deps.sh"
fi
exec /usr/bin/python3 "$root/tools/platform_dev/ostrel_platform_dev.py" "$@"
