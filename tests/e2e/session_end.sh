#!/usr/bin/env bash
# The session ends (SIGTERM) while a modal window of one of the three
# programs is open: each row of the table starts the program afresh, opens
# its window with the keyboard as a user would, sends SIGTERM and expects a
# clean end (status 0, no crash report) with nothing lost: the dialer's book
# saved as it was, and a number being dialled hung up first.
#
#   session_end.sh [ROW ...]   # every row by default
source "${E2E_LIB:?run through ctest}"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../dialer/e2e/fixture.sh"
source "$here/../dialer/e2e/contacts.sh"
source "$here/../menu/e2e/fixture.sh"

e2e_start_display --no-tray
export PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin

key_to() { xdotool windowfocus --sync "$1" 2>/dev/null || true; shift; sleep 0.2; xdotool key "$@"; }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
at_least() { [ "$(visible "$1")" -ge "$2" ]; }
# Waits for a window titled like REGEX (at least COUNT of them); fails the row.
expect_window() {  # regex [count]
  e2e_wait_for 15 at_least "$1" "${2:-1}" || e2e_fail "$row: no window titled '$1' ($(cat "$log" 2>/dev/null))"
  sleep 0.3
}

# --- the dialer --------------------------------------------------------------
session_bus=${DBUS_SESSION_BUS_ADDRESS-}
dialer_row() {
  export DBUS_SESSION_BUS_ADDRESS=$session_bus   # a row's own keyring is gone with it
  dialer_fixture
  log=$work/dialer.log
  check=dialer_check
  "$@"
}
dialer_up() { dialer_start; dialer_past_splash; dialer_main_window; }
dialer_check() { dialer_term_saves "$pid"; }
# A modem on a pseudo-terminal whose bytes land in $work/modem.bytes.
dialer_modem() {
  modem="$work/modem-$(basename "$work")"
  socat -u PTY,link="$modem",raw,echo=0 OPEN:"$work/modem.bytes",creat,trunc 2>"$work/socat.log" &
  e2e_track $!
  e2e_wait_for 10 test -e "$modem" || e2e_fail "socat made no pseudo-terminal"
  exec 7<>"$modem"
  printf '\n[commport info]\nMessage1=1\nMessage2=1\nDevice1=%s\n' "${1:-$modem}" >>"$XDG_CONFIG_HOME/Kelmar/ADDRESS.INI"
}
dialer_chooser() {
  xdotool mousemove --window "$window" 60 112 click 1   # Müller Jürgen
  sleep 0.3
  xdotool mousemove --window "$window" 120 48 click 1   # Dial
  expect_window '^Select Number to dial$'
  chooser=$(e2e_window '^Select Number to dial$')
}

