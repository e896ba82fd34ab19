#!/usr/bin/env bash
# restart_bench.sh [BUILD_DIR] [GAMES] [SECONDS]: one stand-alone server under GAMES two-person
# games (default 1000, so twice as many players, all on the extension, keeping their seat tokens),
# three runs of SECONDS steady play each (default 60):
#   1. room snapshots off: the server's move-to-state p99 and its CPU;
#   2. room snapshots on (its local SQLite file): the same figures;
#   3. snapshots on, the server killed with SIGKILL halfway and started again: how many of the
#      games before the kill go on after it (both people given their seats back and playing).
# Prints each run's result lines, then the figures side by side.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
games=${2:-1000}
seconds=${3:-60}
loadgen="$build/bench/loadgen/loadgen"
[ -x "$loadgen" ] || { echo "restart_bench: no $loadgen (build the tree first)" >&2; exit 2; }
players=$((games * 2))
out=$(mktemp -d /tmp/crib-restart-bench-XXXXXX)
trap 'rm -rf "$out"' EXIT

run() {
  local name=$1; shift
  echo "== $name"
  "$loadgen" --clients "$players" --mode 2 --reclaim --duration "$seconds" --server "$build/bin/cribbage-server" "$@" |
    tee "$out/$name.txt" | grep -E '^result|killed'
}
run off --snapshots off
run on --snapshots on
run restart --snapshots on --restart-at $((seconds / 2))

p99() { sed -n 's/.*move_to_state over \([0-9]*\) moves: median=\([0-9.]*\) ms p99=\([0-9.]*\) ms.*/\3 ms (median \2 ms, \1 moves)/p' "$out/$1.txt"; }
cpu() { sed -n 's/.*server cpu=\([0-9.]*\) cores.*/\1 cores/p' "$out/$1.txt"; }
echo "== figures: one server, $games two-person games, $seconds s steady each run"
echo "snapshots off: move-to-state p99 $(p99 off), server CPU $(cpu off)"
echo "snapshots on:  move-to-state p99 $(p99 on), server CPU $(cpu on)"
sed -n 's/^result: restart: /restart: /p' "$out/restart.txt"
sed -n 's/^result: load average/load average at the end:/p' "$out/restart.txt"
