# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads), linked statically so
# that each program is one .exe that runs on a bare Windows:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake ...
# tools/build_windows.sh does the whole build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KALVEN_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${KALVEN_MINGW_PREFIX}-g++-posix ${KALVEN_MINGW_PREFIX}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KALVEN_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KALVEN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Stripped: the programs are shipped as they are built.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -s")
# No SDL2 for mingw-w64 here: kalven-window is not built for Windows.
set(KALVEN_WINDOW OFF CACHE BOOL "")
