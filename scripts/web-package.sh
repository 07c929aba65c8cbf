#!/usr/bin/env bash
# Packs the browser build for game sites, reproducibly (the same sources give the same bytes; file
# times from SOURCE_DATE_EPOCH, or else the last commit's), two zips, each with README.txt (with
# Windows line endings):
#   lanepop-VERSION-web.zip       index.html, the page (lanepop.html), which holds everything it
#                                 needs, and plays from a disk too;
#   lanepop-VERSION-web-site.zip  index.html, the page of a site (SITE/index.html), and the
#                                 WebAssembly it fetches beside it: the game starts sooner, from a
#                                 server only.
#   scripts/web-package.sh lanepop.html SITE VERSION README.txt OUT_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
page=$1 site=$2 version=$3 readme=$4
out=$(cd "$5" && pwd)
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || date -u -d 2026-12-15 +%s)}

# pack NAME FILE:NAME_IN_THE_ZIP...: out/NAME.zip of those files and README.txt.
pack() {
    local name=$1 stage=$out/package/$1 zip=$out/$1.zip files=() pair
    shift
    rm -rf "$stage" "$zip"
    mkdir -p "$stage"
    for pair in "$@"; do
        cp "${pair%%:*}" "$stage/${pair##*:}"
        files+=("${pair##*:}")
    done
    sed 's/\r*$/\r/' "$readme" >"$stage/README.txt"
    files+=(README.txt)
    for f in "${files[@]}"; do touch -d "@$epoch" "$stage/$f"; done
    # No extra fields (owners, Unix times), times in UTC, the files in a fixed order.
    (cd "$stage" && TZ=UTC zip -X -D -q -9 "$zip" "${files[@]}")
    touch -d "@$epoch" "$zip"
    ls -l "$zip"
}

wasm=("$site"/lanepop-*.wasm)
[[ ${#wasm[@]} == 1 && -f ${wasm[0]} ]] || { echo "web-package.sh: not one WebAssembly in $site" >&2; exit 1; }
pack "lanepop-$version-web" "$page:index.html"
pack "lanepop-$version-web-site" "$site/index.html:index.html" "${wasm[0]}:$(basename "${wasm[0]}")"
