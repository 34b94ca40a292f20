#!/usr/bin/env bash
# Inside the throw-away keyring session and next to the throw-away mail
# servers (run-app.sh --demo sets both up): seeds two mailboxes and starts
# the app on a demo profile connected to them. Without a display it saves a
# screenshot of the filled inbox and exits.
#   run-demo.sh BUILD-DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1

seed() { # address count seed
  /usr/bin/python3 "$here/seed_mailbox.py" "$OSTREL_TEST_MAIL_DIR/mail/$1" "$1" "$2" "$3"
}
seed ann@example.test 320 7
seed bob@example.test 140 11

profile="$HOME/ostrel-demo"
mkdir -p "$profile"
/usr/bin/python3 "$here/seed_mailbox.py" --known-senders > "$profile/known-senders.txt"
demo=("$build/tools/demo/ostrel-demo" --data "$profile" --ca "$OSTREL_TEST_CA"
      --imap-port "$OSTREL_TEST_IMAPS_PORT" --smtp-port "$OSTREL_TEST_SMTPS_PORT"
      --password "$OSTREL_TEST_PASSWORD" --account ann@example.test --account bob@example.test
      --accept-senders "$profile/known-senders.txt")

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "${demo[@]}"
  exit 0
fi
shot="$build/screenshots/ostrel-demo.png"
mkdir -p "$(dirname "$shot")"
export OSTREL_READY_FILE="$profile/ready"
"$here/../with-virtual-screen.sh" "$here/../screenshot-window.sh" "$build/tools/grab_screen/ostrel-grab-screen" "$shot" \
  "${demo[@]}" --ready-file "$OSTREL_READY_FILE"
echo "No display: the demo ran on a virtual screen; its screenshot is $shot"
