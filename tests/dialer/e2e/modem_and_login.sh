#!/usr/bin/env bash
# The real dialer dials a pseudo-terminal standing in for the modem: the
# modem side reads the dial command while the pick-up box is shown and the
# hang-up once it is confirmed. Then the password: set in the password
# window, it makes the login window come first at the next start; a wrong
# password is refused, the right one opens the book, and ADDRESS.INI never
# holds it in the clear.
source "$E2E_LIB"
# A window manager (openbox), so the dialogs are framed and offered actions
# as on a desktop; nothing here needs a tray.
e2e_start_display --no-tray

source "$(dirname "$0")/fixture.sh"
dialer_fixture

# The modem: socat copies whatever reaches the pseudo-terminal into a file.
# The serial port's lock file is named after the device's last name: make it
# unique, so runs side by side never share one.
modem="$work/modem-$(basename "$work")"
socat -u PTY,link="$modem",raw,echo=0 OPEN:"$work/modem.bytes",creat,trunc 2>"$work/socat.log" &
e2e_track $!
e2e_wait_for 10 test -e "$modem" || e2e_fail "socat made no pseudo-terminal"
# Held open here too, so the line's closing after a dial does not end socat.
exec 7<>"$modem"
cat >>"$XDG_CONFIG_HOME/Kelmar/ADDRESS.INI" <<INI

[commport info]
Message1=1
Message2=1
Device1=$modem
INI

# A dialog's window-manager hints (_MOTIF_WM_HINTS: flags, functions,
# decorations): neither minimise (8) nor maximise (16) among its functions;
# with `none`, no decorations at all (no title bar, so no buttons either).
# And what the window manager then offers (_NET_WM_ALLOWED_ACTIONS): openbox
# takes no maximise from those hints, only from a size that cannot change.
dialog_hints() {  # WINDOW [none]
  local hints
  hints=$(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$hints" ] || e2e_fail "window $1 has no window-manager hints"
  local flags functions decorations
  IFS=, read -r flags functions decorations _ <<<"$hints"
  if [ "${2:-}" = none ]; then
    (( (flags & 2) && decorations == 0 )) || e2e_fail "window $1 has a frame ($hints)"
  else
    (( (flags & 1) && !(functions & 1) && !(functions & 24) )) || e2e_fail "window $1 offers minimise or maximise ($hints)"
  fi
  e2e_wait_for 5 sh -c "xprop -id $1 _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_CLOSE" \
    || e2e_fail "the window manager offers window $1 no actions"
  local actions
  actions=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS)
  [[ $actions != *_NET_WM_ACTION_MAXIMIZE* && $actions != *_NET_WM_ACTION_RESIZE* ]] \
    || e2e_fail "the window manager lets window $1 be maximised or resized ($actions)"
}

received() { [ "$(od -An -c "$work/modem.bytes" | tr -s ' ')" = "$(printf '%s' "$1" | od -An -c | tr -s ' ')" ]; }
window_up() { xdotool search --onlyvisible --name "$1" | head -n 1; }
focus_key() { xdotool windowfocus --sync "$1" 2>/dev/null || true; shift; xdotool key "$@"; }

dialer_start
dialer_past_splash
dialer_main_window

# Müller Jürgen (home 089 5678), then the Dial button (the third).
xdotool mousemove --window "$window" 60 112 click 1
sleep 0.3
xdotool mousemove --window "$window" 120 48 click 1
chooser=$(e2e_window '^Select Number to dial$' 10) || e2e_fail "Dial did not open the chooser"
e2e_screenshot dialer-chooser.png "$chooser"
focus_key "$chooser" alt+h
asked=$(e2e_window 'Dialing  089 5678$' 10) || e2e_fail "no pick-up box after Dial Home"
e2e_wait_for 10 received $'ATDT089 5678\r' || e2e_fail "the modem read $(od -c "$work/modem.bytes")"
xdotool search --onlyvisible --name '^Ombrel                          Dialing  089 5678$' >/dev/null \
  || e2e_fail "the pick-up box's title is not the documented one"
e2e_screenshot dialer-pick-up.png "$asked"
focus_key "$asked" space
e2e_wait_for 10 received $'ATDT089 5678\rATH\r' || e2e_fail "no hang-up: the modem read $(od -c "$work/modem.bytes")"
e2e_wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Select Number to dial$'" || e2e_fail "the chooser stayed after the call"

