#!/usr/bin/env bash
# Packs the browser build for game sites: a zip of index.html (the page, lanepop.html, which holds
# everything it needs) and README.txt (with Windows line endings), reproducible: the same sources
# give the same bytes (file times from SOURCE_DATE_EPOCH, or else the last commit's).
#   scripts/web-package.sh lanepop.html VERSION README.txt OUT_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
page=$1 version=$2 readme=$3
out=$(cd "$4" && pwd)
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || date -u -d 2026-12-15 +%s)}
stage=$out/package/lanepop-$version-web
zip=$out/lanepop-$version-web.zip

rm -rf "$stage" "$zip"
mkdir -p "$stage"
cp "$page" "$stage/index.html"
sed 's/\r*$/\r/' "$readme" >"$stage/README.txt"
files=(index.html README.txt)
for f in "${files[@]}"; do touch -d "@$epoch" "$stage/$f"; done
# No extra fields (owners, Unix times), times in UTC, the files in a fixed order.
(cd "$stage" && TZ=UTC zip -X -D -q -9 "$zip" "${files[@]}")
touch -d "@$epoch" "$zip"
ls -l "$zip"
