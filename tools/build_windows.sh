#!/bin/sh
# Cross-builds kalven.exe and kalven-headless.exe for 64-bit Windows with Debian's mingw-w64,
# linked statically (each .exe runs alone on a bare Windows), into build-win/ (or $1).
# The font table generator runs here, so it is built for this machine first.
# Needs: mingw-w64, g++, zlib1g-dev, console-data, cmake.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build-win}
jobs=${JOBS:-4}

mkdir -p "$build_dir/host"
host_tool=$build_dir/host/psf_to_table
if [ ! -x "$host_tool" ] || [ "$source_dir/tools/psf_to_table.cc" -nt "$host_tool" ]; then
  ${CXX:-c++} -std=c++20 -O2 -o "$host_tool" "$source_dir/tools/psf_to_table.cc" -lz
fi

cmake -S "$source_dir" -B "$build_dir" \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" \
  -DKALVEN_HOST_PSF_TO_TABLE="$host_tool" -DKALVEN_WERROR=ON
cmake --build "$build_dir" -j"$jobs" --target kalven kalven-headless platform_files_wintest
ls -l "$build_dir/kalven.exe" "$build_dir/kalven-headless.exe"
