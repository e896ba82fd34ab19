#!/usr/bin/env bash
# cost.sh [--build DIR] [--clients N] [--duration S] [--mode 0|2|mix]
#
# What keeping records costs: the load generator's players (default 10000, half in pairs, half
# against the computer, each proving a key of its own) play a started server twice, once keeping
# no records and once keeping them in SQLite, for the same steady time. Prints both runs' figures:
# records written a second, the server's CPU, and the move-to-state latencies (the goal: a p99
# within 1 ms of the run without records, the writes being off the loop thread).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build
clients=10000
duration=60
mode=mix
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --clients) clients=$2; shift 2 ;;
    --duration) duration=$2; shift 2 ;;
    --mode) mode=$2; shift 2 ;;
    --help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "cost.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
loadgen=$build/bench/loadgen/loadgen
[ -x "$loadgen" ] || { echo "cost.sh: build $build first (loadgen)" >&2; exit 2; }
for run in without with; do
  args=(--clients "$clients" --mode "$mode" --duration "$duration" --keys)
  [ "$run" = with ] && args+=(--records records.sqlite)
  echo "== $run records: loadgen ${args[*]}"
  "$loadgen" "${args[@]}" | grep -E '^result: (clients|steady|move_to_state|keys|records|server cpu)'
done
