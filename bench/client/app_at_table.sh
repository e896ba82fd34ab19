#!/usr/bin/env bash
# app_at_table.sh [APP] [SECONDS]: starts the desktop app on a virtual X display with a fresh
# settings folder, taps "Play online", and at the table, while it waits for an opponent, prints
#   - the app's threads, grouped by what each runs (read from a debugger's stack of each), and
#   - the CPU the whole process used over SECONDS (default 20), as a share of one core.
# APP_ARGS gives the app options (such as --server-port 0). SCREENSHOT=FILE also saves the screen. Needs Xvfb, xdotool, gdb and ImageMagick's import. Nothing is written outside a temporary folder.
set -euo pipefail
app=${1:-build/bin/cribbage}
seconds=${2:-20}
# shellcheck source=launch_app.sh
source "$(dirname "$0")/launch_app.sh"
launch_app "$app"
# "Play online" on the main menu of a 1280x720 window (40 pixels down the screen).
DISPLAY=$display xdotool mousemove 640 458 click 1
sleep 4
if [ -n "${SCREENSHOT:-}" ]; then DISPLAY=$display import -window root "${SCREENSHOT%.png}-table.png"; fi
ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); s0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks); s1=$(date +%s.%N)
echo "threads at the table: $(ls "/proc/$app_pid/task" | wc -l)"
gdb -p "$app_pid" -batch -ex "thread apply all bt 40" 2>/dev/null | awk '
    function flush() {
        if (!seen) return
        if (stack ~ /ServerConnection|GameManager::|connectThread/) g = "client: connection threads"
        else if (stack ~ /engine::Director::mainLoop|Application::run/) g = "client: UI thread"
        else if (stack ~ /ServerLoop|asio::detail::scheduler|io_context/) g = "in-process server: event loop"
        else if (stack ~ /WorkerPool|Worker::|workerLoop/) g = "in-process server: workers"
        else if (name ~ /civetweb/) g = "in-process server: admin HTTP (civetweb)"
        else if (stack ~ /swrast|llvmpipe|lp_|dri/ || name ~ /llvmpipe|disk\$/) g = "graphics driver (Mesa)"
        else if (name ~ /SDL/ || stack ~ /libSDL2/) g = "SDL (audio)"
        else g = "other (" name ")"
        n[g]++
    }
    /^Thread [0-9]+ / { flush(); seen = 1; stack = ""; match($0, /"[^"]*"/); name = substr($0, RSTART + 1, RLENGTH - 2); next }
    /^#/ { stack = stack $0 }
    END { flush(); for (g in n) printf "  %3d  %s\n", n[g], g }' | sort -k2
if [ -n "${SCREENSHOT:-}" ]; then DISPLAY=$display import -window root "$SCREENSHOT"; fi
awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$hz" \
    'BEGIN { printf "CPU at the waiting table: %.1f%% of one core over %.0f s\n", 100 * (b - a) / hz / (e - s), e - s }'
