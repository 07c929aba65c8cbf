#!/usr/bin/env bash
# End-to-end: recording onto a file system that is full, or fills up while the game is played
# (a tmpfs of one page). Full from the start: status 2 at once, one line naming the file and the
# system's reason, and no file left. Full later: one line when the first write fails, the game
# plays on, the program ends with status 3, and what was written plays. Needs root for the
# mount and Xvfb; skips (status 77) without them.
#   full-disk.sh PROBE GAME...
set -uo pipefail
probe=$1
shift
game=("$@")
[[ $(id -u) -eq 0 ]] || { echo "not root, no tmpfs to fill: skipped"; exit 77; }
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool: skipped"; exit 77; }
work=$(mktemp -d)
disk=$work/disk
mkdir "$disk"
xvfb= game_pid=
trap 'kill $game_pid $xvfb 2>/dev/null; wait 2>/dev/null; umount "$disk" 2>/dev/null; rm -rf "$work"' EXIT
mount -t tmpfs -o size=4k,mode=0755 lanepop-full "$disk" || { echo "cannot mount a tmpfs: skipped"; exit 77; }
fail() { echo "FAIL: $*"; cat "$work/err" 2>/dev/null; exit 1; }
one_line() {  # one_line PATTERN WHAT: standard error is exactly one line, matching PATTERN
    tr -d '\r' <"$work/err" >"$work/err.txt"
    [[ $(wc -l <"$work/err.txt") -eq 1 ]] && grep -qE "$1" "$work/err.txt" || fail "$2"
}

start_xvfb 640x480
export SDL_AUDIODRIVER=dummy

# Full from the start: the one page is taken.
head -c 4096 /dev/zero >"$disk/filler"
timeout 20 "${game[@]}" --record "$disk/a.lanepop" 2>"$work/err"
status=$?
[[ $status -eq 2 ]] || fail "a full disk at the start gave status $status"
one_line "^lanepop: cannot record to $disk/a.lanepop: .+\$" "a full disk at the start"
[[ ! -e $disk/a.lanepop ]] || fail "a full disk at the start left a file behind"
rm "$disk/filler"

# Full while playing: keys pressed fast fill the page in some 15 seconds. What fills it is
# frames, and a busy machine runs fewer a second (the Windows build under Wine beside two busy
# loops, four or five times fewer), so it is given as long as a game without throws lasts.
"${game[@]}" --record "$disk/b.lanepop" 2>"$work/err" &
game_pid=$!
"$probe" wait 42 250 16 16 111 20 || fail "no title screen"
xdotool key space
start=$(date +%s)
while ! grep -q . "$work/err" && (( $(date +%s) - start < 110 )); do
    xdotool key --delay 5 Left Right Left Right Up Down Up Down Left Right Left Right
done
one_line "^lanepop: cannot write the recording $disk/b.lanepop: .+; the game goes on unrecorded\$" \
    "a disk filling up while playing"
kill -0 $game_pid 2>/dev/null || fail "the game ended when the disk filled up"
"$probe" wait 5 133 128 128 128 3 || fail "the game did not go on"
xdotool key Escape
"$probe" wait 42 250 16 16 111 10 || fail "no title screen after the game"
xdotool key Escape
timeout 10 tail --pid=$game_pid -f /dev/null || fail "the game did not end after Escape on the title"
wait $game_pid
status=$?
[[ $status -eq 3 ]] || fail "a recording that failed ended with status $status, not 3"
game_pid=

# What reached the disk is a recording cut short, which plays (up to where it stops).
"${game[@]}" --replay "$disk/b.lanepop" 2>"$work/err" &
game_pid=$!
"$probe" wait 42 250 16 16 111 20 || fail "the recording cut short by the full disk did not play"
grep -q . "$work/err" && fail "the recording cut short by the full disk was refused"
echo "passed: refused at once on a full disk; stopped after $(stat -c %s "$disk/b.lanepop") bytes, the game went on"
