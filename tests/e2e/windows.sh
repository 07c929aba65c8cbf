#!/usr/bin/env bash
# End-to-end: the Windows build under Wine. Its command line says what the Linux build says,
# word for word and status for status, also to the console it was started from, where text that
# is not ASCII reads right; typed at a prompt, "lanepop" (lanepop.com) answers before the prompt
# returns, with the game's status. Started from the desktop, a failure shows its line in a
# message box, and a recording dropped onto the game plays. On an X server of 640 x 480 it fills
# the screen with the title, keys through the X server start and play a game and end it, Escape
# on the title quits with status 0, and without a sound device it plays silent after one line
# of ours. Skips (status 77) without Xvfb or Wine.
#   windows.sh LINUX_GAME PROBE DESKTOP.exe RECORDING WINE... GAME.exe
set -uo pipefail
linux=$1
probe=$2
desktop=$3
recording=$4
shift 4
windows=("$@")
wine=("${windows[@]:0:$#-1}")
exe=${windows[-1]}
winexe="Z:${exe//\//\\}"  # Wine's drive Z: is the root of the file system
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v wine >/dev/null &&
    command -v script >/dev/null || { echo "no Xvfb, xdotool, Wine or script: skipped"; exit 77; }
work=$(mktemp -d)
xvfb= game_pid=
trap 'kill $game_pid $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; cat "$work/err" 2>/dev/null; exit 1; }

