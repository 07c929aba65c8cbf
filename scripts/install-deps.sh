#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game need, when missing.
# Run by every target of the Makefile; does nothing when everything is already there.
set -euo pipefail

# What building and running the game needs.
packages=(g++ make cmake pkg-config libsdl2-dev libpng-dev libpixman-1-dev libsamplerate0-dev
          libx11-dev)
# Groups asked for by name add what else a job needs. The scoreboard's server: its HTTP, JSON
# and database libraries (and, for its tests, PostgreSQL itself).
server=(libmicrohttpd-dev nlohmann-json3-dev libsqlite3-dev libpq-dev)
x_server=(xvfb xdotool x11-utils)
fuzz=(clang libclang-rt-dev)
# The Debian package builds the scoreboard's package beside the game's.
package=(dpkg-dev debhelper "${server[@]}")
# The Windows build: MinGW-w64 with zlib, Meson and Ninja for the libraries of third_party/,
# GoogleTest's sources, Wine to run what it builds, NSIS and zip to pack it.
windows=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev meson ninja-build googletest wine wine64
         nsis zip unzip)
# The browser build: Debian's Emscripten (with Node.js), Meson and Ninja for pixman, GoogleTest's
# sources, zip; its tests drive Debian's Chromium and Firefox with puppeteer-core from npm, and
# WebKitGTK's MiniBrowser through its WebDriver server.
web=(emscripten nodejs meson ninja-build googletest zip)
for group in "$@"; do
    case "$group" in
        # The tests, and what they run: an X server and Mesa's software GL (which the end-to-end
        # run forces the GPU path onto), a PulseAudio server to play to, the fuzz build,
        # Debian's packaging tools and checkers, and for the scoreboard's, PostgreSQL and curl.
        test) packages+=(libgtest-dev libgmock-dev "${x_server[@]}" libgl1-mesa-dri pulseaudio
                         pulseaudio-utils "${fuzz[@]}" "${package[@]}" lintian devscripts appstream
                         desktop-file-utils shared-mime-info libglib2.0-bin "${server[@]}"
                         postgresql curl) ;;
        # The benchmarks, and the whole-process and key-to-screen measurements under Xvfb.
        # The scoreboard's load: wrk, curl, SQLite's shell and bc.
        bench) packages+=(libbenchmark-dev libxtst-dev libxdamage-dev "${x_server[@]}" "${server[@]}"
                          wrk curl sqlite3 bc) ;;
        fuzz) packages+=("${fuzz[@]}") ;;
        windows) packages+=("${windows[@]}") ;;
        web) packages+=("${web[@]}") ;;
        # npm comes with Debian's nodejs as a package of its own, and inside other builds of
        # Node.js (which conflict with that package): only a machine without it gets it.
        web-test) packages+=("${web[@]}" chromium firefox-esr webkit2gtk-driver "${x_server[@]}")
                  command -v npm >/dev/null 2>&1 || packages+=(npm) ;;
        package) packages+=("${package[@]}") ;;
        server) packages+=("${server[@]}") ;;
        *) echo "install-deps.sh: unknown group '$group'" >&2; exit 2 ;;
    esac
done

# Not a Debian system: its own packages are the README's to name, and CMake says what it lacks.
if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "install-deps.sh: not a Debian system; install the packages the README names for yours" >&2
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "This machine has no apt-get. Install these and run again:" >&2
    echo "  ${missing[*]}" >&2
    exit 1
fi

if [[ $(id -u) -eq 0 ]]; then
    run=()
elif command -v sudo >/dev/null 2>&1; then
    run=(sudo)
else
    echo "Missing packages, and neither root nor sudo is available. As root, run:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -qq
"${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
