#!/usr/bin/env bash
# deps-web.sh: what only the browser build and its tests need, beside scripts/deps.sh's installs.
# Installs Debian's emscripten, chromium, tcl (SQLite's source makes its amalgamation with tclsh)
# and the source-package tools when missing, adds a deb-src line for the archive this machine
# already uses so that `apt-get source` works, and installs the npm modules the build (acorn, for
# emscripten's optimiser) and the browser tests (puppeteer-core, driving the installed chromium)
# need into the cache folder, from tests/web's lock file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# autoconf, automake and libtool make the configure script of libsodium's source package.
# tcl: SQLite's source tree makes its one-file amalgamation with tclsh.
packages=(emscripten chromium dpkg-dev nodejs autoconf automake libtool tcl)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Source packages come from the same archive as the binary ones: a deb-src twin of its sources.
src_list=/etc/apt/sources.list.d/cribbage-web-src.sources
need_update=0
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$src_list" >/dev/null
  else
    grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' |
      $sudo tee /etc/apt/sources.list.d/cribbage-web-src.list >/dev/null
  fi
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  $sudo apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y "${missing[@]}"
fi

cache="${XDG_CACHE_HOME:-$HOME/.cache}/cribbage-web"
mkdir -p "$cache/node"
if ! cmp -s tests/web/package-lock.json "$cache/node/package-lock.json" || [ ! -d "$cache/node/node_modules" ]; then
  echo "Installing the npm modules of tests/web/package.json into $cache/node"
  cp tests/web/package.json tests/web/package-lock.json "$cache/node/"
  # puppeteer-core drives the installed chromium and downloads no browser of its own.
  (cd "$cache/node" && npm ci --no-audit --no-fund --loglevel=error)
fi
