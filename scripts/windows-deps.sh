#!/usr/bin/env bash
# Builds the libraries of the Windows build from the release archives in third_party/: each is
# checked against its SHA-256, unpacked into BUILD_DIR/third_party and cross-built as a static
# library into BUILD_DIR/third_party/prefix, once per build folder (a stamp marks it done, with
# the recipe it was built by: a changed recipe builds it again).
#   scripts/windows-deps.sh BUILD_DIR
set -euo pipefail
system=Windows
. "$(dirname "$0")/third-party.sh"
toolchain=$top/cmake/mingw-w64-x86_64.cmake

cmake_build() {  # cmake_build NAME-VERSION [cmake options...]
    local name=$1
    shift
    cmake -S "$work/$name" -B "$work/$name-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$work/$name.log" 2>&1
    cmake --build "$work/$name-build" -j "$jobs" >>"$work/$name.log"
    cmake --install "$work/$name-build" >>"$work/$name.log"
}

# What the game does not use stays out of lanepop.exe: the Direct3D 12 renderer (9 and 11 remain,
# and OpenGL), Vulkan and OpenGL ES, haptics, sensors, power, locale and URLs, and the
# software blitters for YUV, run-length encoding and modulated colours (the game's canvas is
# pixman's; SDL only shows it).
build_SDL2() {
    cmake_build "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
        -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DHAVE_D3D12_H=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF \
        -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
        -DCMAKE_C_FLAGS="-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_AUTO=0"
}

build_pixman() {
    cat >"$work/meson-cross.txt" <<CROSS
[binaries]
c = 'x86_64-w64-mingw32-gcc-posix'
ar = 'x86_64-w64-mingw32-gcc-ar-posix'
strip = 'x86_64-w64-mingw32-strip'
windres = 'x86_64-w64-mingw32-windres'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
    (cd "$work/$1" &&
        meson setup "$work/$1-build" --cross-file "$work/meson-cross.txt" --prefix "$prefix" \
            --libdir lib --buildtype release -Ddefault_library=static -Dtests=disabled \
            -Dgtk=disabled -Dlibpng=disabled -Dopenmp=disabled &&
        ninja -C "$work/$1-build" -j "$jobs" && ninja -C "$work/$1-build" install) >"$work/$1.log"
    # pixman marks its functions for export from a DLL even in a static library (its meson.build
    # puts dllexport after any arguments of ours), and a program linked with it would export
    # them all. The marks are its objects' only linker directives: taken out, lanepop.exe
    # exports nothing.
    x86_64-w64-mingw32-objcopy --remove-section=.drectve "$prefix/lib/libpixman-1.a"
}

build_libpng() {
    cmake_build "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_TOOLS=OFF
}

# With link-time optimisation: the game asks for one converter only, and the tables of the other
# two (1.4 MB) then drop out of lanepop.exe. The objects keep their machine code too, for the
# programs linked without it.
build_libsamplerate() {
    cmake_build "$1" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DLIBSAMPLERATE_EXAMPLES=OFF \
        -DCMAKE_C_FLAGS="-flto=auto -ffat-lto-objects" \
        -DCMAKE_AR="$(command -v x86_64-w64-mingw32-gcc-ar-posix)" \
        -DCMAKE_RANLIB="$(command -v x86_64-w64-mingw32-gcc-ranlib-posix)"
}

build SDL2-2.32.10
build pixman-0.42.2
build libpng-1.6.58
build libsamplerate-0.2.2
