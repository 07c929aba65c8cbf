# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# std::thread and std::mutex need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LANEPOP_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LANEPOP_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LANEPOP_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${LANEPOP_MINGW}-windres)

# Libraries and headers come from the MinGW tree and from our own prefix of built archives;
# programs (the asset generator) from the building machine.
set(CMAKE_FIND_ROOT_PATH /usr/${LANEPOP_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Archives of objects that carry link-time code keep its symbols in their index.
set(CMAKE_AR ${LANEPOP_MINGW}-gcc-ar-posix)
set(CMAKE_RANLIB ${LANEPOP_MINGW}-gcc-ranlib-posix)
