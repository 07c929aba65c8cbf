#!/usr/bin/env bash
# End-to-end: started from a terminal with no display at all, the game says so in one line of
# its own on standard error and ends with status 1 within a second, instead of running unseen.
set -uo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=$(date +%s%N)
# A login session's runtime folder, as a player's terminal has one.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work" \
    SDL_AUDIODRIVER=dummy timeout 5 "$game" 2>"$work/err"
status=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
fail() { echo "FAIL: $*"; cat "$work/err"; exit 1; }
[[ $status -eq 1 ]] || fail "exit status $status, expected 1"
(( ms < 1000 )) || fail "took ${ms} ms"
[[ $(wc -l <"$work/err") -eq 1 ]] || fail "expected one line on standard error"
grep -q '^lanepop: cannot open the display' "$work/err" || fail "the line is not ours"
echo "passed: status 1 after ${ms} ms: $(cat "$work/err")"
