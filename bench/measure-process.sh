#!/usr/bin/env bash
# Whole-process figures of the real game under Xvfb: time from exec to the first frame on
# screen, CPU share of one core while it idles on the title for ten seconds, peak memory.
#   bench/measure-process.sh build/lanepop build/tests/xprobe
set -euo pipefail
game=$1
probe=$2
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb ${pid:-} 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display") SDL_AUDIODRIVER=dummy

start=$(date +%s%N)
"$game" &
pid=$!
# The first frame is up when the title's panel border shows (canvas (42, 250), shown 2x).
shown() { "$probe" pixel 84 532 2>/dev/null | awk '{ exit !($1 >= 14 && $1 <= 18 && $3 >= 109 && $3 <= 114) }'; }
until shown; do
    sleep 0.002
    (( $(date +%s%N) - start > 10000000000 )) && { echo "no frame within 10 s"; exit 1; }
done
first_ms=$(( ($(date +%s%N) - start) / 1000000 ))

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep 10
after=$(cpu)
share=$(awk -v a="$before" -v b="$after" -v t="$ticks" 'BEGIN { printf "%.1f", (b - a) / t / 10 * 100 }')
peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
xdotool key Escape 2>/dev/null || kill "$pid"
wait "$pid" || true

echo "exec to first frame: ${first_ms} ms"
echo "CPU while idling on the title (10 s): ${share}% of one core"
echo "peak resident memory: $(( peak / 1024 )) MB"
