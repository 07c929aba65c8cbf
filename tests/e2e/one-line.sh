#!/usr/bin/env bash
# End-to-end: what goes wrong around the game is said in one line of its own on standard error,
# with nothing from the libraries beneath it:
# - started with no display at all: status 1 within a second;
# - started with a display that nobody answers, and no runtime folder (where libwayland would
#   complain first): status 1 within a second, naming the display;
# - Wayland asked for where only an X server answers: status 1, naming Wayland;
# - no sound server and no sound card: the game plays silent, and quits with status 0;
# - the X server goes away under it: status 1 within a second.
# The last two need Xvfb; without it they are skipped (status 77 if nothing else failed).
set -uo pipefail
game=$1
work=$(mktemp -d)
xvfb=
game_pid=
trap 'kill $game_pid $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; cat "$work/err" 2>/dev/null; exit 1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# expect_one_line WHAT PATTERN: standard error is exactly one line, matching PATTERN.
expect_one_line() {
    [[ $(wc -l <"$work/err") -eq 1 ]] || fail "$1: expected one line on standard error"
    grep -qE "$2" "$work/err" || fail "$1: the line is not ours"
    echo "$1: $(cat "$work/err")"
}

# run_alone WHAT STATUS: the game, run to its end with the environment given after, in a second.
run_alone() {
    local what=$1 want=$2 start status
    shift 2
    start=$(now_ms)
    env "$@" SDL_AUDIODRIVER=dummy timeout 5 "$game" 2>"$work/err"
    status=$?
    [[ $status -eq $want ]] || fail "$what: exit status $status, expected $want"
    (( $(now_ms) - start < 1000 )) || fail "$what: took $(( $(now_ms) - start )) ms"
}

# A login session's runtime folder, as a player's terminal has one.
run_alone "no display" 1 -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work"
expect_one_line "no display" '^lanepop: cannot open the display: '
run_alone "nobody at the display" 1 -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=:77
expect_one_line "nobody at the display" '^lanepop: cannot open the display :77: '

. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool: the rest skipped"; exit 77; }
start_xvfb 640x480 "$work/xvfb.log" "the rest skipped"
unset SDL_VIDEODRIVER

# Wayland asked for by name where only an X server answers: the line names what was tried.
run_alone "Wayland asked for" 1 -u WAYLAND_DISPLAY SDL_VIDEODRIVER=wayland XDG_RUNTIME_DIR="$work"
expect_one_line "Wayland asked for" '^lanepop: cannot open the display wayland-0: no Wayland compositor'
wait_for_window() {
    timeout 10 xdotool search --sync --onlyvisible --name '^Lanepop$' >/dev/null 2>&1 ||
        fail "$1: no window within 10 s"
    sleep 0.3
}

# Every way to a sound device closed: no server answers, and ALSA's card is not there.
env -u SDL_AUDIODRIVER PULSE_SERVER=unix:"$work/no-pulse" PIPEWIRE_REMOTE="$work/no-pipewire" \
    ALSA_CARD=none-here "$game" 2>"$work/err" &
game_pid=$!
wait_for_window "no sound device"
xdotool key Escape
timeout 5 tail --pid=$game_pid -f /dev/null || fail "no sound device: still running after Escape"
wait $game_pid
status=$?
[[ $status -eq 0 ]] || fail "no sound device: exit status $status"
expect_one_line "no sound device" '^lanepop: no sound device; playing without sound$'

SDL_AUDIODRIVER=dummy "$game" 2>"$work/err" &
game_pid=$!
wait_for_window "lost display"
kill $xvfb
start=$(now_ms)
# Looked at every 10 ms (tail --pid looks once a second, which is no measure of a second).
for _ in $(seq 500); do kill -0 $game_pid 2>/dev/null || break; sleep 0.01; done
wait $game_pid
status=$?
ms=$(( $(now_ms) - start ))
[[ $status -eq 1 ]] || fail "lost display: exit status $status, expected 1"
(( ms < 1000 )) || fail "lost display: took $ms ms"
expect_one_line "lost display" '^lanepop: lost the connection to the display$'
echo "passed"
