#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRIB_WERROR=ON
cd build && ctest --output-on-failure -j "${CRIB_JOBS:-$(nproc)}" --timeout 600
