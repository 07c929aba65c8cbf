#!/usr/bin/env bash
# End-to-end: the real game under an X server of 1920 x 1080 without a window manager. Title,
# a game, Escape, the pause, the title again, Escape: exit status 0. The X server has no GPU, so
# the canvas must reach the screen without GL; forced onto the GPU path it must still show
# (through a software GL). With --window: a 1280 x 960 window showing the title, F11 and
# Alt+Enter switching, a paused game repainted when uncovered or resized, the close button
# ending it with status 0, and the same place for the window of the GPU path; a paused replay
# keeps its frame through F11. Skips (status 77) when no
# X server can be started here.
set -uo pipefail
game=$1
probe=$2
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool: skipped"; exit 77; }

work=$(mktemp -d)
game_pid= xvfb=
trap 'kill $game_pid $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb 1920x1080 "$work/xvfb.log"
export SDL_AUDIODRIVER=dummy

fail() { echo "FAIL: $*"; cat "$work/game.err" 2>/dev/null; tail -5 "$work/xvfb.log" 2>/dev/null; exit 1; }
# The canvas is shown at twice its size on 1920 x 1080, centred: 320 across and 60 down. So it
# is in the 1280 x 960 window of window mode, which is centred too.
pixel() { "$probe" pixel $((320 + 2 * $1)) $((60 + 2 * $2)); }
near() {  # near "R G B" R G B: every channel within 4
    local a=($1) want=("$2" "$3" "$4")
    for i in 0 1 2; do (( a[i] - want[i] <= 4 && want[i] - a[i] <= 4 )) || return 1; done
}
expect_pixel() {  # expect_pixel X Y R G B WHAT, retried for up to two seconds
    for _ in $(seq 20); do near "$(pixel "$1" "$2")" "$3" "$4" "$5" && return 0; sleep 0.1; done
    fail "$6: canvas ($1, $2) is $(pixel "$1" "$2"), expected $3 $4 $5"
}
key() { xdotool key --clearmodifiers "$1"; }
geometry() {  # geometry WINDOW: "X Y WIDTH HEIGHT"
    xdotool getwindowgeometry --shell "$1" | awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }'
}
expect_geometry() {  # expect_geometry WINDOW "X Y W H" WHAT, retried for up to two seconds
    for _ in $(seq 20); do [[ "$(geometry "$1")" == "$2" ]] && return 0; sleep 0.1; done
    fail "$3: the window is at $(geometry "$1"), expected $2"
}
wait_exit() {  # wait_exit PID SECONDS: the process's status, or fail
    for _ in $(seq $(( $2 * 20 ))); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$1" 2>/dev/null && fail "still running $2 s later"
    wait "$1"
}
# Starts the game in the background as $game_pid. (Every X server of the tests runs with
# -noreset: an X server that resets when its last client leaves turns away a client that
# connects meanwhile, and a game started right after another one ended met that now and then.)
launch() {
    "$@" 2>"$work/game.err" &
    game_pid=$!
}
gl_mapped() { grep -qE 'lib(GL|GLX|EGL)\.so|/dri/' "/proc/$1/maps"; }

launch "$game"
xdotool search --sync --onlyvisible --name '^Lanepop$' >/dev/null 2>&1 &
search=$!
for _ in $(seq 100); do kill -0 $search 2>/dev/null || break; sleep 0.1; done
kill $search 2>/dev/null && fail "no window titled Lanepop within 10 s"
window=$(xdotool search --name '^Lanepop$' | head -1)
xdotool windowfocus --sync "$window" 2>/dev/null || true

# Title: the panel's border, darkened, over a grey lane cell.
expect_pixel 42 250 16 16 111 "title panel"
gl_mapped $game_pid && fail "GL was loaded on a display without a GPU"
"$probe" close Lanepop || fail "could not send a close request"
sleep 0.5
kill -0 $game_pid 2>/dev/null || fail "a close request ended the game"

