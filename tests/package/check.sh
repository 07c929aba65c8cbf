#!/usr/bin/env bash
# Builds the Debian package as `make package` does, under a test identity, and checks it as Debian
# would: lintian, hardening-check, the AppStream and desktop-entry validators, what it installs,
# and the game run from the unpacked package. Everything is built in a folder of its own, removed
# at the end.
#   tests/package/check.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
for tool in dpkg-buildpackage dh lintian hardening-check appstreamcli desktop-file-validate \
    update-mime-database gio; do
    command -v $tool >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lanepop-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Identities that would make a malformed or second contact in the control file are refused before
# anything is built: a comma, a quoted name, a blank name, an address that is not plain.
while IFS='|' read -r name mail; do
    if DEBFULLNAME=$name DEBEMAIL=$mail "$top/scripts/package.sh" "$scratch" >/dev/null 2>&1; then
        fail "the identity '$name' '$mail' was taken"
    fi
done <<'TABLE'
Doe, Jane|jane@example.org
"Jane Doe"|jane@example.org
   |jane@example.org
|Jane <jane@example.org>, Joe <joe@example.org>
Jane Doe|jane@example.org, joe@example.org
Jane Doe|jane doe@example.org
Jane Doe|<jane@example.org>
Jane Doe|jane@example.org>
TABLE
[[ -z $(ls "$scratch") ]] || fail "a refused identity left something built"

# The test's own maintainer. Its address is on no real host, and lintian says so, of the
# Maintainer field and of the changelog: those complaints, about this address only, are expected.
export DEBFULLNAME="Lanepop package test" DEBEMAIL="package-test@localhost"
"$top/scripts/package.sh" "$scratch" >/dev/null || fail "the package did not build"
deb=$(ls "$scratch"/lanepop_*.deb)

lintian "$deb" >"$scratch/lintian.txt" 2>&1 || true
complaints=$(grep -E '^[EW]: ' "$scratch/lintian.txt" |
    grep -vE '^E: lanepop: bogus-mail-host(-in-debian-changelog)? (Maintainer )?package-test@localhost( |$)' ||
    true)
[[ -z $complaints ]] || fail "lintian: $complaints"
scores_deb=$(ls "$scratch"/lanepop-scores_*.deb)
lintian "$scores_deb" >"$scratch/lintian-scores.txt" 2>&1 || true
complaints=$(grep -E '^[EW]: ' "$scratch/lintian-scores.txt" |
    grep -vE '^E: lanepop-scores: bogus-mail-host(-in-debian-changelog)? (Maintainer )?package-test@localhost( |$)' ||
    true)
[[ -z $complaints ]] || fail "lintian, lanepop-scores: $complaints"

root=$scratch/root
dpkg -x "$deb" "$root"
for path in usr/games/lanepop usr/share/applications/io.github.lanepop.Lanepop.desktop \
            usr/share/applications/io.github.lanepop.Lanepop.Replay.desktop \
            usr/share/mime/packages/io.github.lanepop.Lanepop.xml \
            usr/share/metainfo/io.github.lanepop.Lanepop.metainfo.xml usr/share/man/man6/lanepop.6.gz \
            usr/share/icons/hicolor/48x48/apps/lanepop.png usr/share/icons/hicolor/256x256/apps/lanepop.png \
            usr/share/doc/lanepop/copyright usr/share/doc/lanepop/changelog.gz; do
    [[ -f $root/$path ]] || fail "/$path is not in the package"
done
outside=$(cd "$root" && find . -type f ! -path './usr/*')
[[ -z $outside ]] || fail "files outside /usr: $outside"

# Control-flow protection is built into our code, but the program is not marked as protected:
# Debian 12's C library startup files are not, and the mark is the linker's to give. Nothing
# else may be missing.
hardening=$(hardening-check "$root/usr/games/lanepop" || true)
! grep -v 'Control flow integrity' <<<"$hardening" | grep -q ': no' ||
    fail "hardening-check: $hardening"
