# Sourced by windows-deps.sh and web-deps.sh, which build the libraries of their system from the
# release archives in third_party/: the folders, one build at a time per folder, the archives
# checked against their SHA-256, and `build NAME-VERSION`, which unpacks the archive and runs the
# script's build_NAME in its sources once per build folder. A stamp marks each library done with
# the recipe it was built by (build_NAME and the functions named in $recipe_helpers): a changed
# recipe builds it again. Needs $1, the build folder, and $system, for whom it builds.
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1/third_party"
work=$(cd "$1/third_party" && pwd)
prefix=$work/prefix
jobs=$(nproc 2>/dev/null || echo 2)
script=$(basename "$0")
# `make test` starts a build early, in the background; the build that needs the libraries then
# waits for it here and finds the work done.
exec 9>"$work/lock"
flock 9

(cd "$top/third_party" && sha256sum --quiet --strict -c SHA256SUMS) || {
    echo "$script: an archive in third_party/ is not the one its SHA256SUMS names" >&2
    exit 1
}

unpack() {  # unpack NAME-VERSION: a fresh copy of the sources in the work folder
    rm -rf "$work/$1" "$work/$1-build"
    tar -xzf "$top/third_party/$1.tar.gz" -C "$work"
}

build() {  # build NAME-VERSION: unpack and build it unless this folder has done so already
    local name=$1 recipe
    # shellcheck disable=SC2086 # recipe_helpers is a list of names
    recipe=$(declare -f "build_${name%%-*}" ${recipe_helpers:-} | sha256sum | cut -c1-16)
    [[ $(cat "$work/$name.done" 2>/dev/null) == "$recipe" ]] && return 0
    echo "Building $name for $system (log: $work/$name.log)"
    unpack "$name"
    : >"$work/$name.log"
    # Run so that the recipe stops at its first failing command: a subshell whose status is
    # tested at once (with || or if) would ignore -e inside it.
    local status=0
    set +e
    (set -e && cd "$work/$name" && "build_${name%%-*}" "$name") >>"$work/$name.log" 2>&1
    status=$?
    set -e
    if [[ $status -ne 0 ]]; then
        echo "$script: building $name failed; the end of its log:" >&2
        tail -n 30 "$work/$name.log" >&2
        exit 1
    fi
    rm -rf "$work/$name" "$work/$name-build" "$work"/*-objects
    echo "$recipe" >"$work/$name.done"
}