# The port dialog, shown for a look and cancelled.
focus_key "$window" alt+o m
ports=$(e2e_window '^Communications Setup$' 10) || e2e_fail "Modem Setup did not open the port dialog"
e2e_screenshot dialer-ports.png "$ports"
dialog_hints "$ports"
focus_key "$ports" Escape

# The calendar, shown for a look and left with Escape.
focus_key "$window" alt+o d
calendar=$(e2e_window '^       Calendar$' 10) || e2e_fail "Calendar did not open"
sleep 0.3
e2e_screenshot dialer-calendar.png "$calendar"
dialog_hints "$calendar"
focus_key "$calendar" Escape

# The about window, for a look.
focus_key "$window" alt+h a
about=$(e2e_wait_for 10 sh -c "xdotool search --onlyvisible --classname dialer | grep -vx $window | head -n 1 | grep ." &&
        xdotool search --onlyvisible --classname dialer | grep -vx "$window" | head -n 1) || e2e_fail "About did not open"
sleep 0.3
e2e_screenshot dialer-about.png "$about"
dialog_hints "$about" none
focus_key "$about" Return

# The password: enable it and set Gz7q in both boxes.
focus_key "$window" alt+o p
password=$(e2e_window '^                 Password$' 10) || e2e_fail "Password Feature did not open"
focus_key "$password" space    # "Enable Password feature" has the focus
xdotool key Tab
xdotool type --delay 40 Gz7q
xdotool key Tab
xdotool type --delay 40 Gz7q
xdotool key Return
e2e_wait_for 20 sh -c "! xdotool search --onlyvisible --name '^                 Password$'" || e2e_fail "the password window stayed open"
grep -q '^Message1=1$' "$XDG_CONFIG_HOME/Kelmar/ADDRESS.INI" || e2e_fail "the password was not enabled"
dialer_term_saves $pid

# Second start: the login window comes before anything else.
dialer_start
login=$(e2e_window '^Login$' 20) || e2e_fail "the login window did not come first"
[ -z "$(window_up '^Starting Ombrel$')" ] || e2e_fail "the splash came before the login"
e2e_screenshot dialer-login.png "$login"
dialog_hints "$login"
focus_key "$login" alt+p
xdotool type --delay 40 gz7q   # the case differs
xdotool key Return
e2e_wait_for 10 sh -c "[ \$(xdotool search --onlyvisible --name '^Login$' | wc -l) -ge 2 ]" \
  || e2e_fail "a wrong password was not refused"
e2e_screenshot dialer-login-refused.png
xdotool key Return   # dismisses "Invalid Password, try again!"
e2e_wait_for 10 sh -c "[ \$(xdotool search --onlyvisible --name '^Login$' | wc -l) -eq 1 ]" || e2e_fail "the refusal stayed"
focus_key "$login" ctrl+a
xdotool type --delay 40 Gz7q
xdotool key Return
dialer_past_splash
e2e_window '^Ombrel$' 20 >/dev/null || e2e_fail "the right password did not open the book"
! grep -rq 'Gz7q' "$XDG_CONFIG_HOME" || e2e_fail "the password is stored in the clear"
grep -q '^Message2=\$argon2id\$' "$XDG_CONFIG_HOME/Kelmar/ADDRESS.INI" || e2e_fail "no password hash in ADDRESS.INI"
dialer_term_saves $pid

# Third start: Cancel at the login ends the program; book and settings untouched.
cp "$book" "$work/before.bok"; cp "$books/home.BAK" "$work/before.BAK"
cp "$XDG_CONFIG_HOME/Kelmar/ADDRESS.INI" "$work/before.INI"
dialer_start
login=$(e2e_window '^Login$' 20) || e2e_fail "the login window did not come first"
focus_key "$login" Escape
e2e_wait_for 20 finished $pid || e2e_fail "Cancel at the login did not end the dialer"
wait $pid || e2e_fail "the dialer ended with status $? after Cancel"
cmp "$book" "$work/before.bok" && cmp "$books/home.BAK" "$work/before.BAK" || e2e_fail "Cancel at the login touched the book"
cmp "$XDG_CONFIG_HOME/Kelmar/ADDRESS.INI" "$work/before.INI" || e2e_fail "Cancel at the login changed ADDRESS.INI"
echo "dialer modem and login e2e ok"
