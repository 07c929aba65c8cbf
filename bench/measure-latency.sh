#!/usr/bin/env bash
# Key-to-screen latency and frame steadiness of the real game under Xvfb: the frame intervals
# over ten seconds of the title screen, then PRESSES presses of P at random moments of play,
# each timed until the dimmed pause frame (or the bright frame of play again) is on the screen.
# LANEPOP_VIDEO passes through, to measure either way of showing the canvas.
#   bench/measure-latency.sh build/lanepop build/bench/latency_probe [WIDTHxHEIGHT] [PRESSES]
set -euo pipefail
game=$1
probe=$2
size=${3:-640x480}
presses=${4:-200}
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb ${pid:-} 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display") SDL_AUDIODRIVER=dummy

"$game" &
pid=$!
echo "screen ${size}, LANEPOP_VIDEO=${LANEPOP_VIDEO:-(unset)}"
"$probe" frames 10
"$probe" keys "$presses"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
