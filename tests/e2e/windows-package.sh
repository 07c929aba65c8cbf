#!/usr/bin/env bash
# End-to-end: what a Windows player downloads, under Wine on Xvfb. The zip unpacks to exactly its
# three files and the unpacked game prints its version. The setup program, run silently, puts
# the game, its Start-menu shortcut and its entry in the list of installed apps in place; the
# installed game prints its version and plays the first frames of a recording; installing again
# leaves one entry; the silent uninstaller leaves no file, folder or key of ours. Packing the
# same game again gives the same bytes. Skips (status 77) without Xvfb or Wine.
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
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v wine >/dev/null ||
    { echo "no Xvfb, xdotool or Wine: skipped"; exit 77; }
work=$(mktemp -d)
xvfb= game_pid=
trap 'kill $game_pid $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start: skipped"; exit 77; }
export DISPLAY=:$(cat "$work/display") SDL_AUDIODRIVER=dummy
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
[[ $(unzip -Z1 "$zip" | sort | tr '\n' ' ') == "LICENSE.txt README.txt lanepop.exe " ]] ||
    fail "the zip holds $(unzip -Z1 "$zip" | tr '\n' ' ')"
unzip -q "$zip" -d "$work/unzipped"
grep -q $'\r$' "$work/unzipped/README.txt" || fail "README.txt has no Windows line endings"
[[ $(version "$work/unzipped/lanepop.exe") == "$want" ]] || fail "the unzipped game does not run"

# The setup program, silently, into a prefix cleared of any earlier install.
users=$WINEPREFIX/drive_c/users
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lanepop'
ours() {  # every file, folder and key of ours that is there
    find "$users" \( -path '*/Programs/Lanepop' -o -path '*/Programs/Lanepop/*' -o -name 'Lanepop.lnk' \) \
        2>/dev/null
    "${wine[@]}" reg query "$key" >/dev/null 2>&1 && echo "$key"
}
rm -rf "$users"/*/AppData/Local/Programs/Lanepop
find "$users" -name Lanepop.lnk -delete 2>/dev/null
"${wine[@]}" reg delete "$key" /f >/dev/null 2>&1
for round in first second; do
    "${wine[@]}" "$setup" /S || fail "the $round silent install failed"
done
installed=$(find "$users" -path '*/AppData/Local/Programs/Lanepop' -type d | head -1)
[[ -n $installed ]] || fail "nothing installed under %LOCALAPPDATA%\\Programs\\Lanepop"
[[ $(cd "$installed" && ls | tr '\n' ' ') == "LICENSE.txt README.txt lanepop.exe uninstall.exe " ]] ||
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

# The installed game.
[[ $(version "$installed/lanepop.exe") == "$want" ]] || fail "the installed game does not run"
"${wine[@]}" "$installed/lanepop.exe" --replay "$recording" 2>"$work/err" &
game_pid=$!
"$probe" wait 42 250 16 16 111 20 || fail "the installed game played no recording: $(cat "$work/err")"
xdotool key Escape
timeout 10 tail --pid=$game_pid -f /dev/null
wait $game_pid || fail "the installed game's replay ended with status $?"
game_pid=

# The silent uninstaller (it runs from a copy of itself, and returns before it is done).
"${wine[@]}" "$installed/uninstall.exe" /S || fail "the silent uninstall failed"
for _ in $(seq 100); do [[ -z $(ours) ]] && break; sleep 0.2; done
[[ -z $(ours) ]] || fail "left behind: $(ours)"
echo "passed: $(basename "$zip") $(stat -c %s "$zip") bytes, $(basename "$setup") $(stat -c %s "$setup") bytes"
