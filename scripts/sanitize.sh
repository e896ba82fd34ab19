#!/usr/bin/env bash
# Builds and runs the tests once under AddressSanitizer and UndefinedBehaviorSanitizer.
# Tests labelled "slow" (the exhaustive checks) are left out here; the plain run covers them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCRIB_WERROR=ON -DCRIB_SANITIZE=ON >/dev/null
cmake --build build-asan -j "${CRIB_JOBS:-$(nproc)}" --target crib_all_tests
cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "${CRIB_JOBS:-$(nproc)}" --timeout 900 -LE slow
