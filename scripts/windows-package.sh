#!/usr/bin/env bash
# Packs the Windows build for players: a portable zip (lanepop.exe, LICENSE.txt, README.txt, with
# Windows line endings) and a setup program built by NSIS, both reproducible: the same sources
# give the same bytes (file times from SOURCE_DATE_EPOCH, or else the last commit's).
# lanepop.com, what a command prompt runs for "lanepop", goes beside lanepop.exe in both.
#   scripts/windows-package.sh GAME.exe VERSION README.txt ICON.ico PANEL.bmp OUT_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exe=$1 version=$2 readme=$3 icon=$4 panel=$5
out=$(cd "$6" && pwd)
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || date -u -d 2026-12-15 +%s)}
stage=$out/package/lanepop-$version
zip=$out/lanepop-$version-windows-x64.zip
setup=$out/lanepop-$version-setup.exe

rm -rf "$stage" "$zip" "$setup"
mkdir -p "$stage"
cp "$exe" "$stage/lanepop.exe"
cp "${exe%.exe}.com" "$stage/lanepop.com"
sed 's/\r*$/\r/' "$top/LICENSE" >"$stage/LICENSE.txt"
sed 's/\r*$/\r/' "$readme" >"$stage/README.txt"
files=(lanepop.exe lanepop.com LICENSE.txt README.txt)
for f in "${files[@]}"; do touch -d "@$epoch" "$stage/$f"; done

# No extra fields (owners, Unix times), times in UTC, the files in a fixed order.
(cd "$stage" && TZ=UTC zip -X -D -q -9 "$zip" "${files[@]}")

size_kb=$(( ($(cat "${files[@]/#/$stage/}" | wc -c) + 1023) / 1024 ))
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DICON="$icon" -DPANEL="$panel" \
    -DSIZE_KB="$size_kb" \
    -DOUTFILE="$setup" "$top/dist/windows/lanepop.nsi" >"$out/package/makensis.log" 2>&1 || {
    cat "$out/package/makensis.log" >&2
    echo "windows-package.sh: makensis failed" >&2
    exit 1
}
touch -d "@$epoch" "$zip" "$setup"
ls -l "$zip" "$setup"
