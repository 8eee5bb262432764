# Shared by the dialer's end-to-end scripts (source it after $E2E_LIB):
#
#   dialer_fixture   # a fresh folder with a four-entry book and an ADDRESS.INI
#                    # naming it; sets work, books, book and XDG_CONFIG_HOME,
#                    # and keeps a copy of the book in $work/expected.bok
#   dialer_start     # starts the dialer in the background: sets pid; its
#                    # output goes to $work/dialer.log
#   dialer_main_window  # waits for the main window; sets window to its id
#   dialer_past_splash  # waits for the splash, saves its screenshot
#                    # (dialer-splash.png) and presses its "&OK"
#   dialer_hide W    # clicks the Hide button of the main window W
#   finished PID     # true once PID has ended
#   dialer_term_saves PID  # ends the dialer PID with SIGTERM; fails unless it
#                    # ended cleanly, saved the book as it was (the previous
#                    # file its .BAK) and remembered the book's path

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

dialer_fixture() {
  work=$(e2e_tmpdir)
  export XDG_CONFIG_HOME="$work/config"
  books="$work/my books"
  mkdir -p "$XDG_CONFIG_HOME/Kelmar" "$books"
  book="$books/home.bok"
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
}

dialer_start() {
  "$BIN/dialer" >"$work/dialer.log" 2>&1 &
  pid=$!
  e2e_track $pid
}

dialer_main_window() {
  window=$(e2e_window '^Ombrel$' 20) || e2e_fail "the main window did not appear"
}

dialer_past_splash() {
  local splash
  splash=$(e2e_window '^Starting Ombrel$' 20) || e2e_fail "the splash did not appear"
  e2e_screenshot dialer-splash.png "$splash"
  xdotool windowfocus --sync "$splash" 2>/dev/null || true
  xdotool key Return
  e2e_wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Starting Ombrel$'" || e2e_fail "the splash's OK did not close it"
}

dialer_hide() {
  xdotool mousemove --window "$1" 318 48 click 1   # the seventh picture button
}

finished() { ! kill -0 "$1" 2>/dev/null; }

dialer_term_saves() {
  kill -TERM "$1"
  e2e_wait_for 20 finished "$1" || e2e_fail "the dialer did not end on SIGTERM"
  wait "$1" || e2e_fail "the dialer ended with status $? ($(cat "$work/dialer.log"))"
  cmp "$book" "$work/expected.bok" || e2e_fail "the saved book differs from the one loaded"
  cmp "$books/home.BAK" "$work/expected.bok" || e2e_fail "home.BAK does not hold the previous book"
  grep -qxF "Message1=$book" "$XDG_CONFIG_HOME/Kelmar/ADDRESS.INI" || e2e_fail "the book path was not written"
}
