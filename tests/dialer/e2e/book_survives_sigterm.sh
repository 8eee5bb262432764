#!/usr/bin/env bash
# The real dialer on a real display: it reopens the book ADDRESS.INI names,
# shows it, hides to the tray, and on SIGTERM saves the book byte for byte
# as it was, keeping the previous file as the ".BAK".
source "$E2E_LIB"
e2e_start_display

work=$(e2e_tmpdir)
export XDG_CONFIG_HOME="$work/config"
books="$work/my books"
mkdir -p "$XDG_CONFIG_HOME/Kelmar" "$books"
book="$books/home.bok"

# One field: a signed 16-bit little-endian length, then Windows-1252 bytes.
field() {
  local bytes len
  bytes=$(printf '%s' "$1" | iconv -f UTF-8 -t CP1252 | od -An -v -tx1 | tr -d ' \n')
  len=$((${#bytes} / 2))
  printf "\\x$(printf %02x $((len & 255)))\\x$(printf %02x $((len >> 8)))"
  [ "$len" -eq 0 ] || printf "$(printf '%s' "$bytes" | sed 's/../\\x&/g')"
}
# An entry: its eighteen fields in file order (Country tenth).
entry() {
  local f
  for f in "$@"; do field "$f"; done
  for ((f = $#; f < 18; f++)); do field ""; done
}
{
  #     Last     First     Address1          Address2 City      State Postcode Work       Home       Country
  entry "Müller" "Jürgen"  "Hauptstraße 1"   ""       "München" "BY"  "80331"  "089 1234" "089 5678" "Deutschland" \
        "jm@example.com" "www.example.com" "0170 555" "" "" "" "" "Price: 5 €"$'\r\n'"Second line"
  entry "Lee" "Ann"
  entry "Ødegård" "Åse" "Storgata 2" "" "Tromsø" "" "9008" "" "" "Norge"
  entry  # an entry with every field empty: 36 zero bytes
} >"$book"
printf 'older book\n' >"$books/home.BAK"
cp "$book" "$work/expected.bok"
[ "$(head -c 2 "$book" | od -An -tx1 | tr -d ' ')" = "0600" ] || e2e_fail "the fixture is not Windows-1252 (Müller is 6 bytes)"

cat >"$XDG_CONFIG_HOME/Kelmar/ADDRESS.INI" <<INI
[openfile info]
Message1=$book
INI

"$BIN/dialer" >"$work/dialer.log" 2>&1 &
pid=$!
e2e_track $pid
window=$(e2e_window '^Ombrel$' 20) || e2e_fail "the main window did not appear"

# Select Müller Jürgen so the boxes show an entry, then look.
xdotool mousemove --window "$window" 60 112 click 1
sleep 0.5
e2e_screenshot dialer-main.png "$window"

# Hide to the tray: the window goes, the program stays.
xdotool mousemove --window "$window" 318 48 click 1
e2e_wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Ombrel$' | grep -q ." \
  || e2e_fail "Hide did not hide the window"
kill -0 $pid || e2e_fail "the dialer ended when hidden"
e2e_screenshot dialer-tray.png

kill -TERM $pid
e2e_wait_for 20 sh -c "! kill -0 $pid 2>/dev/null" || e2e_fail "the dialer did not end on SIGTERM"
wait $pid || e2e_fail "the dialer ended with status $? ($(cat "$work/dialer.log"))"

cmp "$book" "$work/expected.bok" || e2e_fail "the saved book differs from the one loaded"
cmp "$books/home.BAK" "$work/expected.bok" || e2e_fail "home.BAK does not hold the previous book"
grep -qxF "Message1=$book" "$XDG_CONFIG_HOME/Kelmar/ADDRESS.INI" || e2e_fail "the book path was not written"
grep -q '^MainWidth=[1-9][0-9]*$' "$XDG_CONFIG_HOME/Ombrel/Ombrel.conf" || e2e_fail "the window position was not stored"
echo "dialer e2e ok"
