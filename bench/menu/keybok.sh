# Writing a launcher catalogue (key.bok) from the benchmark scripts.
#
#   source keybok.sh
#   keybok_record DESCRIPTION TARGET DISPLAY_NAME   # one record on stdout
#
# A record is 371 bytes: description 40, target 250, display 25, match 25,
# saved 25 (blank-padded), then active, kind, deleted as 16-bit
# little-endian (1, 1 = open the target, 0).
keybok_record() {
  local description=$1 target=$2 display=$3
  local rest=${display:1}
  local lower=${display:0:1}${rest,,}
  printf '%-40s%-250s%-25s%-25s%-25s' "$description" "$target" "$display" "$lower" "$lower"
  printf '\x01\x00\x01\x00\x00\x00'
}
