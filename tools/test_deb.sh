#!/usr/bin/env bash
# Checks the Debian package that tools/build_deb.sh made (build-deb/kalven_VERSION_amd64.deb):
# its control fields and its files, then the package at work. By default (CI, as root) it is
# installed with apt-get, used from /usr, and removed again; with --extract it is unpacked into
# a scratch folder instead (no root needed, nothing installed) and used from there.
# Either way the packaged programs must give the same bytes as the ones of the build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${BUILD_DEB_DIR:-build-deb}" && pwd)
mode=install
if [ "${1:-}" = "--extract" ]; then mode=extract; fi

fail() {
  echo "test_deb: $*" >&2
  exit 1
}

debs=("$build"/kalven_*_amd64.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "not one package in $build: ${debs[*]}"; fi
deb=${debs[0]}
work=$(mktemp -d)
cleanup() {
  rm -rf "$work"
  if [ "$mode" = install ] && dpkg -s kalven >/dev/null 2>&1; then apt-get remove -y kalven; fi
}
trap cleanup EXIT

# Control fields. The version is the one the program prints.
field() { dpkg-deb -f "$deb" "$1"; }
usage=$("$build/kalven" || true)
version=$(printf '%s\n' "$usage" | sed -n 's/^KALVEN \([0-9.]*\) - .*/\1/p')
[ -n "$version" ] || fail "no version in the usage text: $usage"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version), program $version"
[ "$(basename "$deb")" = "kalven_${version}_amd64.deb" ] || fail "file name $(basename "$deb")"
[ "$(field Package)" = kalven ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = text ] || fail "Section: $(field Section)"
[ "$("$build/kalven" --version)" = "kalven $version" ] || fail "kalven --version"
[ "$(field Maintainer)" = "KALVEN developers <kalven@c-seed-2e5391e1.example>" ] ||
  fail "Maintainer: $(field Maintainer)"
[ "$(field Description | head -1)" = "convert HP 100LX Memo documents to RTF and back" ] ||
  fail "Description: $(field Description)"
depends=$(field Depends)
for lib in libc6 libstdc++6 libgcc-s1 libpng16-16 libsdl2-2.0-0; do
  [[ ", $depends," == *", $lib "* ]] || fail "Depends lacks $lib: $depends"
done

# Files: exactly these, the programs executable and stripped, documents 0644.
expected_files='./usr/bin/kalven
./usr/bin/kalven-headless
./usr/bin/kalven-window
./usr/bin/pick
./usr/share/doc/kalven/README.md.gz
./usr/share/doc/kalven/changelog.gz
./usr/share/doc/kalven/copyright
./usr/share/man/man1/kalven.1.gz'
listing=$(dpkg-deb -c "$deb")
files=$(printf '%s\n' "$listing" | awk '$1 ~ /^-/ {print $6}' | sort)
[ "$files" = "$expected_files" ] || fail "files in the package:"$'\n'"$files"
printf '%s\n' "$listing" | awk '$1 ~ /^-/ && $2 != "root/root" {bad = 1} END {exit bad}' ||
  fail "files not owned by root"
printf '%s\n' "$listing" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" {bad = 1}
  $1 ~ /^-/ && $6 ~ /\/bin\// && $1 != "-rwxr-xr-x" {bad = 1}
  $1 ~ /^-/ && $6 ~ /\/share\// && $1 != "-rw-r--r--" {bad = 1} END {exit bad}' || fail "modes:"$'\n'"$listing"

# The package at work.
if [ "$mode" = install ]; then
  [ "$(id -u)" = 0 ] || fail "installing needs root (or use --extract)"
  if dpkg -s kalven >/dev/null 2>&1; then apt-get remove -y kalven; fi
  apt-get install -y "$deb"
  root=
  [ "$(command -v kalven)" = /usr/bin/kalven ] || fail "kalven on the search path: $(command -v kalven)"
  page=$(man -w kalven)
  [ "$page" = /usr/share/man/man1/kalven.1.gz ] || fail "man -w kalven: $page"
else
  root=$work/root
  dpkg-deb -x "$deb" "$root"
  page=$root/usr/share/man/man1/kalven.1.gz
fi
bin=$root/usr/bin
doc=$root/usr/share/doc/kalven

for program in kalven kalven-headless kalven-window; do
  if readelf -S "$bin/$program" | grep -q '\.debug_\|\.symtab'; then fail "$program not stripped"; fi
done

# Both directions on the example, byte for byte as the build's program converts them.
"$bin/kalven" /d examples/example.doc "$work/x.rtf" >"$work/d.out" || fail "kalven /d: status $?"
"$build/kalven" /d examples/example.doc "$work/built.rtf" >/dev/null
cmp "$work/x.rtf" "$work/built.rtf" || fail "kalven /d differs from the build's"
"$bin/kalven" /r "$work/x.rtf" "$work/x.doc" >/dev/null || fail "kalven /r: status $?"
"$build/kalven" /r "$work/x.rtf" "$work/built.doc" >/dev/null
cmp "$work/x.doc" "$work/built.doc" || fail "kalven /r differs from the build's"
grep -q '^DONE\.\.\.' "$work/d.out" || fail "kalven /d said: $(cat "$work/d.out")"

# The interactive program on the simulated palmtop: the same screen as the build's.
printf 'key F1\nshot help.png\nkey Enter\nkey F8\n' >"$work/keys"
(cd "$work" && "$bin/kalven-headless" keys) || fail "kalven-headless: status $?"
mv "$work/help.png" "$work/packaged.png"
(cd "$work" && "$build/kalven-headless" keys)
cmp "$work/packaged.png" "$work/help.png" || fail "kalven-headless shows another screen"
# kalven-window loads (SDL2 found) and refuses a bad command line with its status 64.
status=0
"$bin/kalven-window" --scale 0 2>/dev/null || status=$?
[ "$status" = 64 ] || fail "kalven-window --scale 0: status $status"
# The picker with no chooser on the search path fails with status 2.
status=0
(cd "$work" && PATH=/nonexistent /bin/sh "$bin/pick" 2>/dev/null) || status=$?
[ "$status" = 2 ] || fail "pick without a chooser: status $status"

# The manual page renders without warnings; the README is the repository's.
MANWIDTH=200 man --warnings -l "$page" >"$work/page.txt" 2>"$work/page.err" || fail "man -l $page failed"
[ ! -s "$work/page.err" ] || fail "man -l $page: $(cat "$work/page.err")"
grep -q 'convert HP 100LX Memo documents to RTF and back' "$work/page.txt" ||
  fail "the manual page lacks its NAME line"
zcat "$doc/README.md.gz" | cmp - README.md || fail "the packaged README is not README.md"
grep -q '^Copyright: .*the KALVEN developers' "$doc/copyright" || fail "copyright file"
grep -q '^License: Expat$' "$doc/copyright" || fail "copyright file: no MIT (Expat) licence"
zcat "$doc/changelog.gz" | head -1 | grep -q "^kalven ($version) " || fail "changelog"

if [ "$mode" = install ]; then
  apt-get remove -y kalven
  if [ -e /usr/bin/kalven ] || [ -e /usr/share/man/man1/kalven.1.gz ]; then
    fail "files left after apt-get remove"
  fi
fi
echo "test_deb: $(basename "$deb") ($mode) is fine"
