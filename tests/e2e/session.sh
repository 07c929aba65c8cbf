# Sourced by the end-to-end scripts that record and watch sessions: a session recorded from the
# real game with keys sent through the X server, and a recording watched to its end. Needs
# $probe (xprobe). Sourcing it starts a private Xvfb of 640 x 480 (status 77, skipped, without
# one) and a scratch folder $work, both gone at the script's end.
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool: skipped"; exit 77; }
work=$(mktemp -d)
xvfb= game_pid=
trap 'kill $game_pid $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb 640x480
export SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*"; cat "$work/err" 2>/dev/null; exit 1; }

screen() { "$probe" hash 0 0 640 480; }
scores() { "$probe" hash 100 355 440 70 128 128 0; }  # the olive ink of the two score lines
title() { "$probe" wait 42 250 16 16 111 "$1"; }       # the title panel's border

# record_session FILE GAME...: a game of a few throws, abandoned, and Escape on the title.
# Sets last_frame (the game's last frame, which stays through the pause after it) and
# last_scores (the title's score lines after it).
record_session() {
    local file=$1
    shift
    "$@" --record "$file" 2>"$work/err" &
    game_pid=$!
    title 20 || fail "no title screen"
    xdotool key space
    sleep 0.5
    # The last key is not Space, and Escape comes well after it: a Space the game has not used
    # up when Escape ends it (on a slow machine, Pim may still be stepping) starts a second game
    # from the title, where the next Escape would only abandon it.
    for k in Up space Left space Down space Right space Up Up space Down space Left; do
        xdotool key "$k"
        sleep 0.25
    done
    sleep 0.5
    xdotool key Escape
    sleep 1
    last_frame=$(screen)
    title 7 || fail "no title screen after the game"
    sleep 0.3
    last_scores=$(scores)
    xdotool key Escape
    timeout 10 tail --pid=$game_pid -f /dev/null ||
        fail "the game did not end after Escape on the title"
    wait $game_pid || fail "recording ended with status $?"
    [[ -s $file ]] || fail "nothing recorded"
}

# watch_session FILE FRAME SCORES GAME...: the replay shows the frame, then the title with the
# score lines (none looked for when SCORES is -), and ends by itself with status 0, saying nothing.
watch_session() {
    local file=$1 frame=$2 lines=$3 start seen_frame=no seen_scores=no status
    shift 3
    start=$(date +%s)
    "$@" --replay "$file" 2>"$work/err" &
    game_pid=$!
    while kill -0 $game_pid 2>/dev/null; do
        [[ $(screen) == "$frame" ]] && seen_frame=yes
        # After the game's last frame, the title screen with the game's scores.
        [[ $seen_frame == yes && ($lines == - || $(scores) == "$lines") ]] && seen_scores=yes
        sleep 0.05
        (( $(date +%s) - start < 60 )) || fail "the replay did not end"
    done
    wait $game_pid
    status=$?
    [[ $status -eq 0 ]] || fail "the replay ended with status $status"
    [[ $seen_frame == yes ]] || fail "the replay never showed the recorded game's last frame"
    [[ $seen_scores == yes ]] || fail "the replay's title never showed the recorded score lines"
    [[ ! -s $work/err ]] || fail "the replay wrote on standard error"
}
