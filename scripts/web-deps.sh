#!/usr/bin/env bash
# Builds the libraries of the browser build from the release archives in third_party/ with
# Debian's Emscripten: each is checked against its SHA-256, unpacked into BUILD_DIR/third_party
# and compiled to WebAssembly as a static library in BUILD_DIR/third_party/prefix, once per build
# folder (a stamp marks it done, with the recipe it was built by: a changed recipe builds it
# again). SDL2, zlib, libpng and libsamplerate are compiled straight from their sources (their
# build systems ask Emscripten hundreds of questions, one compiler start each, for minutes);
# pixman with Meson, which asks few.
#   scripts/web-deps.sh BUILD_DIR
set -euo pipefail
system="the browser"
recipe_helpers=compile
. "$(dirname "$0")/third-party.sh"

# compile LIBRARY FLAGS... -- SOURCES...: each source to an object, all into lib/LIBRARY.a.
compile() {
    local library=$1 flags=()
    shift
    while [[ $1 != -- ]]; do flags+=("$1"); shift; done
    shift
    local objects=$work/$library-objects
    rm -rf "$objects"
    mkdir -p "$objects" "$prefix/lib"
    printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
        'emcc -O2 "$@" -c "$0" -o "'"$objects"'/$(echo "$0" | tr / _).o"' {} "${flags[@]}"
    rm -f "$prefix/lib/$library.a"
    emar rcs "$prefix/lib/$library.a" "$objects"/*.o
}

# SDL2 as Emscripten's own configuration has it (video and sound through the page, pads through
# its Gamepad API), with virtual pads for the tests, and without its software blitters, YUV,
# run-length encoding and software renderer (pixman draws the game; SDL only shows it), which
# would take a fifth of the page. SDL 2.32 expects a newer Emscripten than Debian's 3.1.6 in one
# macro, EM_JS_DEPS, which names the page's functions that its JavaScript needs: here it is
# empty, and the build of the page names them itself.
build_SDL2() {
    mkdir -p "$prefix/include/SDL2"
    cp include/*.h "$prefix/include/SDL2/"
    printf '#ifndef EM_JS_DEPS\n#define EM_JS_DEPS(tag, deps)\n#endif\n' >em_js_deps.h
    local dirs=(src src/atomic src/audio src/audio/disk src/audio/dummy src/audio/emscripten
        src/cpuinfo src/dynapi src/events src/file src/filesystem/emscripten src/haptic
        src/haptic/dummy src/joystick src/joystick/emscripten src/joystick/virtual
        src/loadso/dlopen src/locale src/locale/emscripten src/misc src/misc/emscripten src/power
        src/power/emscripten src/render src/render/opengles2 src/render/software src/sensor
        src/sensor/dummy src/stdlib src/thread src/thread/generic src/timer src/timer/unix
        src/video src/video/emscripten src/video/yuv2rgb)
    compile libSDL2 -Iinclude -include "$PWD/em_js_deps.h" -DSDL_JOYSTICK_VIRTUAL=1 \
        -DSDL_LEAN_AND_MEAN=1 -DSDL_RENDER_DISABLED=1 -- \
        $(for d in "${dirs[@]}"; do ls "$d"/*.c; done)
}

build_pixman() {
    cat >"$work/meson-cross.txt" <<CROSS
[binaries]
c = 'emcc'
ar = 'emar'
strip = 'true'

[host_machine]
system = 'emscripten'
cpu_family = 'wasm32'
cpu = 'wasm32'
endian = 'little'
CROSS
    # The page runs on one thread, whose thread-local storage Debian's Emscripten 3.1.6 leaves at
    # address 0 without pthreads: pixman's cache of composite functions, kept there, would be
    # written over the program's first kilobytes of data. Plain statics instead.
    meson setup "$work/$1-build" --cross-file "$work/meson-cross.txt" --prefix "$prefix" \
        --libdir lib --buildtype release -Ddefault_library=static -Dtests=disabled \
        -Dgtk=disabled -Dlibpng=disabled -Dopenmp=disabled -Dmmx=disabled -Dsse2=disabled \
        -Dssse3=disabled -Dvmx=disabled -Darm-simd=disabled -Dneon=disabled -Diwmmxt=disabled \
        -Dmips-dspr2=disabled -Dloongson-mmi=disabled -Dtls=disabled -Dc_args=-DPIXMAN_NO_TLS
    ninja -C "$work/$1-build" -j "$jobs"
    ninja -C "$work/$1-build" install
    # pixman's SSE2 code, which Emscripten's SSE2 headers put in WebAssembly's 128-bit vectors:
    # the game's frames in a quarter of the time. pixman-x86.c would ask the processor what it
    # has, in x86 assembly; every browser that runs the page has these vectors, so a file of
    # ours stands in for it and takes the SSE2 implementation at once.
    cat >pixman-wasm-simd.c <<'SHIM'
#include <config.h>
#include "pixman-private.h"
pixman_implementation_t *_pixman_x86_get_implementations(pixman_implementation_t *imp)
{
    return _pixman_implementation_create_sse2(imp);
}
SHIM
    local flags=(-O2 -DHAVE_CONFIG_H -DUSE_SSE2=1 -DPIXMAN_NO_TLS -I"$work/$1-build/pixman"
        -Ipixman -Wno-unknown-attributes)
    emcc "${flags[@]}" -msimd128 -msse2 -c pixman/pixman-sse2.c -o pixman-sse2.o
    emcc "${flags[@]}" -c pixman-wasm-simd.c -o pixman-wasm-simd.o
    emar d "$prefix/lib/libpixman-1.a" pixman-x86.c.o
    emar rs "$prefix/lib/libpixman-1.a" pixman-sse2.o pixman-wasm-simd.o
}

build_zlib() {
    cp zlib.h zconf.h "$prefix/include/"
    compile libz -DHAVE_UNISTD_H -- adler32.c compress.c crc32.c deflate.c inflate.c infback.c \
        inftrees.c inffast.c trees.c uncompr.c zutil.c
}

build_libpng() {
    cp scripts/pnglibconf.h.prebuilt pnglibconf.h
    cp png.h pngconf.h pnglibconf.h "$prefix/include/"
    compile libpng -I. -I"$prefix/include" -- png.c pngerror.c pngget.c pngmem.c pngpread.c \
        pngread.c pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c \
        pngwtran.c pngwutil.c
}

# The one converter the game asks for: the tables of the other two stay out of the page.
build_libsamplerate() {
    cp include/samplerate.h "$prefix/include/"
    compile libsamplerate -Iinclude -DHAVE_STDBOOL_H -DENABLE_SINC_FAST_CONVERTER \
        '-DPACKAGE="libsamplerate"' '-DVERSION="0.2.2"' -- src/samplerate.c src/src_linear.c \
        src/src_sinc.c src/src_zoh.c
}

mkdir -p "$prefix/include"
build SDL2-2.32.10
build pixman-0.42.2
build zlib-1.3.1
build libpng-1.6.58
build libsamplerate-0.2.2