key space
# Play: the lane cells at full brightness and the score 000000 in olive.
expect_pixel 5 133 128 128 128 "lane cell without the title's darkening"
expect_pixel 254 408 128 128 0 "the score's first zero"
key Escape
sleep 5.5
expect_pixel 42 250 16 16 111 "title after the pause"
start=$(date +%s%N)
key Escape
for _ in $(seq 20); do kill -0 $game_pid 2>/dev/null || break; sleep 0.05; done
kill -0 $game_pid 2>/dev/null && fail "still running a second after Escape on the title"
wait $game_pid
status=$?
[[ $status -eq 0 ]] || fail "exit status $status"
exited_ms=$(( ($(date +%s%N) - start) / 1000000 ))

launch "$game" --window
expect_pixel 42 250 16 16 111 "title panel in window mode"
window=$(xdotool search --name '^Lanepop$' | head -1)
expect_geometry "$window" "320 60 1280 960" "window mode"
key F11
expect_geometry "$window" "0 0 1920 1080" "F11 to full screen"
expect_pixel 42 250 16 16 111 "title panel after F11"
key alt+Return
expect_geometry "$window" "320 60 1280 960" "Alt+Enter back to the window"
# A paused game stands still, and its frames are not shown again; covered and uncovered, or
# made smaller and larger, its window shows it all the same.
key space
expect_pixel 5 133 128 128 128 "play in window mode"
key p
expect_pixel 5 133 64 64 64 "the pause, dimmed"
"$probe" cover 320 60 1280 960 0.3 || fail "could not cover the window"
expect_pixel 5 133 64 64 64 "the pause uncovered"
xdotool windowsize "$window" 640 480
pixel() { "$probe" pixel $((320 + $1)) $((60 + $2)); }  # the canvas at its own size
expect_pixel 5 133 64 64 64 "the pause in a smaller window"
pixel() { "$probe" pixel $((320 + 2 * $1)) $((60 + 2 * $2)); }
xdotool windowsize "$window" 1280 960
expect_pixel 5 133 64 64 64 "the pause in a larger window again"
key Escape  # the game abandoned; its last frame stays through the game-over pause
"$probe" close Lanepop || fail "could not send a close request"
wait_exit $game_pid 2
status=$?
[[ $status -eq 0 ]] || fail "closing the window gave status $status"
# A replay paused: its frame stays on the screen when the display switches to a window of
# another size and back, though the window's surface is made anew.
launch "$game" --record "$work/title.lanepop"
expect_pixel 42 250 16 16 111 "the title, recorded"
sleep 3
key Escape
wait_exit $game_pid 2 || fail "the recording exited with status $?"
launch "$game" --replay "$work/title.lanepop"
expect_pixel 42 250 16 16 111 "the title, replayed"
key p
key F11
expect_pixel 42 250 16 16 111 "the paused replay in a window"
key F11
expect_pixel 42 250 16 16 111 "the paused replay back in full screen"
key Escape
wait_exit $game_pid 2 || fail "the replay exited with status $?"
# The GPU path last: Xvfb's own GL is the part most likely to take the X server down with it.
launch env LANEPOP_VIDEO=gpu "$game"
expect_pixel 42 250 16 16 111 "title panel through the GPU path"
gl_mapped $game_pid || fail "LANEPOP_VIDEO=gpu did not take the GPU path"
key Escape
wait_exit $game_pid 2 || fail "the GPU path exited with status $?"
for _ in $(seq 20); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "the X server stopped answering after the GPU path"

# The GPU path makes its window anew for GL; the window keeps its centred place all the same.
launch env LANEPOP_VIDEO=gpu "$game" --window
expect_pixel 42 250 16 16 111 "title panel in window mode through the GPU path"
window=$(xdotool search --name '^Lanepop$' | head -1)
expect_geometry "$window" "320 60 1280 960" "window mode through the GPU path"
key Escape
wait_exit $game_pid 2 || fail "window mode through the GPU path exited with status $?"
echo "passed: exited ${exited_ms} ms after Escape; the GPU path, window mode and a paused replay work too"
