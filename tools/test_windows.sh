#!/bin/bash
# Runs the Windows programs (tools/build_windows.sh) under wine and compares them with the Linux
# build: the batch table (both directions, every exit status, a conversion onto its own input,
# a read-only output, a missing input, names with non-ASCII letters) must give the same exit
# status, the same console bytes and the same files, byte for byte, as kalven on Linux; Ctrl-C
# during a conversion leaves the old output; kalven-headless.exe converts from the dialogs and
# its shots show the same pixels as the Linux program's; last the check program of the Windows
# files (files/wintest.cc) runs.
#
#   tools/test_windows.sh [LINUX_BUILD [WINDOWS_BUILD]]     (defaults: build, build-win)
#
# Needs: wine and wine64 (WINE names another wine64 loader), python3, the two builds. wine runs
# in a prefix of its own in a temporary folder, removed at the end; what wine prints on stderr
# is not compared. KEEP_WORK=1 keeps the temporary folder, with every case's console.
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
linux_build=$(realpath "${1:-$source_dir/build}")
windows_build=$(realpath "${2:-$source_dir/build-win}")
wine=${WINE:-/usr/lib/wine/wine64}
for program in "$linux_build/kalven" "$linux_build/kalven-headless" "$linux_build/make_memo_doc" \
  "$windows_build/kalven.exe" "$windows_build/kalven-headless.exe" \
  "$windows_build/platform_files_wintest.exe" "$wine"; do
  if [ ! -x "$program" ]; then
    echo "test_windows: $program is missing" >&2
    exit 2
  fi
done

