#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main job: the app where there is a display and
# the app exists, otherwise the stand-alone server, otherwise the demonstration of the game model.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd build/bin
if [ -x ./cribbage ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./cribbage "$@"
elif [ -x ./cribbage-server ]; then
  exec ./cribbage-server "$@"
else
  exec ./cribbage-demo "$@"
fi
