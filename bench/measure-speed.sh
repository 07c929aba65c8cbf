#!/usr/bin/env bash
# The viewer against the wall's clock: a recording watched under Xvfb from its start to its end
# at each SPEED, and how many times faster than the wall its own time ran (the goal: the speed,
# within 5 %). `make bench` writes a ten-minute recording (/tmp/lanepop-bench-10-minutes.lanepop).
#   bench/measure-speed.sh build/lanepop RECORDING [SPEED...]   (16 if none is given)
set -euo pipefail
game=$1 recording=$2
shift 2
speeds=("${@:-16}")
size=640x480
. "$(dirname "$0")/xvfb.sh"

length=$("$game" --verify "$recording" | sed -E 's/.*"length_ms": ([0-9]+).*/\1/')
for speed in "${speeds[@]}"; do
    start=$(date +%s%N)
    "$game" --window --replay "$recording" --speed "$speed" >/dev/null 2>&1
    wall=$((($(date +%s%N) - start) / 1000000))
    awk -v l="$length" -v w="$wall" -v s="$speed" 'BEGIN {
        printf "at %sx: %.1f s of the recording in %.2f s of the wall, %.2f times (%+.1f %%)\n",
            s, l / 1000, w / 1000, l / w, 100 * (l / w - s) / s }'
done
