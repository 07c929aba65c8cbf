#!/usr/bin/env bash
# End-to-end: what a Windows player downloads, under Wine on Xvfb. The zip unpacks to exactly its
# four files and the unpacked game prints its version. The setup program, run silently, puts
# the game, its Start-menu shortcut, its entry in the list of installed apps and the type of its
# recordings in place; the installed game prints its version and plays a recording as a
# double-click would open it; installing again leaves one entry; while the game runs, neither
# setup nor uninstaller changes anything; the silent uninstaller leaves no file, folder or key of
# ours, in %TEMP% neither. Run by hand, the setup program's pages lead to a finish page whose
# "Run Lanepop" starts the game. Packing the same game again gives the same bytes. Skips
# (status 77) without Xvfb or Wine.
#   windows-package.sh PROBE RECORDING PACK_COMMAND... -- WINE...
#   (PACK_COMMAND OUT_DIR packs into OUT_DIR; the build's own packages are in the first one's)
set -uo pipefail
export LC_ALL=C
probe=$1 recording=$2
shift 2
pack=()
while [[ $# -gt 0 && $1 != -- ]]; do pack+=("$1"); shift; done
shift
wine=("$@")
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v wine >/dev/null ||
    { echo "no Xvfb, xdotool or Wine: skipped"; exit 77; }
work=$(mktemp -d)
xvfb= game_pid=
trap 'kill $game_pid $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
start_xvfb 640x480
export SDL_AUDIODRIVER=dummy
version() { "${wine[@]}" "$1" --version 2>&1 | tr -d '\r'; }

# Packed twice: the same bytes.
mkdir "$work/first" "$work/again"
"${pack[@]}" "$work/first" >/dev/null && "${pack[@]}" "$work/again" >/dev/null || fail "packing failed"
zip=$(ls "$work"/first/lanepop-*-windows-x64.zip) setup=$(ls "$work"/first/lanepop-*-setup.exe)
for f in "$zip" "$setup"; do
    cmp -s "$f" "$work/again/$(basename "$f")" || fail "$(basename "$f") differs when packed again"
done
want=$(basename "$setup" | sed 's/^lanepop-\(.*\)-setup.exe$/Lanepop \1/')

# The zip.
[[ $(unzip -Z1 "$zip" | sort | tr '\n' ' ') == "LICENSE.txt README.txt lanepop.com lanepop.exe " ]] ||
    fail "the zip holds $(unzip -Z1 "$zip" | tr '\n' ' ')"
unzip -q "$zip" -d "$work/unzipped"
grep -q $'\r$' "$work/unzipped/README.txt" || fail "README.txt has no Windows line endings"
[[ $(version "$work/unzipped/lanepop.exe") == "$want" ]] || fail "the unzipped game does not run"

# The setup program, silently, into a prefix cleared of any earlier install.
users=$WINEPREFIX/drive_c/users
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lanepop'
classes='HKCU\Software\Classes'
ours() {  # every file, folder and key of ours that is there
    find "$users" \( -path '*/Programs/Lanepop' -o -path '*/Programs/Lanepop/*' -o -name 'Lanepop.lnk' \
        -o -path '*/Temp/~nsu*' \) 2>/dev/null
    for k in "$key" "$classes\.lanepop" "$classes\Lanepop.Recording"; do
        "${wine[@]}" reg query "$k" >/dev/null 2>&1 && echo "$k"
    done
}
rm -rf "$users"/*/AppData/Local/Programs/Lanepop "$users"/*/Temp/~nsu*
find "$users" -name Lanepop.lnk -delete 2>/dev/null
for k in "$key" "$classes\.lanepop" "$classes\Lanepop.Recording"; do
    "${wine[@]}" reg delete "$k" /f >/dev/null 2>&1
done
for round in first second; do
    "${wine[@]}" "$setup" /S || fail "the $round silent install failed"
done
installed=$(find "$users" -path '*/AppData/Local/Programs/Lanepop' -type d | head -1)
[[ -n $installed ]] || fail "nothing installed under %LOCALAPPDATA%\\Programs\\Lanepop"
[[ $(cd "$installed" && ls | tr '\n' ' ') == "LICENSE.txt README.txt lanepop.com lanepop.exe uninstall.exe " ]] ||
    fail "installed: $(ls "$installed" | tr '\n' ' ')"
[[ -n $(find "$users" -path '*/Start Menu/Programs/Lanepop.lnk') ]] || fail "no Start-menu shortcut"
entry=$("${wine[@]}" reg query "$key" 2>/dev/null | tr -d '\r')
for value in "DisplayName.*Lanepop" "DisplayVersion.*${want#Lanepop }" "Publisher" "DisplayIcon" \
    "UninstallString.*uninstall.exe" "EstimatedSize"; do
    grep -qE "$value" <<<"$entry" || fail "the installed-apps entry lacks $value: $entry"
done
entries=$("${wine[@]}" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null |
    tr -d '\r' | grep -c 'Lanepop')
[[ $entries -eq 1 ]] || fail "installing twice left $entries entries"

# Recordings open with the game: the type, its icon and the verb "Watch with Lanepop", whose
# command plays the file. (Wine 8 keeps HKEY_CLASSES_ROOT to the machine's own classes, so its
# "start" does not see a type registered for one user as Windows does; the command registered is
# run here as Windows runs it.)
winpath() { "${wine[@]}" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
exe_at=$(winpath "$installed/lanepop.exe")
value() { "${wine[@]}" reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'; }
[[ $(value "$classes\.lanepop") == Lanepop.Recording ]] || fail ".lanepop is not a Lanepop recording"
[[ $(value "$classes\Lanepop.Recording\shell\open") == "Watch with Lanepop" ]] || fail "no verb to watch"
[[ $(value "$classes\Lanepop.Recording\DefaultIcon") == "\"$exe_at\",0" ]] || fail "no icon for recordings"
command=$(value "$classes\Lanepop.Recording\shell\open\command")
[[ $command == "\"$exe_at\" --replay \"%1\"" ]] || fail "recordings open with: $command"
[[ $(version "$installed/lanepop.exe") == "$want" ]] || fail "the installed game does not run"
mkdir -p "$users/Public/Lanepop games"
cp "$recording" "$users/Public/Lanepop games/a game.lanepop"
"${wine[@]}" "$installed/lanepop.exe" --replay 'C:\users\Public\Lanepop games\a game.lanepop' 2>"$work/err" &
game_pid=$!
"$probe" wait 42 250 16 16 111 20 || fail "the installed game played no recording: $(cat "$work/err")"

# While it runs, neither setup nor uninstaller changes a thing: they stop with an error status.
before=$(cd "$installed" && ls -l --time-style=+%s.%N)
"${wine[@]}" "$setup" /S && fail "setup went on while the game ran"
"${wine[@]}" "$installed/uninstall.exe" /S
sleep 3
[[ $(cd "$installed" && ls -l --time-style=+%s.%N) == "$before" ]] ||
    fail "the game's files changed while it ran"
xdotool key Escape
timeout 10 tail --pid=$game_pid -f /dev/null || fail "the installed game did not end after Escape"
wait $game_pid || fail "the installed game's replay ended with status $?"
game_pid=

# The silent uninstaller (it runs from a copy of itself, and returns before it is done; that
# copy is removed a moment after it ends).
"${wine[@]}" "$installed/uninstall.exe" /S || fail "the silent uninstall failed"
for _ in $(seq 100); do [[ -z $(ours) ]] && break; sleep 0.2; done
[[ -z $(ours) ]] || fail "left behind: $(ours)"

# By hand: Next, I Agree, Install, and Finish with "Run Lanepop" ticked start the game.
"${wine[@]}" "$setup" &
setup_pid=$!
for page in welcome licence folder; do
    timeout 20 xdotool search --sync --onlyvisible --name '^Lanepop Setup' >/dev/null ||
        fail "no setup window at the $page page"
    sleep 1
    xdotool key Return
done
for _ in $(seq 100); do [[ -f $installed/uninstall.exe ]] && break; sleep 0.2; done
sleep 2
xdotool key Return  # Finish
"$probe" wait 42 250 16 16 111 20 || fail "Finish with Run Lanepop ticked started no game"
timeout 10 tail --pid=$setup_pid -f /dev/null
xdotool key Escape
for _ in $(seq 50); do pgrep -f 'Programs.Lanepop.lanepop.exe' >/dev/null || break; sleep 0.2; done
"${wine[@]}" "$installed/uninstall.exe" /S
for _ in $(seq 100); do [[ -z $(ours) ]] && break; sleep 0.2; done
[[ -z $(ours) ]] || fail "left behind after the second install: $(ours)"
echo "passed: $(basename "$zip") $(stat -c %s "$zip") bytes, $(basename "$setup") $(stat -c %s "$setup") bytes"
