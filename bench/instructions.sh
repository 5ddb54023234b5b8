# Sourced by the bench scripts: instructions_per_byte INPUT COMMAND... runs the command under
# valgrind's callgrind and prints the instructions it executed per byte of INPUT, with one
# decimal; "-" where valgrind is missing (Debian package valgrind).
instructions_per_byte() {
  local input="$1"
  shift
  if ! command -v valgrind >/dev/null; then
    echo "-"
    return
  fi
  local refs
  refs=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/refs:/ { gsub(",", "", $NF); print $NF }')
  awk -v refs="$refs" -v bytes="$(stat -c %s "$input")" 'BEGIN { printf "%.1f", refs / bytes }'
}
