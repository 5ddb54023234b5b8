#!/usr/bin/env bash
# The web page's stage: builds the page with emscripten (web/build.sh) and runs its tests in
# headless Chromium (web/test_page.py), which compare the page with the desktop programs of
# NATIVE_BUILD (kalven and kalven-headless; built there first when they are missing).
#   tools/test_web.sh [NATIVE_BUILD]     (default: build)
# Needs Debian's emscripten, chromium, python3, fonts-dejavu-core (the fonts of the page's
# picture), and what the desktop build needs.
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build}
jobs=${JOBS:-4}
if [ ! -x "$native/kalven" ] || [ ! -x "$native/kalven-headless" ]; then
  cmake -S . -B "$native" -DKALVEN_WERROR=ON
  cmake --build "$native" -j"$jobs" --target kalven kalven-headless
fi
JOBS=$jobs bash web/build.sh build-web/page build-web
python3 web/test_page.py --page build-web/page --kalven "$native/kalven" \
  --headless "$native/kalven-headless"
