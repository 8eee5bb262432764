#!/usr/bin/env bash
# A logout through a real X session manager protocol (XSMP, what Qt speaks
# when SESSION_MANAGER is set): the three programs run in one session from
# the home folder; the session manager (minism, a small one built for the
# tests) asks them to save for a shutdown, and
#   - the logout is cancelled: every program is still running, with its
#     window, and asked nothing; the dialer's book was saved at the commit;
#   - a second logout goes on (Die): every program ends at once with status
#     0, without a question, its data saved.
#
#   session_logout.sh MINISM
source "${E2E_LIB:?run through ctest}"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../dialer/e2e/fixture.sh"
minism=${1:?the session manager to run}

e2e_start_display --no-tray
dialer_fixture                       # $work, $XDG_CONFIG_HOME, $book
export HOME=$work
cd "$work"
port=$(python3 "$here/../time/e2e/timepeer.py" freeport)
printf '[Software\\Kelmar\\Orvane]\nVersion=1.0\nHost=127.0.0.1\nPort=%s\nInterval=3\nMinimize=0\nServerMode=0\n' \
  "$port" >"$XDG_CONFIG_HOME/Kelmar/Orvane.ini"

# The session manager: commands in through a pipe, what the clients do out to a file.
mkfifo "$work/sm.in"
"$minism" <"$work/sm.in" >"$work/sm.out" 2>"$work/sm.err" &
e2e_track $!
exec 8>"$work/sm.in"
e2e_wait_for 10 grep -q '^listening ' "$work/sm.out" || e2e_fail "the session manager did not start ($(cat "$work/sm.err"))"
SESSION_MANAGER=$(sed -n 's/^listening //p' "$work/sm.out")
export SESSION_MANAGER
sm_count() { grep -c "^$1" "$work/sm.out" || true; }
sm_at_least() { [ "$(sm_count "$1")" -ge "$2" ]; }

"$BIN/menu" >"$work/menu.log" 2>&1 &
menu=$!; e2e_track $menu
dialer_start                         # $pid, $work/dialer.log
dialer=$pid
# The test runner already keeps every program it starts from setting the clock.
"$BIN/time" >"$work/time.log" 2>&1 &
time=$!; e2e_track $time
e2e_window '^Vantrel 1.0$' 20 >/dev/null || e2e_fail "no launcher window ($(cat "$work/menu.log"))"
dialer_past_splash; dialer_main_window
e2e_window '^Time$' 20 >/dev/null || e2e_fail "no time window ($(cat "$work/time.log"))"
e2e_wait_for 20 sm_at_least registered 3 || e2e_fail "not every program joined the session: $(cat "$work/sm.out")"

running() { kill -0 "$menu" && kill -0 "$dialer" && kill -0 "$time"; } 2>/dev/null
# The questions a close would ask: "Close Vantrel,...", "Exit Orvane?", the dialer's.
no_question() {
  local title
  for title in '^Vantrel$' '^Orvane$' '^Ombrel$'; do
    [ "$(xdotool search --onlyvisible --name "$title" 2>/dev/null | wc -l)" -le "$([ "$title" = '^Ombrel$' ] && echo 1 || echo 0)" ] \
      || e2e_fail "a question was asked at the logout ($title)"
  done
}

# --- a logout that is cancelled ---------------------------------------------------
cp "$books/home.BAK" "$work/older.bak"
echo logout >&8
e2e_wait_for 20 sm_at_least 'save-done [0-9]* 1' 3 || e2e_fail "not every program saved for the logout: $(cat "$work/sm.out")"
cmp -s "$books/home.BAK" "$work/older.bak" && e2e_fail "the dialer did not save its book at the commit"
cmp "$book" "$work/expected.bok" || e2e_fail "the book saved at the commit differs from the one loaded"
echo cancel >&8
sleep 2
running || e2e_fail "a program ended at a logout that was cancelled (menu: $(cat "$work/menu.log"); dialer: $(cat "$work/dialer.log"); time: $(cat "$work/time.log"))"
no_question
e2e_window '^Vantrel 1.0$' 5 >/dev/null || e2e_fail "the launcher's window is gone"
e2e_window '^Ombrel$' 5 >/dev/null || e2e_fail "the dialer's window is gone"
e2e_window '^Time$' 5 >/dev/null || e2e_fail "the time window is gone"
e2e_screenshot session-logout-cancelled.png

# --- a logout that goes on ----------------------------------------------------------
echo logout >&8
e2e_wait_for 20 sm_at_least 'save-done [0-9]* 1' 6 || e2e_fail "not every program saved for the second logout"
echo die >&8
for program in menu dialer time; do
  e2e_wait_for 20 finished "${!program}" || { no_question; e2e_fail "$program did not end when the session did"; }
  wait "${!program}" || e2e_fail "$program ended with status $? ($(cat "$work/$program.log"))"
done
[ -f "$work/key.bok" ] || e2e_fail "the launcher saved no key.bok"
cmp "$book" "$work/expected.bok" || e2e_fail "the dialer's book changed at the session's end"
grep -qxF "Message1=$book" "$XDG_CONFIG_HOME/Kelmar/ADDRESS.INI" || e2e_fail "the book path was not written"
echo "session_logout: cancelled logout kept all three running; the session's end ended them (status 0)"
tr "\n" " " <"$work/sm.out"; echo
