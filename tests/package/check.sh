#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks what it holds and needs.
#   tests/package/check.sh BUILD_DIR
set -euo pipefail
build=$1
command -v dpkg-shlibdeps >/dev/null && command -v dpkg-deb >/dev/null || { echo "no dpkg-dev: skipped"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/lanepop_*.deb)
fail() { echo "FAIL: $*"; exit 1; }

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/lanepop ./usr/share/applications/lanepop.desktop ./usr/share/man/man6/lanepop.6.gz \
            ./usr/share/icons/hicolor/48x48/apps/lanepop.png ./usr/share/icons/hicolor/256x256/apps/lanepop.png; do
    grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done
outside=$(awk '{print $6}' <<<"$contents" | grep -v -e '^\./$' -e '^\./usr/' || true)
[[ -z $outside ]] || fail "files outside /usr: $outside"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libpng16-16 libpixman-1-0 libsamplerate0 libc6 libstdc++6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[[ "$(dpkg-deb -f "$deb" Section)" == games ]] || fail "section is not games"
desktop=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/lanepop.desktop)
grep -q '^Categories=Game;ArcadeGame;$' <<<"$desktop" || fail "desktop entry categories"
echo "package ok: $(basename "$deb"), Depends: $depends"