d_splash() { dialer_start; expect_window '^Starting Ombrel$'; }
d_login() {
  printf '\n[password info]\nMessage1=1\nMessage2=Gz7q\n' >>"$XDG_CONFIG_HOME/Kelmar/ADDRESS.INI"
  dialer_start; expect_window '^Login$'
  check=dialer_check_untouched
}
dialer_check_untouched() {
  kill -TERM "$pid"
  e2e_wait_for 20 finished "$pid" || e2e_fail "$row: the dialer did not end on SIGTERM"
  wait "$pid" || e2e_fail "$row: the dialer ended with status $? ($(cat "$log"))"
  cmp "$book" "$work/expected.bok" || e2e_fail "$row: the book changed"
}
d_damaged() {
  printf '\x05\x00ab' >>"$book"; cp "$book" "$work/damaged.bok"
  dialer_start; expect_window '^Ombrel$'   # the warning; the main window is still hidden
  check=dialer_check_damaged
}
dialer_check_damaged() {
  kill -TERM "$pid"
  e2e_wait_for 20 finished "$pid" || e2e_fail "$row: the dialer did not end on SIGTERM"
  wait "$pid" || e2e_fail "$row: the dialer ended with status $? ($(cat "$log"))"
  # What was read of the broken entry is kept: the book only grows to a whole entry.
  [ "$(head -c "$(stat -c %s "$work/expected.bok")" "$book" | cmp - "$work/expected.bok" && echo same)" = same ] \
    || e2e_fail "$row: the book's whole entries were not kept"
}
d_dial() {
  dialer_modem; dialer_up; dialer_chooser
  key_to "$chooser" alt+h
  expect_window 'Dialing  089 5678$'
  check=dialer_check_hung_up
}
dialer_check_hung_up() {
  dialer_term_saves "$pid"
  [ "$(od -An -c "$work/modem.bytes" | tr -s ' ')" = "$(printf 'ATDT089 5678\rATH\r' | od -An -c | tr -s ' ')" ] \
    || e2e_fail "$row: the modem read $(od -c "$work/modem.bytes")"
}
d_comm_port() {
  dialer_modem "$work/no-such-modem"; dialer_up; dialer_chooser
  key_to "$chooser" alt+h
  expect_window '^Ombrel$' 2   # "You are using your comm port" over the main window
}
d_chooser() { dialer_modem; dialer_up; dialer_chooser; }
d_calendar() { dialer_up; key_to "$window" alt+o d; expect_window '^       Calendar$'; }
d_about() {
  dialer_up; key_to "$window" alt+h a
  e2e_wait_for 15 sh -c "xdotool search --onlyvisible --classname dialer | grep -vx $window | grep -q ." \
    || e2e_fail "$row: About did not open"
}
d_open() { dialer_up; key_to "$window" alt+f o; expect_window '^Open$'; }
d_save_as() { dialer_up; key_to "$window" alt+f s; expect_window '^Save As$'; }
d_import() { dialer_up; key_to "$window" alt+f i; expect_window '^Import Contacts$'; }
d_colour() { dialer_up; key_to "$window" alt+o o; expect_window 'Colou?r'; }
d_password() { dialer_up; key_to "$window" alt+o p; expect_window '^                 Password$'; }
d_ports() { dialer_up; key_to "$window" alt+o m; expect_window '^Communications Setup$'; }
d_print() {
  dialer_up; key_to "$window" alt+f p; expect_window '^Printing Options$'
  # The first choice has the focus: Down takes the second, paper; then "&Ok".
  key_to "$(e2e_window '^Printing Options$')" space Down
  sleep 0.2; xdotool key alt+o
  expect_window '^Print$'   # the print dialog
}

