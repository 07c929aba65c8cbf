#!/usr/bin/env bash
# Sound under load: the real game on a private PulseAudio server (a null sink, recorded), with
# BUSY busy loops beside it on the same cores. A game is started and left for 12 s (six or seven
# entry warnings), then abandoned (the game-over tune). Prints every sound heard with its
# dropouts (stretches of exact silence inside it, left where the player was not fed in time),
# and the latency of the game's stream as PulseAudio reports it.
#   bench/measure-sound.sh SOUNDPROBE BUSY GAME...
#   bench/measure-sound.sh build/tests/soundprobe 2 build/lanepop
#   LANEPOP_WINE_SOUND=1 bench/measure-sound.sh build/tests/soundprobe 2 \
#       tests/windows/wine.sh build-windows/wine-e2e build-windows/lanepop.exe
set -euo pipefail
probe=$1
busy=$2
shift 2
size=640x480
. "$(dirname "$0")/xvfb.sh"
unset SDL_AUDIODRIVER
rate=48000
pa= rec= loops=()
trap 'kill ${pid:-} $rec $pa ${loops[*]} $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

. "$(dirname "$0")/../tests/e2e/pulse.sh"
start_pulse $rate || { echo "PulseAudio did not start"; tail -3 "$work/pa.log"; exit 1; }
parec -d lanepop.monitor --raw --format=s16le --rate=$rate --channels=2 --latency-msec=10 \
    >"$work/rec.raw" &
rec=$!

"$@" 2>"$work/err" &
pid=$!
timeout 30 xdotool search --sync --onlyvisible --name '^Lanepop$' >/dev/null || {
    echo "no window"
    exit 1
}
sleep 2
for _ in $(seq "$busy"); do
    (while :; do :; done) &
    loops+=($!)
done
xdotool key space
sleep 12
# What PulseAudio says of the game's stream: what it holds, and the sink's own part.
pactl list sink-inputs | grep -E 'Buffer Latency|Sink Latency' | sed 's/^[[:space:]]*/stream: /'
xdotool key Escape
sleep 5
kill ${loops[*]} 2>/dev/null || true
kill $pid 2>/dev/null || true
kill $rec
wait $rec 2>/dev/null || true
echo "sounds heard: start ms, length ms, dropouts, dropped ms"
"$probe" gaps "$work/rec.raw" $rate
awk '{ n++; d += $3; ms += $4 } END { printf "in all: %d sounds, %d dropouts, %.1f ms dropped\n", n, d, ms }' \
    < <("$probe" gaps "$work/rec.raw" $rate)
