#!/usr/bin/env bash
# End-to-end: a session recorded from the real game under Xvfb with keys pressed through the X
# server, then played back. The replay must show the recorded game's last frame (which stays on
# the screen through the game-over pause) pixel for pixel, end on the same score lines of the
# title screen, and end by itself with status 0. Skips (status 77) without Xvfb.
#   replay.sh PROBE GAME...                   records and plays back with the same game
#   replay.sh PROBE RECORDER... -- PLAYER...  records with one (say, the Linux build) and plays
#                                             back with the other (the Windows build under Wine)
set -uo pipefail
probe=$1
shift
recorder=() player=()
while [[ $# -gt 0 && $1 != -- ]]; do recorder+=("$1"); shift; done
[[ $# -gt 0 ]] && shift
player=("$@")
[[ ${#player[@]} -gt 0 ]] || player=("${recorder[@]}")
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool: skipped"; exit 77; }
work=$(mktemp -d)
xvfb= game_pid=
trap 'kill $game_pid $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start: skipped"; exit 77; }
export DISPLAY=:$(cat "$work/display") SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*"; cat "$work/err" 2>/dev/null; exit 1; }
screen() { "$probe" hash 0 0 640 480; }
scores() { "$probe" hash 100 355 440 70 128 128 0; }  # the olive ink of the two score lines
title() { "$probe" wait 42 250 16 16 111 "$1"; }       # the title panel's border

"${recorder[@]}" --record "$work/session.lanepop" 2>"$work/err" &
game_pid=$!
title 20 || fail "no title screen"
xdotool key space
sleep 0.5
for k in Up space Left space Down space Right space Up Up space Down space; do
    xdotool key "$k"
    sleep 0.25
done
xdotool key Escape
sleep 1
last_frame=$(screen)
title 7 || fail "no title screen after the game"
sleep 0.3
last_scores=$(scores)
xdotool key Escape
timeout 5 tail --pid=$game_pid -f /dev/null
wait $game_pid || fail "recording ended with status $?"
[[ -s $work/session.lanepop ]] || fail "nothing recorded"

start=$(date +%s)
"${player[@]}" --replay "$work/session.lanepop" 2>"$work/err" &
game_pid=$!
seen_frame=no
seen_scores=no
while kill -0 $game_pid 2>/dev/null; do
    [[ $(screen) == "$last_frame" ]] && seen_frame=yes
    # After the game's last frame, the title screen with the game's scores.
    [[ $seen_frame == yes && $(scores) == "$last_scores" ]] && seen_scores=yes
    sleep 0.05
    (( $(date +%s) - start < 60 )) || fail "the replay did not end"
done
wait $game_pid
status=$?
[[ $status -eq 0 ]] || fail "the replay ended with status $status"
[[ $seen_frame == yes ]] || fail "the replay never showed the recorded game's last frame"
[[ $seen_scores == yes ]] || fail "the replay's title never showed the recorded score lines"
[[ ! -s $work/err ]] || fail "the replay wrote on standard error"
echo "passed: $(stat -c %s "$work/session.lanepop") bytes recorded, played back to the same last frame and scores"