# Contacts: the server's window, its certificate question, a sync under way.
d_contacts() { dialer_up; key_to "$window" alt+o s; expect_window '^Contacts Server$'; }
d_contacts_find() {   # the server's window filled in, Find Address Books pressed
  d_contacts
  key_to "$(e2e_window '^Contacts Server$')" ctrl+a
  xdotool type --delay 10 "$dav_server"
  xdotool key Tab; xdotool type --delay 10 "$dav_user"
  xdotool key Tab; xdotool type --delay 10 "$dav_password"
  xdotool key alt+f
}
d_contacts_certificate() {
  contacts_radicale tls
  d_contacts_find
  expect_window '^Contacts Server$' 2   # "Trust this certificate ...?"
}
d_contacts_finding() {   # Find Address Books waits on a server that never answers
  contacts_silent
  d_contacts_find
  sleep 1
}
d_sync_progress() {
  contacts_silent; contacts_keyring; contacts_password; contacts_sync_on_open
  dialer_up
  expect_window '^Ombrel$' 2   # "Syncing contacts with the server..." with its Cancel
}
d_sync_certificate() {   # the sync's own question, as the book opens behind the splash
  contacts_radicale tls; contacts_keyring; contacts_password; contacts_sync_on_open
  dialer_start
  expect_window '^Starting Ombrel$'
  expect_window '^Ombrel$'   # "Trust this certificate ...?"
}
d_sync_keyring() {   # the sync on open waits for the keyring's answer
  contacts_silent; contacts_silent_keyring; contacts_sync_on_open
  dialer_start
  expect_window '^Starting Ombrel$'
  sleep 1
}
# The book's 200 entries meet the server's 400 cards.
d_sync_midway() {
  contacts_book 200; contacts_radicale "" 400; contacts_keyring; contacts_password; contacts_sync_on_open
  dialer_up
  expect_window '^Ombrel$' 2
  # The session ends as the book's own cards are going up to the server.
  e2e_wait_for 90 cards_above 400 || e2e_fail "$row: no card of the book reached the server"
  check=dialer_check_sync_midway
}
server_cards() { find "$work/radicale/storage/collection-root/$dav_user/contacts" -maxdepth 1 -name '*.vcf' | wc -l; }
cards_above() { [ "$(server_cards)" -gt "$1" ]; }
synced() { grep -aq $'^last\t[0-9]' "$book.sync"; }
dialer_check_sync_midway() {
  local ended count
  kill -TERM "$pid"
  ended=$SECONDS
  e2e_wait_for 20 finished "$pid" || e2e_fail "$row: the dialer did not end on SIGTERM during a sync"
  wait "$pid" || e2e_fail "$row: the dialer ended with status $? ($(cat "$log"))"
  [ $((SECONDS - ended)) -le 10 ] || e2e_fail "$row: the dialer took $((SECONDS - ended)) s to end during a sync"
  count=$(contacts_state_matches) || e2e_fail "$row: the book and its sync state do not agree"
  # The book as it was, or the whole sync.
  cmp -s "$book" "$work/expected.bok" || [ "$count" = 600 ] \
    || e2e_fail "$row: the book holds $count entries, neither as it was nor as synced"
  echo "$row: ended with the book at $count entries, the server at $(server_cards) cards, in $((SECONDS - ended)) s"
  # The next sync takes up where this one stopped, with nothing twice.
  dialer_up
  e2e_wait_for 90 synced || e2e_fail "$row: the next sync did not end ($(cat "$log"))"
  kill -TERM "$pid"
  e2e_wait_for 20 finished "$pid" || e2e_fail "$row: the dialer did not end on SIGTERM"
  wait "$pid" || e2e_fail "$row: the dialer ended with status $? ($(cat "$log"))"
  count=$(contacts_state_matches) || e2e_fail "$row: the book and its sync state do not agree after the next sync"
  [ "$count" = 600 ] && [ "$(server_cards)" = 600 ] \
    || e2e_fail "$row: after the next sync the book holds $count entries and the server $(server_cards) cards, not 600"
}
# The phone application route, with no application for tel: installed.
d_phone_route() {
  printf '\n[commport info]\nMessage1=1\nRoute=phone\n' >>"$XDG_CONFIG_HOME/Kelmar/ADDRESS.INI"
  mkdir -p "$work/data" "$work/no-data-dirs"
  XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/no-data-dirs "$BIN/dialer" >"$log" 2>&1 &
  pid=$!
  e2e_track $pid
  dialer_past_splash; dialer_main_window
  dialer_chooser
  key_to "$chooser" alt+h
  expect_window '^Ombrel$' 2   # "No phone application is installed ..."
}

# --- the launcher -------------------------------------------------------------
menu_row() {
  work=$(e2e_tmpdir)
  export HOME=$work XDG_CONFIG_HOME=$work/config
  cd "$work"
  log=$work/menu.err
  check=menu_check
  "$@"
}
menu_up() { menu_start; main=$(e2e_window '^Vantrel 1.0$' 20) || e2e_fail "$row: no main window ($(cat "$log"))"; }
menu_check() {
  kill -TERM "$menu"
  e2e_wait_for 20 finished "$menu" || e2e_fail "$row: the launcher did not end on SIGTERM"
  wait "$menu" || e2e_fail "$row: the launcher ended with status $? ($(cat "$log"))"
  [ -f key.bok ] || e2e_fail "$row: no key.bok after the end"
}
m_splash() { menu_start; expect_window '^Starting Vantrel$'; }
m_about() { menu_up; key_to "$main" alt+h; sleep 0.3; xdotool key a; expect_window '^About Vantrel$'; }
m_add() { menu_up; key_to "$main" alt+f; sleep 0.3; xdotool key a; expect_window '^Browser$'; }
m_name() {
  m_add
  key_to "$(e2e_window '^Browser$')" ctrl+a
  xdotool type --delay 20 "/bin/true"
  xdotool key Tab; sleep 0.2; xdotool key ctrl+alt+k; sleep 0.3
  xdotool key Tab; sleep 0.2; xdotool key space
  expect_window '^Vantrel$'   # the name prompt
}
m_print() { menu_up; key_to "$main" alt+f; sleep 0.3; xdotool key h; expect_window '^Print Hotkey List$'; }
m_cd_setup() {
  menu_up; key_to "$main" alt+f; sleep 0.3; xdotool key e
  e2e_wait_for 15 sh -c "xdotool search --onlyvisible --class Vantrel | grep -vx $main | grep -q ." \
    || e2e_fail "$row: Setup CD Rom Drives opened nothing"
}

