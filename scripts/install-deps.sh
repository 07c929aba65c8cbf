#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game need, when missing.
# Run by `make run` and `make test`; does nothing when everything is already there.
set -euo pipefail

packages=(g++ make cmake pkg-config libsdl2-dev libpng-dev libpixman-1-dev libsamplerate0-dev
          libx11-dev
          libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev libxdamage-dev)
# Extra groups asked for by name: `install-deps.sh test` adds what the test run needs
# beyond the build (an X server and Mesa's software GL for the end-to-end run, which also
# forces the GPU path, a PulseAudio server to play to, clang for the fuzz build, and the Debian
# packaging tools).
for group in "$@"; do
    case "$group" in
        test) packages+=(xvfb xdotool x11-utils libgl1-mesa-dri pulseaudio pulseaudio-utils clang
                         libclang-rt-dev dpkg-dev file) ;;
        *) echo "install-deps.sh: unknown group '$group'" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "This machine has no apt-get. Install these (or your system's equivalents) and run again:" >&2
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
