#!/usr/bin/env bash
# app_on_turn.sh [APP] [SECONDS]: starts the desktop app on a virtual X display with a fresh
# settings folder, plays the computer, and prints the CPU the whole process used (share of one
# core, read from /proc) over SECONDS (default 15) while the table waits for the player:
#   - at the cut, with the deck glowing,
#   - at the discard, with six cards glowing, and
#   - in the pegging, after two cards are thrown.
# The window sits 40 pixels down the 1280x800 screen.
# SCREENSHOT=PREFIX also saves the screen at each. Needs Xvfb, xdotool and ImageMagick's import.
set -euo pipefail
app=${1:-build/bin/cribbage}
seconds=${2:-15}
# shellcheck source=launch_app.sh
source "$(dirname "$0")/launch_app.sh"
launch_app "$app"
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
measure() {
    local t0 t1 s0 s1
    t0=$(ticks); s0=$(date +%s.%N)
    sleep "$seconds"
    t1=$(ticks); s1=$(date +%s.%N)
    if [ -n "${SCREENSHOT:-}" ]; then DISPLAY=$display import -window root "$SCREENSHOT-$2.png"; fi
    awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$hz" -v what="$1" \
        'BEGIN { printf "CPU on the player'"'"'s turn %s: %.1f%% of one core over %.0f s\n", what, 100 * (b - a) / hz / (e - s), e - s }'
}
# The first button of the main menu of a 1280x720 window plays the computer.
DISPLAY=$display xdotool mousemove 640 366 click 1
# WAIT: seconds until the cards are dealt (an app that looks for a person first waits for one).
sleep "${WAIT:-8}"
measure "at the cut" cut
# The deck lies across the middle of the table.
DISPLAY=$display xdotool mousemove 640 440 click 1
sleep 10
measure "at the discard" discard
# Two cards of the hand are chosen, then THROW="X Y" (the Throw button of a 1280x720 window) sends them.
for x in 270 410; do
    DISPLAY=$display xdotool mousemove "$x" "${CARD_Y:-650}" click 1
    sleep 1.5
done
# shellcheck disable=SC2086
DISPLAY=$display xdotool mousemove ${THROW:-960 501} click 1
sleep 8
measure "in the pegging" pegging
