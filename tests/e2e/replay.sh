#!/usr/bin/env bash
# End-to-end: a session recorded from the real game under Xvfb with keys pressed through the X
# server, then played back. The replay must show the recorded game's last frame (which stays on
# the screen through the game-over pause) pixel for pixel, end on the same score lines of the
# title screen, and end by itself with status 0. Skips (status 77) without Xvfb.
#   replay.sh PROBE GAME...                   records and plays back with the same game
#   replay.sh PROBE RECORDER... -- PLAYER...  records with one (say, the Linux build) and plays
#                                             back with the other (the Windows build under Wine);
#                                             RECORDER may end with options (--daily)
set -uo pipefail
probe=$1
shift
recorder=() player=()
while [[ $# -gt 0 && $1 != -- ]]; do recorder+=("$1"); shift; done
[[ $# -gt 0 ]] && shift
player=("$@")
[[ ${#player[@]} -gt 0 ]] || player=("${recorder[@]}")
. "$(dirname "$0")/session.sh"

record_session "$work/session.lanepop" "${recorder[@]}"
watch_session "$work/session.lanepop" "$last_frame" "$last_scores" "${player[@]}"
echo "passed: $(stat -c %s "$work/session.lanepop") bytes recorded, played back to the same last frame and scores"
