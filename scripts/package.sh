#!/usr/bin/env bash
# Builds the Debian package with debhelper (dpkg-buildpackage -b) from a copy of the tree under
# BUILD_DIR, so that nothing is written beside the checkout, and leaves lanepop_VERSION_ARCH.deb
# (and the debug symbols' package) in BUILD_DIR. The maintainer comes from DEBFULLNAME and
# DEBEMAIL, as for Debian's own tools, or else from git's user.name and user.email.
#   scripts/package.sh BUILD_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)

name=${DEBFULLNAME:-}
mail=${DEBEMAIL:-}
# DEBEMAIL may carry the name too: "Name <address>".
if [[ $mail =~ ^(.*[^[:space:]])[[:space:]]*\<([^<>]+)\>$ ]]; then
    name=${name:-${BASH_REMATCH[1]}}
    mail=${BASH_REMATCH[2]}
fi
[[ -n $name ]] || name=$(git -C "$top" config user.name 2>/dev/null || true)
[[ -n $mail ]] || mail=$(git -C "$top" config user.email 2>/dev/null || true)
if [[ -z $name || -z $mail ]]; then
    echo "make package: set DEBFULLNAME and DEBEMAIL (or git's user.name and user.email) to the package maintainer's name and address" >&2
    exit 1
fi
# They go into the package's control file as one contact: one line each, nothing that would end
# the field or start a second contact (a comma) or a quoted name, a name that is not blank, and
# a plain local@domain address.
if [[ $name$mail =~ [[:cntrl:]\<\>\",] || ! $name =~ [^[:space:]] ||
      ! $mail =~ ^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*$ ]]; then
    echo "make package: DEBFULLNAME and DEBEMAIL must be one line of name (no commas or quotes) and a plain address" >&2
    exit 1
fi
maintainer="$name <$mail>"

work=$build/package
rm -rf "$work"
src=$work/lanepop
mkdir -p "$src"
# The tree as git sees it, tracked and new files alike but nothing ignored (no build folders);
# outside a checkout, everything but the build folders.
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$top" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
        tar -xf - -C "$src"
else
    (cd "$top" && tar --exclude='./build*' --exclude='./.git' -cf - .) | tar -xf - -C "$src"
fi
for f in debian/control debian/changelog; do
    text=$(<"$src/$f")
    printf '%s\n' "${text//@MAINTAINER@/"$maintainer"}" >"$src/$f"
done

echo "Building the Debian package in $work (log: $work/build.log)"
if ! (cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc 2>/dev/null || echo 2) ${DEB_BUILD_OPTIONS:-}" \
        dpkg-buildpackage -b -us -uc) >"$work/build.log" 2>&1; then
    tail -40 "$work/build.log" >&2
    echo "make package: dpkg-buildpackage failed; the whole log is $work/build.log" >&2
    exit 1
fi
# The game's package and the scoreboard's, and their debug symbols' where the build options made
# them.
for built in "$work"/lanepop_*.deb "$work"/lanepop-dbgsym_*.*deb "$work"/lanepop-scores_*.deb \
    "$work"/lanepop-scores-dbgsym_*.*deb; do
    [[ -e $built ]] && mv "$built" "$build"/
done
ls "$build"/lanepop_*.deb "$build"/lanepop-scores_*.deb
