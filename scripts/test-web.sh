#!/usr/bin/env bash
# test-web.sh: builds the site (scripts/build-web.sh) and runs the browser tests of tests/web in
# Debian's chromium, headless, with a phone's touch viewport. Extra arguments go to node's test
# runner, e.g. --test-name-pattern=offline. Then prints the page's figures (bench/web/figures.js).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh
# The stand-alone server serves the site to the tests, and the desktop app plays a page; both from
# the native configuration beside the site.
cmake --build build-web/native -j "${CRIB_JOBS:-$(nproc)}" --target cribbage-server web_desktop_player
cache="${XDG_CACHE_HOME:-$HOME/.cache}/cribbage-web"
export NODE_PATH="$cache/node/node_modules${NODE_PATH:+:$NODE_PATH}"
export CRIB_SITE="$PWD/build-web/site"
export CRIB_SERVER_PROGRAM="$PWD/build-web/native/bin/cribbage-server"
export CRIB_DESKTOP_PLAYER="$PWD/build-web/native/tests/web/web_desktop_player"
# One test file at a time: each starts its own browser and servers.
node --test --test-concurrency=1 "$@" tests/web/
# The page's figures, printed for the record; the tests above do not time anything.
node bench/web/figures.js
