#!/usr/bin/env bash
# Runs a command with throw-away mail servers on 127.0.0.1: Dovecot (IMAPS,
# LMTP, auth), Postfix (SMTPS with AUTH PLAIN through Dovecot, delivering into
# Dovecot over LMTP) and an aiosmtpd recorder (SMTPS, AUTH PLAIN) that keeps
# every message byte for byte. A test CA is made for the run. The command
# learns where everything is from OSTREL_TEST_* variables; all servers stop
# and their files are removed when it ends.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
servers="$here/mail-servers"

dir=$(mktemp -d /tmp/ostrel-mail.XXXXXX)
chmod 755 "$dir"
pids=()
cleanup() {
  if [ -f "$dir/postfix/main.cf" ]; then postfix -c "$dir/postfix" stop >/dev/null 2>&1 || true; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "${OSTREL_KEEP_MAIL_DIR:-}" != 1 ]; then rm -rf "$dir"; fi
}
trap cleanup EXIT

fail() {
  echo "with-mail-servers: $*" >&2
  for log in "$dir"/*.log; do [ -f "$log" ] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }; done
  exit 1
}

wait_for_port() { # port name
  for _ in $(seq 1 200); do
    if /usr/bin/python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $1), 0.2).close()" 2>/dev/null; then
      return 0
    fi
    sleep 0.05
  done
  fail "$2 did not start listening on port $1"
}

read -r port_imaps port_lmtp port_auth port_smtps port_recorder < <(/usr/bin/python3 - <<'PY'
import socket
socks = [socket.socket() for _ in range(5)]
for s in socks:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in socks))
for s in socks:
    s.close()
PY
)

password="ostrel-test-password"
mail_uid=$(id -u nobody)
mail_gid=$(id -g nobody)

mkdir -p "$dir/certs" "$dir/mail" "$dir/home"
"$servers/make-certs.sh" "$dir/certs"
chown "$mail_uid:$mail_gid" "$dir/mail" "$dir/home"

render() { # template output
  sed -e "s|@DIR@|$dir|g" -e "s|@PORT_IMAPS@|$port_imaps|g" -e "s|@PORT_LMTP@|$port_lmtp|g" \
      -e "s|@PORT_AUTH@|$port_auth|g" -e "s|@PORT_SMTPS@|$port_smtps|g" \
      -e "s|@MAIL_UID@|$mail_uid|g" -e "s|@MAIL_GID@|$mail_gid|g" -e "s|@PASSWORD@|$password|g" "$1" > "$2"
}

# Dovecot
render "$servers/dovecot.conf.in" "$dir/dovecot.conf"
render "$servers/users.in" "$dir/users"
dovecot -c "$dir/dovecot.conf" -F >>"$dir/dovecot.log" 2>&1 &
pids+=($!)
wait_for_port "$port_imaps" Dovecot

# Postfix
mkdir -p "$dir/postfix/queue" "$dir/postfix/data"
chown postfix "$dir/postfix/data"
render "$servers/postfix-main.cf.in" "$dir/postfix/main.cf"
render "$servers/postfix-master.cf.in" "$dir/postfix/master.cf"
# Postfix waits until a freshly written main.cf is a few seconds old.
touch -d '-10 seconds' "$dir/postfix/main.cf" "$dir/postfix/master.cf"
postfix -c "$dir/postfix" start >>"$dir/postfix.log" 2>&1 || fail "Postfix did not start"
wait_for_port "$port_smtps" Postfix

# aiosmtpd recorder
/usr/bin/python3 "$servers/smtp_recorder.py" --port "$port_recorder" --cert "$dir/certs/server.crt" \
  --key "$dir/certs/server.key" --password "$password" --log "$dir/recorder.jsonl" >>"$dir/recorder.log" 2>&1 &
pids+=($!)
wait_for_port "$port_recorder" "the SMTP recorder"

export OSTREL_TEST_MAIL_DIR="$dir" OSTREL_TEST_CA="$dir/certs/ca.crt" OSTREL_TEST_CERTS="$dir/certs" \
       OSTREL_TEST_PASSWORD="$password" OSTREL_TEST_IMAPS_PORT="$port_imaps" \
       OSTREL_TEST_SMTPS_PORT="$port_smtps" OSTREL_TEST_RECORDER_PORT="$port_recorder" \
       OSTREL_TEST_RECORDER_LOG="$dir/recorder.jsonl" OSTREL_TEST_DOVECOT_CONF="$dir/dovecot.conf"
"$@"
