#!/usr/bin/env bash
# Installs whatever the build, the tests and the programs need and is not there yet.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libcivetweb-dev libasio-dev
  # the web port: WebSocket framing on standalone Asio, gzip for the site
  libwebsocketpp-dev zlib1g-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcairo2-dev fonts-dejavu-core fonts-liberation2 fonts-comfortaa
  clang libclang-rt-14-dev
  lame sox
  # records, room snapshots and checkable deals: SQLite, SHA-256 and a seeded stream from libsodium
  libsqlite3-dev sqlite3 libsodium-dev
  # many servers as one: Redis and its C client, HAProxy in front, Prometheus for the metrics runs
  redis-server libhiredis-dev haproxy prometheus
  xvfb xauth xdotool imagemagick
  # the Debian packages and their checks: dpkg-shlibdeps, systemd-analyze, desktop-file-validate, lintian
  dpkg-dev file systemd desktop-file-utils lintian
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