start_xvfb 640x480
# The command line: the same texts and statuses on both systems.
for args in "--help" "--version" "-h" "--bogus" "--record" "--window extra" "a b" \
    "--replay $work/missing.lanepop" "$work/missing.lanepop"; do
    # shellcheck disable=SC2086  # the words of $args are the arguments
    "$linux" $args >"$work/linux.out" 2>"$work/linux.err"
    want=$?
    # shellcheck disable=SC2086
    "${windows[@]}" $args >"$work/windows.out" 2>"$work/windows.err"
    got=$?
    [[ $got -eq $want ]] || fail "lanepop $args: status $got on Windows, $want on Linux"
    # Windows ends its lines with CR LF, and its words for a system error may differ; ours
    # may not.
    sed -i 's/\r$//; s/: No such file or directory$/: (the system'"'"'s reason)/' "$work"/*.out \
        "$work"/*.err
    cmp -s "$work/linux.out" "$work/windows.out" ||
        fail "lanepop $args: standard output differs: $(diff "$work/linux.out" "$work/windows.out")"
    cmp -s "$work/linux.err" "$work/windows.err" ||
        fail "lanepop $args: standard error differs: $(diff "$work/linux.err" "$work/windows.err")"
done

# Started from a console, the version reaches it.
out=$("${wine[@]}" cmd /c "$winexe" --version 2>&1 </dev/null | tr -d '\r')
[[ $out == "$("$linux" --version)" ]] || fail "from a console, --version gave: $out"

# A path that is not ASCII, in the line of a recording refused: the same characters to a pipe
# and to a console (a terminal of its own, in UTF-8), from lanepop.exe and from lanepop.com.
folder='C:\users\Public\Jörg Ünïcödé 日本'
mkdir -p "$WINEPREFIX/drive_c/users/Public/Jörg Ünïcödé 日本"
: >"$WINEPREFIX/drive_c/users/Public/Jörg Ünïcödé 日本/game 1.lanepop"
want="lanepop: $folder\game 1.lanepop exists already; recordings never overwrite a file"
got=$("${windows[@]}" --record "$folder\game 1.lanepop" 2>&1 | tr -d '\r')
[[ $got == "$want" ]] || fail "to a pipe: $got"
console() {  # console COMMAND: what a console shows, in a terminal of its own, in one line
    LANG=C.UTF-8 timeout 60 script -qfec "$1" /dev/null </dev/null |
        sed 's/\x1b\][^\x07]*\x07//g; s/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r\n'
}
for program in "$winexe" "${winexe%.exe}.com"; do
    got=$(console "${wine[*]} cmd /c '$program' --record '$folder\game 1.lanepop'")
    [[ $got == *"$want"* ]] || fail "to a console, $(basename "$program"): $got"
done

# At a prompt, "lanepop" is lanepop.com: it waits for the game, so that its answer comes before
# the next prompt, and passes its status on. (lanepop.exe, a program of the desktop, would be
# left to run while the prompt returns at once, with status 0.)
at_prompt() {  # at_prompt LINE...: what an interactive prompt shows for the lines typed
    for line in "$@"; do
        sleep 1
        printf '%s\r' "$line"
    done
    sleep 2
    printf 'exit\r'
}
dir="Z:${exe%/*}"
got=$(at_prompt "cd /d ${dir//\//\\}" "lanepop --replay C:\missing.lanepop" "echo status=%errorlevel%" |
    LANG=C.UTF-8 timeout 60 script -qfec "${wine[*]} cmd" /dev/null |
    sed 's/\x1b\][^\x07]*\x07//g; s/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r' | grep -v '^$')
grep -A1 -x '.*>lanepop --replay C:\\missing.lanepop' <<<"$got" | tail -1 |
    grep -qx 'lanepop: cannot read C:\\missing.lanepop: .*' &&
    grep -qx 'status=1' <<<"$got" || fail "at a prompt: $got"

# Dropped onto the game (Windows starts it with the file alone): it plays, to its end, status 0.
mkdir -p "$WINEPREFIX/drive_c/users/Public/Lanepop games"
cp "$recording" "$WINEPREFIX/drive_c/users/Public/Lanepop games/my game.lanepop"
"${wine[@]}" "$desktop" "$winexe" 'C:\users\Public\Lanepop games\my game.lanepop' &
game_pid=$!
"$probe" wait 42 250 16 16 111 20 || fail "the dropped recording did not play"
for _ in $(seq 300); do kill -0 $game_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $game_pid 2>/dev/null && fail "the dropped recording did not end"
wait $game_pid
status=$?
[[ $status -eq 0 ]] || fail "the dropped recording ended with status $status"

# Started from the desktop, a recording that cannot be played is a message box to read. The
# window of the recording played just now may outlive its process for a moment, under the same
# title: the box is looked for once it is gone.
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Lanepop$' >/dev/null 2>&1 || break
    sleep 0.1
done
"${wine[@]}" "$desktop" "$winexe" --replay 'Z:\missing.lanepop' &
game_pid=$!
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Lanepop$' 2>/dev/null | head -1)
[[ -n $box ]] || fail "no message box from the desktop"
kill -0 $game_pid 2>/dev/null || fail "the game ended before its message box was read"
xdotool key --window "$box" Return
wait $game_pid
status=$?
[[ $status -eq 1 ]] || fail "from the desktop, the status was $status"

title() { "$probe" wait 42 250 16 16 111 "$1"; }  # the title panel's border
expect_pixel() {  # expect_pixel X Y R G B WHAT, waiting for up to three seconds
    "$probe" wait "$1" "$2" "$3" "$4" "$5" 3 || fail "$6: ($1, $2) is $("$probe" pixel "$1" "$2")"
}

"${windows[@]}" 2>"$work/err" &
game_pid=$!
title 20 || fail "no title screen filling the screen"
xdotool key space
# Play: the lane cells at full brightness and the score 000000 in olive.
expect_pixel 5 133 128 128 128 "a lane cell in play"
expect_pixel 254 408 128 128 0 "the score's first zero"
before=$("$probe" hash 0 96 640 256)
for k in Up space Left Left space Down space; do
    xdotool key "$k"
    sleep 0.2
done
[[ $("$probe" hash 0 96 640 256) != "$before" ]] || fail "the lanes never changed in play"
xdotool key Escape
title 10 || fail "no title screen after the game"
xdotool key Escape
for _ in $(seq 100); do kill -0 $game_pid 2>/dev/null || break; sleep 0.05; done
kill -0 $game_pid 2>/dev/null && fail "still running 5 s after Escape on the title"
wait $game_pid
status=$?
[[ $status -eq 0 ]] || fail "exit status $status"
[[ $(tr -d '\r' <"$work/err") == "lanepop: no sound device; playing without sound" ]] ||
    fail "standard error: $(cat "$work/err")"
echo "passed: the same command line as on Linux; title, a game and Escape under Wine"
