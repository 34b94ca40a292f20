#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Ostrel needs.
# Idempotent: safe to run on every build. Needs root (or sudo).
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=DEBIAN_FRONTEND "$0" "$@"
fi

export DEBIAN_FRONTEND=noninteractive
apt_get() { apt-get -o DPkg::Lock::Timeout=600 -y "$@"; }

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?no codename in /etc/os-release}")
backports="${codename}-backports"

# SQLCipher 4.6 only ships in backports. Enable that suite from the same
# mirror and keyring as the machine's existing Debian entry.
enable_backports() {
  local target=/etc/apt/sources.list.d/ostrel-backports.sources
  [ -f "$target" ] && return 0
  if grep -rqs -E "^[^#]*\b${backports}\b" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local uri="" signed_by=""
  local deb822
  for deb822 in /etc/apt/sources.list.d/*.sources; do
    [ -f "$deb822" ] || continue
    # Pick the stanza whose Suites name the release itself.
    read -r uri signed_by < <(awk -v suite="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        u = ""; s = ""; hit = 0; deb = 0
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/ && $i ~ /[ \t]deb([ \t]|$)/) deb = 1
          if ($i ~ /^URIs:/) { u = $i; sub(/^URIs:[ \t]*/, "", u); sub(/[ \t].*/, "", u) }
          if ($i ~ /^Suites:/) { n = split($i, w, /[ \t]+/); for (j = 2; j <= n; j++) if (w[j] == suite) hit = 1 }
          if ($i ~ /^Signed-By:/) { s = $i; sub(/^Signed-By:[ \t]*/, "", s) }
        }
        if (deb && hit && u != "") { print u, s; exit }
      }' "$deb822") || true
    [ -n "$uri" ] && break
  done
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk -v suite="$codename" '$1 == "deb" {
        i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i + 1) == suite) { print $i; exit } }' /etc/apt/sources.list)
  fi
  if [ -z "$uri" ]; then
    echo "install-deps: no Debian '${codename}' source entry found to derive ${backports} from" >&2
    exit 1
  fi
  {
    echo "Types: deb"
    echo "URIs: ${uri}"
    echo "Suites: ${backports}"
    echo "Components: main"
    [ -n "$signed_by" ] && echo "Signed-By: ${signed_by}"
  } > "$target"
  apt_get update
}

packages=(
  # build
  cmake ninja-build ccache g++ pkg-config git
  # checks: the default clang-tidy (14) lacks the coroutine checks of .clang-tidy
  clang-tidy-19
  # fuzzing (scripts/fuzz.sh): clang with libFuzzer, the sanitizer runtimes and
  # the symbolizer for their reports. Version 16: clang 14 fails on our
  # coroutines when instrumenting for the fuzzer ("Cannot represent a
  # difference across sections").
  clang-16 libclang-rt-16-dev llvm-16
  # libraries
  qt6-base-dev qt6-svg-dev qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0
  libetpan-dev libsasl2-modules libgmime-3.0-dev libgnutls28-dev
  libsodium-dev libssl-dev nlohmann-json3-dev libgumbo-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  dovecot-imapd dovecot-lmtpd postfix python3-aiosmtpd isync
  gnome-keyring dbus openssl tzdata
  # the development stand-ins for the platform and AI services
  python3
  # display for the app and for screenshots
  xvfb xauth x11-utils qt6-qpa-plugins fonts-roboto
)
backport_packages=(libsqlcipher-dev sqlcipher)

missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

enable_backports

need=$(missing "${packages[@]}")
need_bp=$(missing "${backport_packages[@]}")
# The backports SQLCipher must be the 4.x one; an old 3.x from the release suite counts as missing.
if [ -z "$need_bp" ] && ! dpkg-query -W -f='${Version}' libsqlcipher-dev | grep -q '^4\.'; then
  need_bp="${backport_packages[*]}"
fi
[ -z "$need$need_bp" ] && exit 0

# Postfix asks how to configure itself; the tests run their own instance.
echo "postfix postfix/main_mailer_type select No configuration" | debconf-set-selections

apt_get update
# shellcheck disable=SC2086
[ -n "$need" ] && apt_get install --no-install-recommends $need
# shellcheck disable=SC2086
[ -n "$need_bp" ] && apt_get install --no-install-recommends -t "$backports" $need_bp
exit 0