# --- the time synchroniser ------------------------------------------------------
time_row() {
  work=$(e2e_tmpdir)
  local port
  port=$(python3 "$here/../time/e2e/timepeer.py" freeport)
  mkdir -p "$work/Kelmar"
  printf '[Software\\Kelmar\\Orvane]\nVersion=1.0\nHost=127.0.0.1\nPort=%s\nInterval=3\nMinimize=0\nServerMode=0\n' \
    "$port" >"$work/Kelmar/Orvane.ini"
  log=$work/time.log
  check=time_check
  "$@"
}
time_up() {
  # Never with the right to set this machine's clock: the harness sees to it.
  XDG_CONFIG_HOME=$work "$BIN/time" >"$log" 2>&1 &
  tpid=$!
  e2e_track $tpid
  expect_window '^Time$'
  main=$(e2e_window '^Time$')
}
time_check() {
  kill -TERM "$tpid"
  e2e_wait_for 20 finished "$tpid" || e2e_fail "$row: time did not end on SIGTERM"
  wait "$tpid" || e2e_fail "$row: time ended with status $? ($(cat "$log"))"
}
t_settings() { time_up; key_to "$main" alt+t; expect_window '^Time Settings$'; }
# Help holds Contents, then About... last.
t_about() { time_up; key_to "$main" alt+h; sleep 0.3; xdotool key Up Return; expect_window '^About Time$'; }
t_exit_question() { time_up; key_to "$main" alt+x; expect_window '^Orvane$'; }
# The host test of every protocol: its message, and a test still waiting on
# a key establishment that never answers.
t_host_test() {
  printf 'Protocol=ntp\nNtsPort=%s\n' "$(python3 "$here/../time/e2e/timepeer.py" freeport)" >>"$work/Kelmar/Orvane.ini"
  t_settings
  key_to "$(e2e_window '^Time Settings$')" alt+t
  expect_window '^Host not useable\.$'   # refused by every protocol
}
t_nts_waiting() {
  contacts_silent
  printf 'Protocol=nts\nNtsPort=%s\n' "${dav_server##*:}" >>"$work/Kelmar/Orvane.ini"
  t_settings
  key_to "$(e2e_window '^Time Settings$')" alt+t
  sleep 1
}

# row  program  opens
table=(
  "d_splash dialer_row"     "d_login dialer_row"     "d_damaged dialer_row"   "d_dial dialer_row"
  "d_comm_port dialer_row"  "d_chooser dialer_row"   "d_calendar dialer_row"  "d_about dialer_row"
  "d_open dialer_row"       "d_save_as dialer_row"   "d_import dialer_row"    "d_colour dialer_row"
  "d_password dialer_row"   "d_ports dialer_row"     "d_print dialer_row"
  "d_contacts dialer_row"   "d_contacts_certificate dialer_row"   "d_contacts_finding dialer_row"
  "d_sync_certificate dialer_row"   "d_sync_keyring dialer_row"   "d_sync_progress dialer_row"
  "d_sync_midway dialer_row"   "d_phone_route dialer_row"
  "m_splash menu_row"       "m_about menu_row"       "m_add menu_row"         "m_name menu_row"
  "m_print menu_row"        "m_cd_setup menu_row"
  "t_settings time_row"     "t_about time_row"       "t_exit_question time_row"
  "t_host_test time_row"    "t_nts_waiting time_row"
)
wanted=" $* "
for entry in "${table[@]}"; do
  read -r row program <<<"$entry"
  [ $# -eq 0 ] || [[ $wanted == *" $row "* ]] || continue
  "$program" "$row"
  e2e_screenshot "session-end-$row.png"
  "$check"
  ! grep -Eq 'Segmentation|AddressSanitizer|LeakSanitizer|runtime error' "$log" \
    || e2e_fail "$row: $(cat "$log")"
  echo "ok: $row"
done
echo "session end from every modal window ok"