readelf -n "$root/usr/games/lanepop" | grep -qE 'x86 feature: .*IBT' &&
    fail "the program claims a control-flow protection its startup code lacks"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.lanepop.Lanepop.metainfo.xml" \
    >"$scratch/appstream.txt" 2>&1 || fail "appstreamcli: $(cat "$scratch/appstream.txt")"
! grep -qE '^[EW]: ' "$scratch/appstream.txt" || fail "appstreamcli: $(cat "$scratch/appstream.txt")"
apps=$root/usr/share/applications
desktop=$(desktop-file-validate "$apps"/*.desktop 2>&1)
[[ -z $desktop ]] || fail "desktop-file-validate: $desktop"
grep -q '^Exec=lanepop$' "$apps/io.github.lanepop.Lanepop.desktop" ||
    fail "the desktop entry does not run the game by name"
# Recordings: one more entry, out of the menu, opens them with --replay; the type is known by its
# name and by its first bytes.
[[ $(grep -l '^NoDisplay=true' "$apps"/*.desktop) == "$apps/io.github.lanepop.Lanepop.Replay.desktop" ]] ||
    fail "Lanepop is in the menu other than once"
grep -qx 'Exec=lanepop --replay %f' "$apps/io.github.lanepop.Lanepop.Replay.desktop" &&
    grep -qx 'MimeType=application/x-lanepop-recording;' "$apps/io.github.lanepop.Lanepop.Replay.desktop" ||
    fail "no desktop entry opens a recording with --replay"
update-mime-database "$root/usr/share/mime" >/dev/null 2>&1
printf 'LANEPOP\032\001' >"$scratch/no-suffix"
for file in "$top/fuzz/corpus/replay/seed-short-session.lanepop" "$scratch/no-suffix"; do
    type=$(XDG_DATA_HOME=$scratch/none XDG_DATA_DIRS=$root/usr/share \
        gio info -a standard::content-type "$file" | sed -n 's/.*content-type: //p')
    [[ $type == application/x-lanepop-recording ]] || fail "$(basename "$file") is of type '$type'"
done

[[ "$(dpkg-deb -f "$deb" Section)" == games ]] || fail "section is not games"

# The scoreboard: its program and manual page, and a unit that runs it sandboxed as a user of
# its own, its state in /var/lib.
scores=$scratch/scores
dpkg -x "$scores_deb" "$scores"
for path in usr/bin/lanepop-scores usr/share/man/man1/lanepop-scores.1.gz \
            lib/systemd/system/lanepop-scores.service; do
    [[ -f $scores/$path ]] || fail "/$path is not in lanepop-scores"
done
grep -q "lanepop (= " <<<"$(dpkg-deb -f "$scores_deb" Depends)" || fail "lanepop-scores does not depend on the game"
unit=$scores/lib/systemd/system/lanepop-scores.service
grep -qx 'DynamicUser=yes' "$unit" && grep -qx 'StateDirectory=lanepop-scores' "$unit" ||
    fail "the unit runs as no dynamic user with its state in /var/lib"
if command -v systemd-analyze >/dev/null; then
    exposure=$(systemd-analyze security --offline=yes "$unit" 2>/dev/null |
        sed -n 's/.*Overall exposure level for .*: \([0-9.]*\).*/\1/p')
    [[ -n $exposure ]] && awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' ||
        fail "systemd-analyze security rates the unit ${exposure:-not at all}"
fi
scores_hardening=$(hardening-check "$scores/usr/bin/lanepop-scores" || true)
! grep -v 'Control flow integrity' <<<"$scores_hardening" | grep -q ': no' ||
    fail "hardening-check, lanepop-scores: $scores_hardening"
"$scores/usr/bin/lanepop-scores" --help | grep -q -- '--verifiers N' || fail "lanepop-scores does not run"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libpng16-16 libpixman-1-0 libsamplerate0; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[[ "$("$root/usr/games/lanepop" --version)" == "Lanepop 1.0.0" ]] || fail "the unpacked game does not run"
echo "package ok: $(basename "$deb") and $(basename "$scores_deb"), unit exposure ${exposure:-unrated}; lintian: $(grep -cE '^[EWI]: ' "$scratch/lintian.txt") tags, the test address's only"
echo "$hardening"
