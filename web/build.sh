#!/usr/bin/env bash
# Builds the web page into OUTDIR: index.html, kalven.js (the page) and the two programs
# kalven-batch.js and kalven-palmtop.js, each with its WebAssembly inside. The folder is the
# whole page: open OUTDIR/index.html from the file system, or copy the folder to any static host.
#   web/build.sh OUTDIR [BUILDDIR]     (BUILDDIR: build-web in the top folder)
# Needs Debian's emscripten, a C++ compiler, zlib1g-dev and console-data (for the font table).
# JOBS: parallel compile jobs (4).
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: web/build.sh OUTDIR [BUILDDIR]" >&2
  exit 64
fi
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
build=${2:-$root/build-web}
mkdir -p "$build"
build=$(cd "$build" && pwd)
font=${KALVEN_CONSOLE_FONT:-/usr/share/consolefonts/cp850-8x8.psf.gz}
jobs=${JOBS:-4}

# emscripten's JavaScript optimizer needs acorn, which Debian keeps in /usr/share/nodejs
# (node-acorn); a node from elsewhere does not look there by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The glyph table of the simulated palmtop, made by the same generator as in the desktop build.
if [ ! -e "$font" ]; then
  echo "web/build.sh: the font $font is missing: install Debian's console-data" >&2
  exit 1
fi
mkdir -p "$build/host"
if [ ! -x "$build/host/psf_to_table" ] || [ "$root/tools/psf_to_table.cc" -nt "$build/host/psf_to_table" ]; then
  "${CXX_HOST:-c++}" -std=c++20 -O2 -o "$build/host/psf_to_table" "$root/tools/psf_to_table.cc" -lz
fi
table=$build/host/sim_font_tables.cc
if [ ! -e "$table" ] || [ "$font" -nt "$table" ] || [ "$build/host/psf_to_table" -nt "$table" ]; then
  "$build/host/psf_to_table" "$table" "SIM_CONSOLE_FONT_8X8=$font"
fi

# KALVEN_WEB_LINK_OPT=-O0 links without emscripten's JavaScript optimizer (for a node it
# does not run under); the C++ is compiled with -O2 either way.
emcmake cmake -S "$root/web" -B "$build/wasm" -DKALVEN_FONT_TABLE="$table" \
  -DKALVEN_WERROR="${KALVEN_WERROR:-ON}" -DKALVEN_WEB_LINK_OPT="${KALVEN_WEB_LINK_OPT:--O2}" >/dev/null
cmake --build "$build/wasm" -j"$jobs"

cp "$build/wasm/kalven-batch.js" "$build/wasm/kalven-palmtop.js" "$out/"
cp "$root/web/index.html" "$root/web/kalven.js" "$out/"
echo "web page in $out (open $out/index.html)"
