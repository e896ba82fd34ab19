#!/usr/bin/env bash
# Builds the client test set under ThreadSanitizer and runs it once: the client's connect, reading,
# pinging and user-interface threads, and the in-process server they talk to.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRIB_WERROR=ON -DCRIB_TSAN=ON >/dev/null
cmake --build build-tsan -j "$(nproc)" --target test_client
cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure -j "$(nproc)" --timeout 600 -R '^Client(Connection|GameManager|Layers|WithServer)\.'
