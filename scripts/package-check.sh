#!/usr/bin/env bash
# package-check.sh [BUILD_DIR]: builds the three Debian packages from the build folder (default build/,
# reused when it is already built), checks their contents, dependencies and manual pages, runs lintian
# on them, checks that they share no file with bsdgames, unpacks them into a throwaway folder with
# dpkg-deb -x (no maintainer scripts, nothing in dpkg's database, nothing under / touched) and runs the
# installed programs from there: --version, the app's menu from its installed art, the server from a
# copy of its installed configuration on free ports under the unit's restrictions as far as this
# machine allows, until it reports itself ready; one deal played with the load generator, /metrics,
# SIGTERM; and systemd-analyze verify and security on the unit.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/deps.sh
bash scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRIB_WERROR=ON

fail() { echo "package-check: FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

work=$(mktemp -d /tmp/crib-package-check-XXXXXX)
server_pid=
notify_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill -KILL "$server_pid" 2>/dev/null || true; fi
  if [ -n "$notify_pid" ]; then kill "$notify_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

step "cpack -G DEB (version $version, $arch)"
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
app_deb=$work/out/cribbage_${version}_${arch}.deb
data_deb=$work/out/cribbage-data_${version}_all.deb
server_deb=$work/out/cribbage-server_${version}_${arch}.deb
debs=("$app_deb" "$data_deb" "$server_deb")
for deb in "${debs[@]}"; do
  [ -f "$deb" ] || fail "$(basename "$deb") was not written; cpack wrote: $(ls "$work/out")"
done

step "contents"
# A package's paths, one a line, a link without its target.
paths_of() { dpkg-deb -c "$1" | sed -E 's/ -> .*$//' | awk '{print $NF}' | sed 's|^\./|/|'; }
# Each package: the paths it must hold.
check_contents() {
  local deb=$1; shift
  paths_of "$deb" >"$work/list"
  for path in "$@"; do
    grep -qx "$path" "$work/list" || fail "$(basename "$deb") lacks $path"
  done
  echo "$(basename "$deb"): $(wc -l <"$work/list") entries, the ${#} expected among them"
}
docs() { echo "/usr/share/doc/$1/copyright /usr/share/doc/$1/changelog.gz"; }
# shellcheck disable=SC2046
check_contents "$app_deb" /usr/bin/cribbage /usr/bin/cribbage-advisor /usr/share/applications/cribbage.desktop \
  /usr/share/icons/hicolor/48x48/apps/cribbage.png /usr/share/icons/hicolor/256x256/apps/cribbage.png \
  /usr/share/man/man1/cribbage.1.gz /usr/share/man/man1/cribbage-advisor.1.gz $(docs cribbage)
# shellcheck disable=SC2046
check_contents "$data_deb" /usr/share/cribbage/cards/d1.png /usr/share/cribbage/assets_highres/cards/s13.png \
  /usr/share/cribbage/fonts/arial.ttf /usr/share/cribbage/fonts/GROBOLD.ttf /usr/share/cribbage/bg1.mp3 \
  /usr/share/cribbage/sounds/points.wav \
  /usr/share/cribbage/serverconfig.conf $(docs cribbage-data)
# shellcheck disable=SC2046
check_contents "$server_deb" /usr/bin/cribbage-server /usr/bin/cribbage-loadgen \
  /etc/cribbage/serverconfig.conf /usr/lib/systemd/system/cribbage-server.service \
  /usr/share/man/man8/cribbage-server.8.gz /usr/share/man/man1/cribbage-loadgen.1.gz $(docs cribbage-server)
if paths_of "$server_deb" | grep -q 'share/cribbage/'; then fail "the server package carries the game's art"; fi
if paths_of "$app_deb" | grep -q 'share/cribbage/'; then fail "the app package carries the game's art"; fi
# The fonts are Debian's: links into the font packages, never copies.
dpkg-deb -c "$data_deb" | grep ' \./usr/share/cribbage/fonts/' >"$work/fonts"
if grep -v '^l' "$work/fonts" | grep -v '/$' | grep .; then fail "cribbage-data carries font files instead of links"; fi
grep -q 'fonts/arial.ttf -> \.\./\.\./fonts/truetype/liberation2/LiberationSans-Regular.ttf$' "$work/fonts" ||
  { cat "$work/fonts"; fail "fonts/arial.ttf is not a relative link to Liberation Sans"; }
echo "fonts: $(grep -c '^l' "$work/fonts") links into Debian's font packages"

step "side by side with bsdgames"
# bsdgames (not installed here: it holds another cribbage) ships /usr/games/cribbage, its manual page
# cribbage(6), its instructions and its score file; no package of ours may hold any of those paths.
for deb in "${debs[@]}"; do paths_of "$deb"; done | sort -u >"$work/ours"
if grep -E '^/usr/games/|^/usr/share/man/man6/cribbage\.6|^/usr/share/games/bsdgames|^/var/games/bsdgames' "$work/ours"; then
  fail "a file of ours is where bsdgames keeps its own"
fi
echo "no path under /usr/games, no cribbage(6), nothing of bsdgames' folders among $(wc -l <"$work/ours") paths"

step "control fields and dependencies"
# Each package: its name, its architecture, then what its Depends must name; the server must name no SDL.
check_control() {
  local deb=$1 name=$2 architecture=$3; shift 3
  [ "$(dpkg-deb -f "$deb" Package)" = "$name" ] || fail "$(basename "$deb") is not named $name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$name has version $(dpkg-deb -f "$deb" Version)"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] || fail "$name is not for $architecture"
  local depends names
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "$name ($(dpkg-deb -f "$deb" Section), $architecture) Depends: $depends"
  names=$(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/ //g')
  for lib in "$@"; do
    grep -qxF "$lib" <<<"$names" || fail "$name does not depend on $lib"
  done
  # Every dependency is a package this machine knows, or one of ours.
  local dep
  for dep in $names; do
    case "$dep" in cribbage-data) continue ;; esac
    dpkg-query -W "$dep" >/dev/null 2>&1 || fail "$name depends on $dep, which is not a known package here"
  done
}
check_control "$app_deb" cribbage "$arch" libc6 libstdc++6 libcivetweb1 libsdl2-2.0-0 libsdl2-image-2.0-0 \
  libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libsqlite3-0 libsodium23 cribbage-data
