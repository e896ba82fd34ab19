#!/usr/bin/env bash
# cluster-bench.sh [PLAYERS] [SECONDS] [BUILD_DIR]: many servers as one, on this machine. Starts a
# Redis, six cribbage servers sharing it and HAProxy in front (as many HAProxy processes as the
# descriptor limit needs, each ~9000 players), all on free ports of 127.0.0.1; plays PLAYERS (default
# 100000) people through HAProxy in pairs on the extension for SECONDS (default 60), then kills one
# server with SIGKILL and plays 30 s more. Prints the move-to-state times, each server's CPU and the
# load average, then how many of the killed server's games went on again within 10 s of the kill
# and the others' times through the takeover. Never part of the test run.
# CRIB_BENCH_KEEP=1 keeps the folder with every log.
set -euo pipefail
cd "$(dirname "$0")/.."
players=${1:-100000}
seconds=${2:-60}
build=${3:-build}
servers=6
server=$build/bin/cribbage-server
loadgen=$build/bench/loadgen/loadgen
[ -x "$server" ] && [ -x "$loadgen" ] || bash scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

work=$(mktemp -d /tmp/crib-cluster-bench-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ -n "${CRIB_BENCH_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}
load() { cut -d' ' -f1-3 /proc/loadavg; }
# The servers' own move-to-state histogram (taking a move off its connection to queuing the state),
# cumulative buckets "le count" summed over the servers given by their admin ports.
buckets() {
  for http in "$@"; do
    curl -s -m 5 -H 'X-Admin-Token: cluster-bench' "http://127.0.0.1:$http/metrics" |
      sed -n 's/^cribbage_move_to_state_seconds_bucket{le="\([^"]*\)"} \([0-9]*\)$/\1 \2/p'
  done | awk '{ n[$1] += $2 } END { for (le in n) print le, n[le] }' | sort -g
}
# The bound of the bucket that holds the 99th percentile between two bucket lists.
histogram_p99() {
  join <(echo "$1") <(echo "$2") | awk '{ le[NR] = $1; d[NR] = $3 - $2 } END {
    total = d[NR]; if (total == 0) { print "no moves"; exit }
    for (i = 1; i <= NR; i++) if (d[i] >= 0.99 * total) { printf "at most %s ms over %d moves\n", le[i] * 1000, total; exit } }'
}
# User and system CPU seconds of a process.
cpu_of() { awk '{ printf "%.2f", ($14 + $15) / 100 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

ulimit -n "$(ulimit -Hn)"
limit=$(ulimit -n)
echo "== $players players, $servers servers, $(nproc) cores, open-file limit $limit a process; load $(load)"

redis_port=$(free_port)
redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no --dir "$work" --maxclients 10000 \
  >"$work/redis.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.1; done

# Room for a share of the players of a server that dies, too.
per_server=$(( players / (servers - 1) + 1000 ))
game_ports=(); http_ports=(); server_pids=()
for n in $(seq 1 $servers); do
  dir=$work/s$n; mkdir -p "$dir"
  game=$(free_port); http=$(free_port)
  game_ports+=("$game"); http_ports+=("$http")
  cat >"$dir/serverconfig.conf" <<EOF
max_wait_time_for_opponent=30
server_log_level=2
game_server_port=$game
http_listen_port=$http
admin_token=cluster-bench
max_connections=$per_server
max_connections_per_address=0
cluster_redis=127.0.0.1:$redis_port
cluster_address=127.0.0.1:$game
cluster_lease_seconds=3
EOF
  (cd "$dir" && exec "$OLDPWD/$server" --config serverconfig.conf >out.txt 2>&1) &
  server_pids+=($!); pids+=($!)
done
for n in $(seq 0 $((servers - 1))); do
  for _ in $(seq 200); do
    curl -sf "http://127.0.0.1:${http_ports[$n]}/health" >/dev/null 2>&1 && break; sleep 0.1
  done
done

# One HAProxy holds two descriptors a player: as many as the limit needs, each on a port of its own,
# all balancing over the six servers.
per_proxy=$(( (limit - 200) / 2 ))
proxies=$(( (players + per_proxy - 1) / per_proxy ))
proxy_ports=()
for p in $(seq 1 $proxies); do
  port=$(free_port); proxy_ports+=("$port")
  {
    echo "global"; echo "  maxconn $per_proxy"
    echo "defaults"; echo "  mode tcp"; echo "  timeout connect 5s"; echo "  timeout client 60s"; echo "  timeout server 60s"
    echo "  option redispatch"; echo "  retries 2"
    echo "frontend game"; echo "  bind 127.0.0.1:$port"; echo "  maxconn $per_proxy"; echo "  default_backend games"
    echo "backend games"; echo "  balance leastconn"; echo "  option httpchk GET /health"; echo "  http-check expect status 200"
    for n in $(seq 0 $((servers - 1))); do
      echo "  server s$((n + 1)) 127.0.0.1:${game_ports[$n]} check port ${http_ports[$n]} inter 1s fall 2 rise 1"
    done
  } >"$work/haproxy-$p.cfg"
  haproxy -f "$work/haproxy-$p.cfg" -db >"$work/haproxy-$p.log" 2>&1 &
  pids+=($!)
done
sleep 2
echo "== redis on $redis_port, servers on ${game_ports[*]}, $proxies HAProxy on ${proxy_ports[*]}"

# The players: one load generator a HAProxy, each spreading its share over processes.
share=$(( players / proxies ))
processes=$(( (share + 14999) / 15000 ))
total=$(( seconds + 30 ))
rate=$(( 6000 / proxies > 500 ? 6000 / proxies : 500 ))
gen_pids=()
for p in $(seq 1 $proxies); do
  "$loadgen" --port "${proxy_ports[$((p - 1))]}" --clients "$share" --processes "$processes" --threads 4 --mode 2 \
    --extension --duration "$total" --split "$seconds" --windows 5 --rate "$rate" --in-flight 256 \
    --ready-file "$work/ready-$p" >"$work/loadgen-$p.log" 2>&1 &
  gen_pids+=($!); pids+=($!)
done
for p in $(seq 1 $proxies); do
  for _ in $(seq 1800); do [ -s "$work/ready-$p" ] && break; sleep 0.1; done
done
echo "== all connected; steady phase of $seconds s begins; load $(load)"
declare -a cpu_before
for n in $(seq 0 $((servers - 1))); do cpu_before[$n]=$(cpu_of "${server_pids[$n]}"); done
hist_before=$(buckets "${http_ports[@]}")
sleep "$seconds"
hist_after=$(buckets "${http_ports[@]}")
echo "result: the servers' own move-to-state p99 (histogram bucket): $(histogram_p99 "$hist_before" "$hist_after")"
load_steady=$(load)
echo "== after $seconds s: load $load_steady"
for n in $(seq 0 $((servers - 1))); do
  after=$(cpu_of "${server_pids[$n]}")
  clients=$(curl -s -H 'X-Admin-Token: cluster-bench' "http://127.0.0.1:${http_ports[$n]}/metrics" |
    sed -n 's/^cribbage_connections_open \([0-9]*\).*/\1/p')
  awk -v a="$after" -v b="${cpu_before[$n]}" -v s="$seconds" -v n=$((n + 1)) -v c="${clients:-?}" -v l="$load_steady" \
    'BEGIN { printf "result: server s%d: cpu=%.2f cores over the steady phase, %s connections, load %s\n", n, (a - b) / s, c, l }'
done

# The kill: the first server, with every room it holds counted first.
victim=${game_ports[0]}
rooms_before=$(redis-cli -p "$redis_port" scard "crib:rooms:127.0.0.1:$victim")
others_before=$(buckets "${http_ports[@]:1}")
kill -KILL "${server_pids[0]}"
echo "== killed s1 (port $victim) holding $rooms_before rooms; load $(load)"
sleep 10
rooms_left=$(redis-cli -p "$redis_port" scard "crib:rooms:127.0.0.1:$victim")
echo "result: s1's games going on again within 10 s of the kill: $((rooms_before - rooms_left)) of $rooms_before" \
  "($rooms_left not taken over yet); load $(load)"
for pid in "${gen_pids[@]}"; do wait "$pid" || true; done
echo "result: the other servers' own move-to-state p99 through the takeover: $(histogram_p99 "$others_before" "$(buckets "${http_ports[@]:1}")")"
sleep 10
rooms_late=$(redis-cli -p "$redis_port" scard "crib:rooms:127.0.0.1:$victim")
echo "result: s1's games taken over by the end: $((rooms_before - rooms_late)) of $rooms_before"
taken=0
for n in $(seq 2 $servers); do
  t=$(grep -c "taken over as room" "$work/s$n/out.txt" || true)
  echo "result: server s$n took over $t rooms"
  taken=$((taken + t))
done
echo "result: rooms taken over in all: $taken (each by exactly one server)"
for p in $(seq 1 $proxies); do
  echo "-- load generator $p (HAProxy ${proxy_ports[$((p - 1))]}):"
  grep '^result:' "$work/loadgen-$p.log" | grep -v 'server cpu' || tail -5 "$work/loadgen-$p.log"
done
