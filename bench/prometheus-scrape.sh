#!/usr/bin/env bash
# A real Prometheus (Debian's) scrapes a cribbage server under the load generator, and the p99 of
# the move-to-state time it computes from the server's histogram (histogram_quantile over the
# steady phase, through its HTTP API) is printed beside the load generator's own p99 of the same
# moves. Everything runs on free loopback ports in a temporary folder, removed at the end.
#
# Usage: bench/prometheus-scrape.sh [BUILD_DIR] [loadgen options]
#   BUILD_DIR defaults to build; the load generator's options default to
#   --clients 1000 --duration 120. Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [ $# -gt 0 ] && [ -d "$1" ]; then build=$1; shift; fi
[ $# -gt 0 ] || set -- --clients 1000 --duration 120
server_program=$build/bin/cribbage-server
loadgen_program=$build/bench/loadgen/loadgen
for program in "$server_program" "$loadgen_program"; do
  [ -x "$program" ] || { echo "scrape: $program is missing: build first (scripts/build.sh $build)" >&2; exit 2; }
done
command -v prometheus >/dev/null || { echo "scrape: prometheus is missing (scripts/deps.sh installs it)" >&2; exit 2; }

work=$(mktemp -d /tmp/crib-prometheus-XXXXXX)
server_pid=
prometheus_pid=
finish() {
  [ -z "$server_pid" ] || kill -TERM "$server_pid" 2>/dev/null || true
  [ -z "$prometheus_pid" ] || kill -TERM "$prometheus_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
game_port=$(free_port)
http_port=$(free_port)
prometheus_port=$(free_port)
token=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')

cat >"$work/serverconfig.conf" <<CONF
max_wait_time_for_opponent=0
server_log_level=1
game_server_port=$game_port
http_listen_port=$http_port
game_listen_address=127.0.0.1
max_connections=20000
max_connections_per_address=0
admin_token=$token
CONF
"$server_program" --config "$work/serverconfig.conf" 2>"$work/server.log" &
server_pid=$!

# Prometheus cannot send a header of ours; the admin interface takes the token as a query too.
cat >"$work/prometheus.yml" <<CONF
global:
  scrape_interval: 1s
  scrape_timeout: 1s
scrape_configs:
  - job_name: cribbage
    metrics_path: /metrics
    params:
      token: ["$token"]
    static_configs:
      - targets: ["127.0.0.1:$http_port"]
CONF
prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/data" \
  --web.listen-address="127.0.0.1:$prometheus_port" >"$work/prometheus.log" 2>&1 &
prometheus_pid=$!
api="http://127.0.0.1:$prometheus_port"
for _ in $(seq 100); do
  curl -sf "$api/-/ready" >/dev/null 2>&1 && break
  sleep 0.2
done
curl -sf "$api/-/ready" >/dev/null || { cat "$work/prometheus.log"; echo "scrape: prometheus did not start" >&2; exit 1; }

# The first scrape, so the steady phase's start is in the data.
query() {
  curl -sf "$api/api/v1/query" --data-urlencode "query=$1" ${2:+--data-urlencode "time=$2"} |
    python3 -c 'import json, sys; r = json.load(sys.stdin)["data"]["result"]; print(r[0]["value"][1] if r else "none")'
}
for _ in $(seq 100); do
  [ "$(query 'up{job="cribbage"}')" = 1 ] && break
  sleep 0.2
done
[ "$(query 'up{job="cribbage"}')" = 1 ] || { cat "$work/prometheus.log" "$work/server.log"; echo "scrape: the server is not scraped" >&2; exit 1; }

steady_start=
"$loadgen_program" --port "$game_port" --pid "$server_pid" "$@" | while IFS= read -r line; do
  case "$line" in
    steady:*) date +%s.%N >"$work/steady-start" ;;
  esac
  printf '%s\n' "$line"
done | tee "$work/loadgen.log"
steady_end=$(date +%s.%N)
steady_start=$(cat "$work/steady-start")
# Two more scrapes, so the last moves are in the data too.
sleep 2.5
window=$(python3 -c "print(int(round($steady_end - $steady_start)))")
loadgen_p99=$(sed -n 's/^result: move_to_state over .* p99=\([0-9.]*\) ms.*/\1/p' "$work/loadgen.log")
histogram="sum by (le) (increase(cribbage_move_to_state_seconds_bucket[${window}s]))"
prometheus_p99=$(query "histogram_quantile(0.99, $histogram)" "$steady_end")
prometheus_p50=$(query "histogram_quantile(0.5, $histogram)" "$steady_end")
moves=$(query "sum(increase(cribbage_move_to_state_seconds_count[${window}s]))" "$steady_end")
scrapes=$(query "count_over_time(up{job=\"cribbage\"}[${window}s])" "$steady_end")

python3 - "$loadgen_p99" "$prometheus_p99" "$prometheus_p50" "$moves" "$scrapes" "$window" <<'PY'
import sys
loadgen, p99, p50, moves, scrapes, window = sys.argv[1:]
ms = lambda s: float(s) * 1000
print(f"figure: steady phase {window} s, {scrapes} scrapes, {float(moves):.0f} moves in the server's histogram")
print(f"figure: server histogram (Prometheus histogram_quantile): p50 = {ms(p50):.3f} ms, p99 = {ms(p99):.3f} ms")
print(f"figure: load generator's own p99 (move sent to state read)  = {float(loadgen):.3f} ms")
ratio = float(loadgen) / ms(p99) if ms(p99) > 0 else float('inf')
print(f"figure: load generator p99 / Prometheus p99 = {ratio:.2f} (goal: within a factor of 1.5)")
PY
promtool check metrics < <(curl -sf -H "X-Admin-Token: $token" "http://127.0.0.1:$http_port/metrics") &&
  echo "figure: promtool check metrics: clean"
