#!/usr/bin/env bash
# Whole-process figures of the real game under Xvfb: time from exec to the first frame on
# screen, CPU share of one core while it idles on the title for ten seconds and then in a
# paused game for ten more, peak memory, and whether any GL library was loaded.
#   bench/measure-process.sh build/lanepop build/tests/xprobe [WIDTHxHEIGHT]   (640x480 if not given)
#   bench/measure-process.sh "tests/windows/wine.sh build-windows/wine-e2e build-windows/lanepop.exe" ...
# Under Wine the figures are the game's process alone; Wine's server works for it besides.
set -euo pipefail
read -ra game <<<"$1"  # a program, or a command such as the Windows build under Wine
probe=$2
size=${3:-640x480}
width=${size%x*}
height=${size#*x}
. "$(dirname "$0")/xvfb.sh"

# Where the canvas pixel (42, 250), the title panel's border, lands on this screen: whole-number
# scales from 2x (or exactly 1x), a centred aspect-correct fit otherwise.
read -r px py < <(awk -v w="$width" -v h="$height" 'BEGIN {
    whole = int(w / 640); if (int(h / 480) < whole) whole = int(h / 480)
    fit = w / 640; if (h / 480 < fit) fit = h / 480
    s = (whole >= 2 || fit == 1) ? whole : fit
    printf "%d %d\n", int((w - 640 * s) / 2) + int(42.5 * s), int((h - 480 * s) / 2) + int(250.5 * s) }')

start=$(date +%s%N)
"${game[@]}" &
pid=$!
"$probe" wait "$px" "$py" 16 16 111 10 || { echo "no frame within 10 s"; exit 1; }
first_ms=$(( ($(date +%s%N) - start) / 1000000 ))

# Nanoseconds on a CPU, from the scheduler: finer than the clock ticks of /proc/PID/stat.
cpu() { awk '{print $1}' "/proc/$pid/schedstat"; }
share() {  # the share of a core over the next ten seconds
    local before after
    before=$(cpu)
    sleep 10
    after=$(cpu)
    awk -v a="$before" -v b="$after" 'BEGIN { printf "%.1f", (b - a) / 1e9 / 10 * 100 }'
}
share=$(share)
xdotool key space
sleep 0.5
xdotool key p
sleep 1
paused=$(share)
xdotool key Escape  # the game abandoned; the title after its five seconds
sleep 5.5
peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
gl=$(grep -cE 'lib(GL|GLX|EGL|gallium)|dri/' "/proc/$pid/maps" || true)
xdotool key Escape 2>/dev/null || kill "$pid"
wait "$pid" || true

echo "screen ${size}"
echo "exec to first frame: ${first_ms} ms"
echo "CPU while idling on the title (10 s): ${share}% of one core"
echo "CPU while paused in a game (10 s): ${paused}% of one core"
echo "peak resident memory: $(( peak / 1024 )) MB"
echo "GL libraries mapped: $([[ $gl -gt 0 ]] && echo yes || echo no)"
