#!/usr/bin/env bash
# Builds the Debian package kalven_VERSION_amd64.deb in build-deb/ (a Release build of its own)
# and prints what it holds. Needs Debian's build-essential (dpkg-shlibdeps of dpkg-dev works out
# the dependencies) and file, besides the set-up packages. JOBS=n builds with n jobs (4).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DEB_DIR:-build-deb}
rm -rf "$build"
# Only the packaged programs are built: cpack's install step then builds nothing more.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
cmake --build "$build" -j"${JOBS:-4}" --target kalven kalven-headless kalven-window
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/kalven_*_amd64.deb)
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