dpkg-deb -f "$app_deb" Depends | grep -q "cribbage-data (= $version)" || fail "cribbage does not ask for cribbage-data $version"
check_control "$data_deb" cribbage-data all fonts-liberation2 fonts-comfortaa
check_control "$server_deb" cribbage-server "$arch" libc6 libstdc++6 libcivetweb1 libsqlite3-0 libsodium23
if dpkg-deb -f "$server_deb" Depends | grep -q sdl; then fail "cribbage-server depends on SDL"; fi
dpkg-deb -e "$server_deb" "$work/server-control"
grep -qx /etc/cribbage/serverconfig.conf "$work/server-control/conffiles" ||
  fail "/etc/cribbage/serverconfig.conf is not a conffile"
# It may hold the admin token: nobody but root reads it.
dpkg-deb -c "$server_deb" >"$work/server-list"
grep -q '^-rw------- root/root .* \./etc/cribbage/serverconfig\.conf$' "$work/server-list" ||
  fail "/etc/cribbage/serverconfig.conf is readable by others than root"
echo "conffiles: $(tr '\n' ' ' <"$work/server-control/conffiles")"

step "unpacked into a throwaway root with dpkg-deb -x"
root=$work/root
mkdir -p "$root"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
# The font packages cribbage-data depends on, as this machine has them.
mkdir -p "$root/usr/share"
ln -s /usr/share/fonts "$root/usr/share/fonts"
echo "$root"

step "manual pages"
# One for every program, and man finds nothing wrong in any.
for program in $(grep -E '^/usr/(s?bin|games)/[^/]+$' "$work/ours"); do
  name=$(basename "$program")
  page=$(find "$root/usr/share/man" -name "$name.*.gz" | head -n 1)
  [ -n "$page" ] || fail "$name has no manual page"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; fail "man warns about $page"; }
  echo "$name: ${page#"$root"}"
done

