#!/usr/bin/env bash
# fuzz.sh [SECONDS] [TARGET...]: builds the libFuzzer targets with clang and runs each for SECONDS
# (default 20) from its seed corpus in fuzz/corpus/NAME. New inputs go to fuzz-out/, never into the
# committed corpus. Exits non-zero when any target finds a crash, a leak or undefined behaviour.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-20}; shift || true
bash scripts/deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCRIB_SANITIZE=ON -DCRIB_FUZZ=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build build-fuzz -j "${CRIB_JOBS:-$(nproc)}" --target fuzz_all
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
for t in "${targets[@]}"; do
  out=fuzz-out/$t; mkdir -p "$out" fuzz/corpus/"$t"
  echo "== fuzz_$t for ${secs}s"
  UBSAN_OPTIONS=halt_on_error=1 ./build-fuzz/fuzz/fuzz_"$t" -max_total_time="$secs" -print_final_stats=0 \
    -artifact_prefix="$out/" "$out" fuzz/corpus/"$t" 2>&1 | tail -n 3
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz_$t found a fault; see $out"; exit 1; }
done
