# The browser build: the libraries that scripts/web-deps.sh compiled to WebAssembly, under the
# names the rest of the build knows them by on Linux and Windows.
set(LANEPOP_DEPS_PREFIX "" CACHE PATH "Where scripts/web-deps.sh built the libraries")
if(NOT EXISTS "${LANEPOP_DEPS_PREFIX}/lib/libSDL2.a")
    message(FATAL_ERROR "The browser build takes its libraries from scripts/web-deps.sh: set "
        "LANEPOP_DEPS_PREFIX to its prefix (make web does)")
endif()
function(lanepop_web_library target library include)
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES
        IMPORTED_LOCATION ${LANEPOP_DEPS_PREFIX}/lib/${library}
        INTERFACE_INCLUDE_DIRECTORIES ${LANEPOP_DEPS_PREFIX}/include${include})
endfunction()
lanepop_web_library(SDL2::SDL2 libSDL2.a /SDL2)
lanepop_web_library(ZLIB::ZLIB libz.a "")
lanepop_web_library(PNG::PNG libpng.a "")
set_target_properties(PNG::PNG PROPERTIES INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
lanepop_web_library(PkgConfig::PIXMAN libpixman-1.a /pixman-1)
lanepop_web_library(PkgConfig::SAMPLERATE libsamplerate.a "")
