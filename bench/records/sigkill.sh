#!/usr/bin/env bash
# sigkill.sh [--build DIR] [--kills N] [--clients N] [--between MIN MAX] [--short]
#
# Nothing acknowledged is lost: the load generator's players (in pairs, each proving a key of its
# own) play against a stand-alone server that keeps its records in one SQLite file, and the server
# is killed with SIGKILL at a random moment, N times (default 20), each time started again on the
# same file. After every kill: PRAGMA integrity_check answers ok, and every deal the server
# announced as recorded (rfbDealRecorded, written down by the load generator as it came) is in the
# file. At the end the server starts once more on the file and stops cleanly.
# --short is the variant the tests run: one kill 18 to 22 s after the start (a first deal ends about
# 17 s after the players join, so an earlier kill finds nothing announced). Prints its figures;
# exit status 1 on any fault. Needs the sqlite3 program.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build
kills=20
clients=200
between_min=3
between_max=40
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --kills) kills=$2; shift 2 ;;
    --clients) clients=$2; shift 2 ;;
    --between) between_min=$2; between_max=$3; shift 3 ;;
    --short) kills=1; between_min=18; between_max=22; shift ;;
    --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "sigkill.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
server=$(realpath "$build/bin/cribbage-server")
loadgen=$(realpath "$build/bench/loadgen/loadgen")
[ -x "$server" ] && [ -x "$loadgen" ] || { echo "sigkill.sh: build $build first (cribbage-server, loadgen)" >&2; exit 2; }

work=$(mktemp -d /tmp/records-sigkill-XXXXXX)
spid=""
lpid=""
cleanup() {
  [ -n "$lpid" ] && kill -9 "$lpid" 2>/dev/null || true
  [ -n "$spid" ] && kill -9 "$spid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A port nobody answers on now, above the ones the system hands out for outgoing connections.
free_port() {
  local port
  while true; do
    port=$((61000 + RANDOM % 4000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return; fi
  done
}
game_port=$(free_port)
http_port=$(free_port)
while [ "$http_port" = "$game_port" ]; do http_port=$(free_port); done
cat >"$work/serverconfig.conf" <<CONF
max_wait_time_for_opponent=0
server_log_level=1
game_server_port=$game_port
http_listen_port=$http_port
admin_token=sigkill-test
max_connections=$((clients + 100))
max_connections_per_address=0
records_database=records.sqlite
CONF
db=$work/records.sqlite
acks=$work/acks.txt
: >"$acks"

start_server() {
  (cd "$work" && exec "$server") >>"$work/server.log" 2>&1 &
  spid=$!
  for _ in $(seq 1 600); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$game_port") 2>/dev/null; then return 0; fi
    kill -0 "$spid" 2>/dev/null || { cat "$work/server.log"; echo "FAIL: the server did not start on $db"; exit 1; }
    sleep 0.05
  done
  echo "FAIL: the server's game port never answered"; exit 1
}

# integrity, deals in the file, announced deals, announced deals missing from the file
check_file() {
  local integrity deals counts
  integrity=$(sqlite3 "$db" "PRAGMA integrity_check" | tr '\n' ';' | sed 's/;$//')
  deals=$(sqlite3 "$db" "SELECT count(*) FROM deals")
  counts=$(sqlite3 "$db" <<SQL
CREATE TEMP TABLE acked(game INTEGER, deal INTEGER);
.separator " "
.import --schema temp $acks acked
SELECT (SELECT count(*) FROM (SELECT DISTINCT game, deal FROM acked)),
       (SELECT count(*) FROM (SELECT DISTINCT game, deal FROM acked) a
        WHERE NOT EXISTS (SELECT 1 FROM deals d WHERE d.game_id = a.game AND d.deal_number = a.deal));
SQL
)
  echo "$integrity $deals $counts"
}

# A moment in MIN..MAX seconds, to the hundredth.
moment() { echo "$(( between_min * 100 + RANDOM % ((between_max - between_min) * 100 + 1) ))" | sed 's/..$/.&/'; }

echo "records SIGKILL test: $kills kills, $clients players in pairs, a kill ${between_min}-${between_max} s after each start"
faults=0
total_missing=0
started=$(date +%s)
for i in $(seq 1 "$kills"); do
  start_server
  "$loadgen" --port "$game_port" --pid "$spid" --clients "$clients" --mode 2 --keys --recorded "$acks" \
    --duration 3600 >"$work/loadgen-$i.log" 2>&1 &
  lpid=$!
  wait_s=$(moment)
  sleep "$wait_s"
  kill -9 "$spid"; wait "$spid" 2>/dev/null || true; spid=""
  kill -9 "$lpid"; wait "$lpid" 2>/dev/null || true; lpid=""
  read -r integrity deals acked missing < <(check_file)
  total_missing=$((total_missing + missing))
  printf 'kill %2d after %6.2f s: integrity_check=%s deals in the file=%d announced so far=%d announced but missing=%d\n' \
    "$i" "$wait_s" "$integrity" "$deals" "$acked" "$missing"
  if [ "$integrity" != ok ] || [ "$missing" -ne 0 ]; then faults=$((faults + 1)); fi
done
start_server
kill -TERM "$spid"
status=0
wait "$spid" || status=$?
spid=""
read -r integrity deals acked missing < <(check_file)
echo "after $kills kills ($(($(date +%s) - started)) s): integrity_check=$integrity deals=$deals announced=$acked missing=$total_missing; started again on the file and stopped with status $status"
if [ "$faults" -ne 0 ] || [ "$status" -ne 0 ] || [ "$integrity" != ok ]; then
  echo "FAIL"
  exit 1
fi
echo "ok"
