#!/usr/bin/env bash
# End-to-end: the real game on a real sound server. A private PulseAudio server with a null
# sink, the game on Xvfb with its default audio driver, and a recording of the sink: the warning
# sound must come before the first Scuttler enters, and the game-over jingle must begin within
# 100 ms of Escape and last as long as it was made. Skips (status 77) only when no server starts.
#   tests/e2e/sound.sh GAME XPROBE SOUNDPROBE GAMEOVER.wav
set -uo pipefail
game=$1
probe=$2
sounds=$3
jingle=$4
rate=48000
command -v pulseaudio >/dev/null && command -v parec >/dev/null || { echo "no PulseAudio: skipped"; exit 77; }
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool: skipped"; exit 77; }

work=$(mktemp -d)
pa= xvfb= rec= game_pid=
trap 'kill $game_pid $rec $xvfb $pa 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "sounds heard (start, length in ms):"; cat "$work/sounds" 2>/dev/null; exit 1; }

. "$(dirname "$0")/pulse.sh"
start_pulse $rate || { echo "PulseAudio did not start: skipped"; tail -3 "$work/pa.log"; exit 77; }

start_xvfb 640x480
unset SDL_AUDIODRIVER SDL_VIDEODRIVER

parec -d lanepop.monitor --raw --format=s16le --rate=$rate --channels=2 --latency-msec=10 \
    >"$work/rec.raw" &
rec=$!
# Where the recording stands now, in milliseconds: the sink's silence is recorded too, so it
# is the clock of what is heard, once the recording has begun (on a busy machine, a while
# after parec starts).
heard_ms() { echo $(( $(stat -c %s "$work/rec.raw") * 1000 / (rate * 4) )); }
for _ in $(seq 100); do [[ -s $work/rec.raw ]] && break; sleep 0.05; done
[[ -s $work/rec.raw ]] || fail "the sink's recording did not begin"

"$game" 2>"$work/err" &
game_pid=$!
timeout 10 xdotool search --sync --onlyvisible --name '^Lanepop$' >/dev/null 2>&1 || fail "no window"
sleep 0.5
xdotool key space
# The board of play first (its lanes are brighter than the title's): a look taken while the
# title still showed would see the start of the game as the Scuttler.
"$probe" wait 5 133 128 128 128 5 || fail "Space started no game"
# The first Scuttler: a change at the centre of any edge cell of the seven lanes.
cells=()
for row in 4 5 6 7 8 9 10; do cells+=(16 $((row * 32 + 12)) 623 $((row * 32 + 12))); done
"$probe" change 5 "${cells[@]}" || fail "no Scuttler entered within 5 s"
entered=$(heard_ms)
# Once the warning (half a second) has ended, and well before the next one.
sleep 0.9
xdotool key Escape
escaped=$(heard_ms)
sleep 5
kill $game_pid 2>/dev/null
kill $rec
wait $rec 2>/dev/null
"$sounds" sounds "$work/rec.raw" $rate >"$work/sounds"
made=$("$sounds" length "$jingle") || fail "cannot read $jingle"

read -r warning _ < <(head -1 "$work/sounds")
[[ -n ${warning:-} ]] || fail "nothing was heard"
(( warning < entered )) || fail "the warning began at $warning ms, the Scuttler entered at $entered ms"
read -r start length < <(awk -v e="$escaped" '$1 >= e - 50' "$work/sounds" | head -1)
[[ -n ${start:-} ]] || fail "no jingle after Escape at $escaped ms"
(( start - escaped <= 100 )) || fail "the jingle began $(( start - escaped )) ms after Escape"
(( length >= made - 150 && length <= made + 50 )) || fail "the jingle lasted $length ms, made $made ms"
[[ ! -s $work/err ]] || fail "the game wrote: $(cat "$work/err")"
echo "passed: warning at $warning ms, Scuttler at $entered ms; jingle $(( start - escaped )) ms after Escape, $length of $made ms"
