#!/usr/bin/env bash
# Creates a throw-away test CA and a server certificate for localhost,
# 127.0.0.1 and ::1 in the given directory. A second server certificate is
# issued for a name the servers never answer to, for host-name checks.
set -euo pipefail
dir=$1
cd "$dir"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Ostrel Test CA" \
  -keyout ca.key -out ca.crt -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

issue() { # name subject-alt-names [extended-key-usage]
  openssl req -newkey rsa:2048 -nodes -subj "/CN=$1" -keyout "$1.key" -out "$1.csr" 2>/dev/null
  printf 'subjectAltName=%s\nextendedKeyUsage=%s\nbasicConstraints=CA:FALSE\n' "$2" "${3:-serverAuth}" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
    -extfile "$1.ext" -out "$1.crt" 2>/dev/null
  rm -f "$1.csr" "$1.ext"
}
issue server "DNS:localhost,IP:127.0.0.1,IP:::1"
issue elsewhere "DNS:mail.elsewhere.test"
# Right name, trusted CA, but issued for clients only.
issue clientonly "DNS:localhost,IP:127.0.0.1,IP:::1" clientAuth
# A self-signed certificate no test CA vouches for.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -keyout untrusted.key -out untrusted.crt 2>/dev/null
chmod 644 ./*.crt ./*.key