work=$(mktemp -d /tmp/kalven-windows.XXXXXX)
chmod 755 "$work"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
cleanup() {
  "$wineserver" -k 2>/dev/null
  # The wineserver's socket folder of this prefix, named by the prefix's device and inode.
  if [ -d "$WINEPREFIX" ]; then
    local server
    server=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
    for socket_dir in /tmp/wine-*/"$server" /tmp/.wine-"$(id -u)"/"$server"; do
      [ -d "$socket_dir" ] || continue
      rm -rf "$socket_dir"
      rmdir "$(dirname "$socket_dir")" 2>/dev/null
    done
  fi
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# On Linux root may write whatever the permissions say: the Linux program runs as nobody then,
# as a user does. Windows refuses a read-only file to everybody.
as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# The same files in each case's folder. Names: "Brief-äöü-€" and "Übersicht".
non_ascii_doc=$'Brief-\xc3\xa4\xc3\xb6\xc3\xbc-\xe2\x82\xac.doc'
non_ascii_rtf=$'\xc3\x9cbersicht.rtf'
fixtures=$work/fixtures
mkdir -p "$fixtures/folder"
cp "$source_dir/examples/example.doc" "$fixtures/example.doc"
"$linux_build/kalven" /d "$fixtures/example.doc" "$fixtures/example.rtf" >/dev/null ||
  fail "the Linux build cannot make the fixture example.rtf"
cp "$fixtures/example.doc" "$fixtures/$non_ascii_doc"
cp "$fixtures/example.rtf" "$fixtures/$non_ascii_rtf"
printf 'ab\tc\r\nd\xff\x06\x77\x01\x02\x05\xff e' >"$fixtures/bad.doc"  # an unknown object
printf '{\\rtf1 {\\b bold} open' >"$fixtures/bad.rtf"                   # a group left open
# Documents of some megabytes, for the blocks and the RTF converter's staged body.
"$linux_build/make_memo_doc" 3000000 "$fixtures/big.doc" >/dev/null 2>&1 ||
  fail "the Linux build cannot make the fixture big.doc"
"$linux_build/kalven" /d "$fixtures/big.doc" "$fixtures/big.rtf" >/dev/null ||
  fail "the Linux build cannot make the fixture big.rtf"
printf 'what the user had' >"$fixtures/old.rtf"
cp "$fixtures/old.rtf" "$fixtures/old.doc"
cp "$fixtures/old.rtf" "$fixtures/locked.rtf"
ln "$fixtures/example.doc" "$fixtures/hard.doc"
ln -s old.rtf "$fixtures/link.rtf"
ln -s ../old.doc "$fixtures/folder/up.doc"
chmod 777 "$fixtures" "$fixtures/folder"
chmod 666 "$fixtures"/*.doc "$fixtures"/*.rtf
chmod 444 "$fixtures/locked.rtf"

# The first run of wine makes its prefix; not timed with the cases.
"$wine" cmd /c exit >/dev/null 2>&1

# The state of a folder: every name, and the bytes of every file.
state() {
  (cd "$1" && find . -mindepth 1 ! -name '*.out' ! -name '*.err' | LC_ALL=C sort |
    while IFS= read -r name; do
      if [ -L "$name" ]; then
        printf 'link %s -> %s\n' "$name" "$(readlink "$name")"
      elif [ -f "$name" ]; then
        printf '%s %s\n' "$(sha256sum <"$name" | cut -c1-16)" "$name"
      else
        printf 'folder %s\n' "$name"
      fi
    done)
}

# case STATUS LINUX-ARGUMENTS... [-- WINDOWS-ARGUMENTS...]: both programs in a copy of the
# fixtures; the Windows arguments are the Linux ones unless given.
cases=0
run_case() {
  local expected=$1
  shift
  local linux_args=() windows_args=() seen_dashes=0
  for a in "$@"; do
    if [ "$a" = "--" ]; then
      seen_dashes=1
    elif [ $seen_dashes = 0 ]; then
      linux_args+=("$a")
    else
      windows_args+=("$a")
    fi
  done
  [ $seen_dashes = 1 ] || windows_args=("${linux_args[@]}")
  cases=$((cases + 1))
  local name="case $cases: kalven ${linux_args[*]}"
  local dir=$work/case$cases
  mkdir -p "$dir"
  cp -a "$fixtures" "$dir/linux"
  cp -a "$fixtures" "$dir/windows"
  (cd "$dir/linux" && "${as_user[@]}" "$linux_build/kalven" "${linux_args[@]}" >../linux.out 2>../linux.err)
  local linux_status=$?
  (cd "$dir/windows" && "$wine" "$windows_build/kalven.exe" "${windows_args[@]}" \
    >../windows.out 2>../windows.err </dev/null)
  local windows_status=$?
  [ "$linux_status" = "$expected" ] || fail "$name: Linux status $linux_status, not $expected"
  [ "$windows_status" = "$expected" ] || fail "$name: Windows status $windows_status, not $expected"
  cmp -s "$dir/linux.out" "$dir/windows.out" ||
    fail "$name: the console differs: $(od -c "$dir/windows.out" | head -3)"
  # The program's own messages on stderr, where both were given the same names.
  if [ $seen_dashes = 0 ]; then
    diff <(grep '^kalven' "$dir/linux.err") <(grep '^kalven' "$dir/windows.err" | tr -d '\r') \
      >"$dir/messages.diff" || fail "$name: the messages differ: $(cat "$dir/messages.diff")"
  fi
  local linux_state windows_state
  linux_state=$(state "$dir/linux")
  windows_state=$(state "$dir/windows")
  [ "$linux_state" = "$windows_state" ] ||
    fail "$name: the files differ:"$'\n'"$(diff <(echo "$linux_state") <(echo "$windows_state"))"
  # A clean conversion changes a file, unless it wrote to standard output or converted nothing.
  local last=""
  [ ${#linux_args[@]} = 0 ] || last=${linux_args[-1]}
  [ "$linux_state" != "$(state "$fixtures")" ] || [ "$expected" != 0 ] || [ "$last" = - ] ||
    [[ ${linux_args[0]:-} == --* ]] || fail "$name: a clean conversion changed no file"
}

# Both directions, clean.
run_case 0 /d example.doc out.rtf
run_case 0 /r example.rtf out.doc
run_case 0 -D example.doc old.rtf  # replaces an existing output
run_case 0 /R example.rtf old.doc
run_case 0 /d big.doc out.rtf
run_case 0 /r big.rtf out.doc
run_case 0 /d example.doc folder/out.rtf -- /d example.doc 'folder\out.rtf'
# An output that is a symbolic link: the file it points to is replaced, the link stays.
run_case 0 /d example.doc link.rtf
run_case 0 /r example.rtf folder/up.doc -- /r example.rtf 'folder\up.doc'
# Names with non-ASCII letters, in and out.
run_case 0 /d "$non_ascii_doc" $'Ausgabe-\xc3\xbc.rtf'
run_case 0 /r "$non_ascii_rtf" $'Ergebnis-\xc3\x9f.doc'
# An interactive start where there is no palmtop: the usage, status 1.
run_case 1
run_case 1 /x example.doc out.rtf
# Files that cannot be used: status 2 and the short usage, nothing changed.
run_case 2 /d missing.doc out.rtf
run_case 2 /r missing.rtf out.doc
run_case 2 /d folder out.rtf
# Into a folder: each input under its own name with the other extension.
run_case 0 /d example.doc folder
run_case 0 /d example.doc big.doc folder/ -- /d example.doc big.doc 'folder\'
run_case 0 /r example.rtf "$non_ascii_rtf" folder
# Inputs of the other kind.
run_case 2 /r example.doc out.doc
run_case 2 /d example.rtf out.rtf
# The document on standard output, the messages on standard error; help and version.
run_case 0 /d example.doc -
run_case 0 --help
run_case 0 --version
run_case 2 /d example.doc no/such/out.rtf -- /d example.doc 'no\such\out.rtf'
run_case 2 /d example.doc locked.rtf  # read-only
run_case 2 /r example.rtf locked.rtf
# A conversion onto its own input, under any of its names.
run_case 2 /d example.doc example.doc
run_case 2 /r example.rtf ./example.rtf -- /r example.rtf '.\example.rtf'
run_case 2 /d hard.doc example.doc
run_case 2 /r "$non_ascii_rtf" "$non_ascii_rtf"
# Bad content: reported, converted around, status 3.
run_case 3 /d bad.doc out.rtf
run_case 3 /r bad.rtf out.doc
# A device that takes no bytes: status 4.
run_case 4 /d example.doc /dev/full
run_case 4 /r example.rtf /dev/full

# The RTF conversion stages the body in the user's temporary folder (TMPDIR; on Windows TMP,
# which wine sets itself unless cmd sets it for the program) where its output cannot be written
# at an offset (here standard output, a pipe): one that does not exist fails as a write does; in
# a folder of the user's own nothing is left behind. An output file takes the body straight,
# whatever the temporary folder.
windows_kalven="Z:${windows_build//\//\\}\\kalven.exe"
for temporary in missing staging file; do
  dir=$work/tmp-$temporary
  expected=4
  output=-
  [ $temporary = staging ] && expected=0
  [ $temporary = file ] && expected=0 && output=out.doc
  mkdir -p "$dir"
  cp -a "$fixtures" "$dir/linux"
  cp -a "$fixtures" "$dir/windows"
  mkdir -m 777 "$dir/linux/staging" "$dir/windows/staging"
  (cd "$dir/linux" && TMPDIR=$PWD/${temporary/file/missing} "${as_user[@]}" \
    "$linux_build/kalven" /r example.rtf $output 2>/dev/null | cat >../linux.out)
  linux_status=$?
  (cd "$dir/windows" && "$wine" cmd /c "set TMP=${temporary/file/missing}&& \
set TEMP=${temporary/file/missing}&& $windows_kalven /r example.rtf $output" 2>/dev/null \
    </dev/null | cat >../windows.out)
  windows_status=$?
  name="kalven /r $output with the temporary folder $temporary"
  [ $linux_status = $expected ] || fail "$name: Linux status $linux_status, not $expected"
  [ $windows_status = $expected ] || fail "$name: Windows status $windows_status, not $expected"
  cmp -s "$dir/linux.out" "$dir/windows.out" || fail "$name: the output differs"
  [ "$(state "$dir/linux")" = "$(state "$dir/windows")" ] || fail "$name: the files differ"
  [ -z "$(ls -A "$dir/windows/staging")" ] || fail "$name: a file is left in the temporary folder"
done

# Ctrl-C during a conversion onto an existing output (wine turns SIGINT into the console's
# Ctrl-C): status 130, the old output as it was, no temporary file left.
interrupt_dir=$work/interrupt
mkdir -p "$interrupt_dir"
"$linux_build/make_memo_doc" 60000000 "$interrupt_dir/huge.doc" >/dev/null 2>&1
printf 'what the user had' >"$interrupt_dir/out.rtf"
(cd "$interrupt_dir" && exec "$wine" "$windows_build/kalven.exe" /d huge.doc out.rtf \
  >/dev/null 2>&1 </dev/null) &
pid=$!
for _ in $(seq 500); do
  compgen -G "$interrupt_dir/.out.rtf.kalven-*" >/dev/null && break
  sleep 0.01
done
kill -INT $pid
wait $pid
status=$?
[ $status = 130 ] || fail "Ctrl-C: status $status, not 130"
[ "$(cat "$interrupt_dir/out.rtf")" = 'what the user had' ] || fail "Ctrl-C: the old output changed"
! compgen -G "$interrupt_dir/.out.rtf.kalven-*" >/dev/null || fail "Ctrl-C: a temporary file is left"
rm -rf "$interrupt_dir"

# The interactive program on the simulated palmtop: a conversion from each dialog, an input
# that does not exist (its error box), and a "*" field, where no picker named "pick" is found
# (the field then names no file: the box says "NONE: not found").
script=$work/$'Tasten-\xc3\xa4.txt'
cat >"$script" <<'EOF'
shot main.png
key F2
type example.doc
key Enter
type out.rtf
key Enter
shot after.png
key F3
type example.rtf
key Enter
type out.doc
key Enter
key F2
type missing.doc
key Enter
type x.rtf
key Enter
shot box.png
key Enter
key F2
type *
key Enter
type y.rtf
key Enter
shot picked.png
key Enter
key F8
EOF
headless_dir=$work/headless
mkdir -p "$headless_dir"
cp -a "$fixtures" "$headless_dir/linux"
cp -a "$fixtures" "$headless_dir/windows"
(cd "$headless_dir/linux" && PATH=/usr/bin:/bin "$linux_build/kalven-headless" "$script" \
  >../linux.out 2>../linux.err)
linux_status=$?
(cd "$headless_dir/windows" && "$wine" "$windows_build/kalven-headless.exe" "$script" \
  >../windows.out 2>../windows.err </dev/null)
windows_status=$?
[ "$linux_status" = 0 ] || fail "kalven-headless: Linux status $linux_status"
[ "$windows_status" = "$linux_status" ] || fail "kalven-headless: Windows status $windows_status"
cmp -s "$headless_dir/linux.out" "$headless_dir/windows.out" || fail "kalven-headless: the console differs"
for shot in main after box picked; do
  python3 - "$headless_dir/linux/$shot.png" "$headless_dir/windows/$shot.png" <<'EOF' ||
# The size, palette and pixel indices of two PNG files of the simulator (one bit per pixel).
import struct, sys, zlib

def pixels(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    at, chunks, idat = 8, {}, b""
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        assert zlib.crc32(kind + body) == struct.unpack(">I", data[at + 8 + size:at + 12 + size])[0]
        if kind == b"IDAT":
            idat += body
        chunks[kind] = body
        at += 12 + size
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    assert (depth, colour) == (1, 3), "not a one-bit palette picture"
    raw, stride, rows, prior = zlib.decompress(idat), (width + 7) // 8, [], bytearray((width + 7) // 8)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 1] if x else 0
            up, corner = prior[x], prior[x - 1] if x else 0
            if kind == 1: line[x] = (line[x] + left) & 255
            elif kind == 2: line[x] = (line[x] + up) & 255
            elif kind == 3: line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        prior = line
    return width, height, chunks[b"PLTE"], rows

linux, windows = pixels(sys.argv[1]), pixels(sys.argv[2])
sys.exit(0 if linux == windows else 1)
EOF
    fail "kalven-headless: $shot.png shows other pixels on Windows"
done
cmp -s "$headless_dir/linux/box.png" "$headless_dir/linux/main.png" &&
  fail "kalven-headless: the error box does not show in box.png"
cmp -s "$headless_dir/linux/picked.png" "$headless_dir/linux/main.png" &&
  fail "kalven-headless: a \"*\" field without a picker shows no error box"
# The pictures' bytes differ (another deflate); their pixels were compared above.
linux_state=$(state "$headless_dir/linux" | grep -v '\.png$')
windows_state=$(state "$headless_dir/windows" | grep -v '\.png$')
[ "$linux_state" = "$windows_state" ] ||
  fail "kalven-headless: the files differ:"$'\n'"$(diff <(echo "$linux_state") <(echo "$windows_state"))"

# The Windows files on their own.
mkdir -p "$work/files"
(cd "$work/files" && "$wine" "$windows_build/platform_files_wintest.exe" 2>/dev/null </dev/null) ||
  fail "the check program of the Windows files"

echo "test_windows: $cases batch cases, kalven-headless, the Windows files: $failures failed"
[ $failures = 0 ]
