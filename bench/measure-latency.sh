#!/usr/bin/env bash
# Key-to-screen latency and frame steadiness of the real game under Xvfb: the frame intervals
# over ten seconds of the title screen, then PRESSES presses of P at random moments of play,
# each timed until the dimmed pause frame (or the bright frame of play again) is on the screen.
# LANEPOP_VIDEO passes through, to measure either way of showing the canvas.
#   bench/measure-latency.sh build/lanepop build/bench/latency_probe [WIDTHxHEIGHT] [PRESSES]
set -euo pipefail
read -ra game <<<"$1"  # a program, or a command such as the Windows build under Wine
probe=$2
size=${3:-640x480}
presses=${4:-200}
. "$(dirname "$0")/xvfb.sh"

"${game[@]}" &
pid=$!
echo "screen ${size}, LANEPOP_VIDEO=${LANEPOP_VIDEO:-(unset)}"
"$probe" frames 10
"$probe" keys "$presses"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