step "lintian"
# No error and no warning; the overrides shipped with the packages say why for what remains.
lintian --fail-on error,warning --display-info "${debs[@]}" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian"; }
cat "$work/lintian.log"
overrides=$(cat "$root"/usr/share/lintian/overrides/* 2>/dev/null | grep -v '^#' | grep -c . || true)
echo "lintian: no error, no warning; $overrides overridden, each with its reason in /usr/share/lintian/overrides"
for program in cribbage cribbage-advisor cribbage-server cribbage-loadgen; do
  out=$("$root/usr/bin/$program" --version)
  case "$out" in
    "$program $version") echo "$program --version: $out" ;;
    *) fail "$program --version says \"$out\", not $version" ;;
  esac
done

step "the installed app draws its menu from its installed art"
# The same picture as the build tree's, with no image missing.
app_run() {
  env -u CRIBBAGE_ASSETS HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
    "$1" --offscreen --screenshot "$2" --frames 10 >"$3" 2>&1
}
app_run "$root/usr/bin/cribbage" "$work/installed.png" "$work/app-installed.log" ||
  { cat "$work/app-installed.log"; fail "the installed app did not draw its menu"; }
if grep -q "cannot load" "$work/app-installed.log"; then
  grep "cannot load" "$work/app-installed.log"; fail "the installed app is missing files"
fi
app_run "$build/bin/cribbage" "$work/build.png" "$work/app-build.log" || fail "the built app did not draw its menu"
cmp -s "$work/installed.png" "$work/build.png" || fail "the installed app's menu differs from the build tree's"
echo "menu from $root/usr/share/cribbage matches the build tree's, $(stat -c %s "$work/installed.png") bytes"

step "desktop entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/cribbage.desktop" && echo "desktop-file-validate: ok"
else
  echo "desktop-file-validate not installed: desktop entry not validated"
fi

step "the installed server on free ports, under the unit's restrictions as far as this machine allows"
free_port() {
  perl -MIO::Socket::INET -e 'print IO::Socket::INET->new(Listen => 1, LocalAddr => "127.0.0.1", LocalPort => 0)->sockport'
}
game_port=$(free_port)
http_port=$(free_port)
while [ "$http_port" = "$game_port" ]; do http_port=$(free_port); done
# Like the unit: its own copy of the configuration readable by the service alone, an empty working
# folder of its own, umask 077, no new privileges; as nobody with no capability when this runs as root.
chmod 0711 "$work"
mkdir -p "$work/run" "$work/credentials" "$work/notify"
sed -e "s/^game_server_port=.*/game_server_port=$game_port/" -e "s/^http_listen_port=.*/http_listen_port=$http_port/" \
  "$root/etc/cribbage/serverconfig.conf" >"$work/credentials/serverconfig.conf"
grep -q "^game_server_port=$game_port" "$work/credentials/serverconfig.conf" || fail "no game_server_port in the configuration"
chmod 0400 "$work/credentials/serverconfig.conf"
restrict=(setpriv --no-new-privs)
if [ "$(id -u)" -eq 0 ]; then
  restrict+=(--reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all --bounding-set=-all)
  chown -R nobody "$work/run" "$work/credentials"
fi
# The readiness message arrives where a Type=notify unit's systemd would listen.
chmod 0777 "$work/notify"
notify=$work/notify/socket
perl -MIO::Socket::UNIX -MSocket -e '
  my $s = IO::Socket::UNIX->new(Type => SOCK_DGRAM, Local => $ARGV[0]) or die "notify socket: $!\n";
  chmod 0666, $ARGV[0];
  $| = 1;
  while (defined($s->recv(my $m, 4096))) { print "$m\n"; }' "$notify" >"$work/notify.log" &
notify_pid=$!
for _ in $(seq 50); do [ -S "$notify" ] && break; sleep 0.1; done
[ -S "$notify" ] || fail "no notification socket"
# Like the unit's RuntimeDirectory=: where the server writes the admin token it makes.
mkdir -p "$work/runtime"
[ "$(id -u)" -eq 0 ] && chown nobody "$work/runtime"
chmod 0700 "$work/runtime"
(cd "$work/run" && umask 077 && RUNTIME_DIRECTORY=$work/runtime NOTIFY_SOCKET=$notify exec "${restrict[@]}" "$root/usr/bin/cribbage-server" \
  --config "$work/credentials/serverconfig.conf" >server.log 2>&1) &
server_pid=$!
for _ in $(seq 100); do
  grep -qx READY=1 "$work/notify.log" && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/run/server.log"; fail "the server ended at start"; }
  sleep 0.1
done
grep -qx READY=1 "$work/notify.log" || { cat "$work/run/server.log"; fail "the server never reported itself ready"; }
# Ready means both ports listen.
for port in "$game_port" "$http_port"; do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || fail "ready, yet port $port does not answer"
done
echo "cribbage-server pid $server_pid (${restrict[*]}): READY=1 with game port $game_port and admin port $http_port listening"

step "one deal against it with the installed load generator"
"$root/usr/bin/cribbage-loadgen" --port "$game_port" --pid "$server_pid" --clients 1 --mode 0 --deals 1 \
  --duration 180 | tee "$work/loadgen.log" | grep '^result:' || { cat "$work/loadgen.log"; fail "no deal was played"; }

# The shipped configuration sets no admin_token: the server made one, for its user's eyes alone.
token_file=$work/runtime/admin-token
[ -f "$token_file" ] || { cat "$work/run/server.log"; fail "no admin token in $token_file"; }
[ "$(stat -c %a "$token_file")" = 600 ] || fail "$token_file is mode $(stat -c %a "$token_file"), not 600"
grep -q "Admin token for this run written to $token_file" "$work/run/server.log" || fail "the log does not name $token_file"
admin_token=$(cat "$token_file")
grep -qF "$admin_token" "$work/run/server.log" && fail "the log shows the admin token"
# One plain HTTP request to the admin interface: the status line, then the answer with its headers.
admin_get() {
  exec 3<>"/dev/tcp/127.0.0.1/$http_port"
  printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Admin-Token: %s\r\nConnection: close\r\n\r\n' "$1" "${2-$admin_token}" >&3
  timeout 5 cat <&3 | tr -d '\r' || true
  exec 3<&-
}
step "/status and /metrics"
admin_get /status "" >"$work/refused.txt"
head -n 1 "$work/refused.txt" | grep -q ' 403 ' || { cat "$work/refused.txt"; fail "/status without the token did not answer 403"; }
admin_get /status >"$work/status.txt"
grep -qx "version=$version" "$work/status.txt" || { cat "$work/status.txt"; fail "/status does not end with the version"; }
echo "/status: $(grep '^version=' "$work/status.txt")"
admin_get /metrics >"$work/metrics.txt"
head -n 1 "$work/metrics.txt" | grep -q ' 200 ' || { cat "$work/metrics.txt"; fail "/metrics did not answer 200"; }
sed '1,/^$/d' "$work/metrics.txt" >"$work/metrics.body"
grep -q '^# TYPE ' "$work/metrics.body" || fail "/metrics has no # TYPE lines"
# Every other line is a sample: a name, optional labels and a number.
if grep -v '^#' "$work/metrics.body" | grep -v '^$' |
  grep -Ev '^[a-zA-Z_:][a-zA-Z0-9_:]*(\{[^}]*\})? [-+0-9.eEInfNa]+( [0-9]+)?$' | head -n 3 | grep .; then
  fail "/metrics has lines that are not samples"
fi
# The deal just played shows: a game started, moves timed, bytes read.
metric() { sed -n "s/^$1 //p" "$work/metrics.body"; }
for name in cribbage_games_started_total cribbage_move_to_state_seconds_count cribbage_bytes_in_total; do
  value=$(metric "$name")
  [ "${value%%.*}" -ge 1 ] 2>/dev/null || fail "/metrics: $name is \"$value\" after a deal"
  echo "/metrics: $name $value"
done
echo "/metrics: $(grep -c '^# TYPE ' "$work/metrics.body") metrics, $(grep -vc '^#' "$work/metrics.body") samples"

step "SIGTERM"
started=$(date +%s%N)
kill -TERM "$server_pid"
status=0
wait "$server_pid" || status=$?
server_pid=
took=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$status" -eq 0 ] || { cat "$work/run/server.log"; fail "the server ended with status $status on SIGTERM"; }
[ "$took" -lt 5000 ] || fail "the server took $took ms to end on SIGTERM"
grep -qx STOPPING=1 "$work/notify.log" || fail "the server did not report that it was stopping"
echo "ended with status 0 in $took ms, after STOPPING=1"

step "service unit"
unit=$root/usr/lib/systemd/system/cribbage-server.service
for line in 'LoadCredential=serverconfig.conf:/etc/cribbage/serverconfig.conf' \
  'ExecStart=/usr/bin/cribbage-server --config %d/serverconfig.conf' 'ExecReload=/bin/kill -HUP $MAINPID' \
  Type=notify 'Documentation=man:cribbage-server(8)' DynamicUser=yes NoNewPrivileges=yes ProtectSystem=strict \
  PrivateTmp=yes StateDirectory=cribbage Restart=on-failure; do
  grep -qxF "$line" "$unit" || fail "the unit lacks $line"
done
max_connections=$(sed -n 's/^max_connections=//p' "$root/etc/cribbage/serverconfig.conf")
limit=$(sed -n 's/^LimitNOFILE=//p' "$unit")
[ "${limit:-0}" -gt "${max_connections:-1024}" ] || fail "LimitNOFILE=$limit leaves no room for max_connections=${max_connections:-1024}"
echo "LimitNOFILE=$limit for max_connections=${max_connections:-1024 (default)}"
# Checked offline, against this machine's own units: a copy whose programs point into the throwaway
# root, as nothing is installed under /usr/bin (the path itself was checked above), with the
# manual page the unit names found there too.
mkdir -p "$work/unit"
sed "s|/usr/bin/|$root/usr/bin/|; s|/etc/cribbage/|$root/etc/cribbage/|" "$unit" >"$work/unit/cribbage-server.service"
MANPATH=$root/usr/share/man systemd-analyze verify "$work/unit/cribbage-server.service" || fail "systemd-analyze verify"
echo "systemd-analyze verify: ok"
systemd-analyze security --offline=yes "$work/unit/cribbage-server.service" >"$work/security.log" 2>&1 ||
  { cat "$work/security.log"; fail "systemd-analyze security"; }
exposure=$(sed -n 's/.*Overall exposure level for cribbage-server.service: \([0-9.]*\).*/\1/p' "$work/security.log")
[ -n "$exposure" ] || { cat "$work/security.log"; fail "systemd-analyze security gave no exposure level"; }
awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' || { grep '✗' "$work/security.log"; fail "the unit's exposure is $exposure, above 2.0"; }
echo "systemd-analyze security: exposure $exposure (at most 2.0)"

echo "package-check: the three packages pass"
