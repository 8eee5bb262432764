#!/usr/bin/env bash
# The launcher under a real X display: bindings from a hand-made "key.bok"
# fire while their keys are held, the wrong ones never do, a second copy
# ends at once, and SIGTERM saves the catalogue with its backup.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "${E2E_LIB:?run through ctest}"
source "$here/fixture.sh"
menu_home

# One script per binding; each run appends a line to its own log.
for name in notes deleted inactive f9; do logging_script "$name"; done
{
  record "Notes" "$work/notes.sh" "CTRL+ALT+N" "Ctrl+alt+n" "Ctrl+alt+n" 1 1 0
  record "Deleted notes" "$work/deleted.sh" "CTRL+ALT+N" "Ctrl+alt+n" "Ctrl+alt+n" 1 1 1
  record "Inactive notes" "$work/inactive.sh" "CTRL+ALT+N" "ffff" "Ctrl+alt+n" 0 1 0
  record "Function nine" "$work/f9.sh" "F9" "F9" "F9" 1 1 0
} > key.bok
[ "$(stat -c %s key.bok)" -eq $((4 * 371)) ] || e2e_fail "fixture is not 4 records"
cp key.bok original.bok

menu_start
win=$(e2e_window "^Vantrel 1.0$" 20) || e2e_fail "the main window did not appear: $(cat "$work/menu.err")"
e2e_screenshot menu-main-window.png "$win"

# A second copy ends at once and leaves the first running.
timeout 10 "$BIN/menu" || e2e_fail "the second copy did not end cleanly (status $?)"
kill -0 $menu || e2e_fail "the first copy ended"

# Ctrl+Alt+N held for half a second: one run per 100 ms tick, about five.
start=$(date +%s%N)
hold ctrl+alt+n 0.5
held_ms=$(( ($(date +%s%N) - start) / 1000000 ))
runs=$(settled notes)
max=$(( held_ms / 100 + 3 ))
echo "Ctrl+Alt+N held ${held_ms} ms: $runs runs"
[ "$runs" -ge 3 ] && [ "$runs" -le "$max" ] || e2e_fail "Ctrl+Alt+N ran $runs times (expected 3..$max)"
[ "$(lines deleted)" -eq 0 ] || e2e_fail "a deleted entry ran"
[ "$(lines inactive)" -eq 0 ] || e2e_fail "an inactive entry ran"

# Shift+Ctrl+Alt+N is another combination.
hold shift+ctrl+alt+n 0.5
[ "$(settled notes)" -eq "$runs" ] || e2e_fail "Shift+Ctrl+Alt+N ran the Ctrl+Alt+N binding"

# F9 alone runs the F9 binding; Ctrl+F9 does not.
hold ctrl+F9 0.5
[ "$(settled f9)" -eq 0 ] || e2e_fail "Ctrl+F9 ran the F9 binding"
hold F9 0.3
[ "$(settled f9)" -ge 1 ] || e2e_fail "F9 did not run its binding"
[ "$(lines deleted)" -eq 0 ] && [ "$(lines inactive)" -eq 0 ] || e2e_fail "a deleted or inactive entry ran"

# SIGTERM: saved without the deleted entry, the previous file kept as key.bak.
kill -TERM $menu
e2e_wait_for 15 sh -c "! kill -0 $menu" || e2e_fail "menu did not end on SIGTERM"
wait $menu 2>/dev/null || true
[ "$(stat -c %s key.bok)" -eq $((3 * 371)) ] || e2e_fail "key.bok is $(stat -c %s key.bok) bytes, expected 3 records"
cmp -s key.bak original.bok || e2e_fail "key.bak does not hold the previous file"
grep -q "Deleted notes" key.bok && e2e_fail "the deleted entry was saved"
head -c 371 key.bok | cmp -s - <(head -c 371 original.bok) || e2e_fail "the first record changed"

# With "Autominimize" on, the launcher goes to the tray at start-up.
mkdir -p "$XDG_CONFIG_HOME/Kelmar"
printf '[minimize]\r\nmessage4=True\r\n' > "$XDG_CONFIG_HOME/Kelmar/hotkey.INI"
"$BIN/menu" 2>> "$work/menu.err" &
menu=$!
e2e_track $menu
e2e_wait_for 20 sh -c "xdotool search --name '^Vantrel 1.0$' | grep -q ." || e2e_fail "the second run did not start"
main=$(xdotool search --name '^Vantrel 1.0$' | head -n 1)
others() { xdotool search --onlyvisible --class Vantrel | grep -vx "$main"; }  # visible windows but the main one
e2e_wait_for 20 others || e2e_fail "no tray icon"
icon=$(others | head -n 1)
e2e_wait_for 20 sh -c "! xdotool search --onlyvisible --class Vantrel | grep -qx $main" \
  || e2e_fail "the window stayed visible with Autominimize on"
# The icon sits in trayer's panel at the bottom right of the screen.
e2e_screenshot menu-tray.png
tray=$(xdotool search --onlyvisible --class trayer | head -n 1 || true)
[ -z "$tray" ] || e2e_screenshot menu-tray-panel.png "$tray"
hold ctrl+alt+n 0.3
[ "$(settled notes)" -gt "$runs" ] || e2e_fail "hotkeys do not work while hidden in the tray"

printf '[minimize]\r\nmessage4=False\r\n' > "$XDG_CONFIG_HOME/Kelmar/hotkey.INI"
question_up() { xdotool search --onlyvisible --name '^Vantrel$' | grep -vx "$main" | grep -vx "$icon"; }
shown() { xdotool search --onlyvisible --class Vantrel | grep -qx "$1"; }

# The tray icon's menu: "Exit and Close Vantrel", then Cancel (Escape) in the
# question: the program keeps running with its window shown and no icon.
xdotool mousemove --window "$icon" 10 10 click 3
e2e_wait_for 10 sh -c "[ \$(xdotool search --onlyvisible --class Vantrel | wc -l) -ge 2 ]" \
  || e2e_fail "right-clicking the tray icon opened no menu"
xdotool key e
e2e_wait_for 10 question_up || e2e_fail "no close question from the tray menu"
xdotool windowfocus --sync "$(question_up | head -n 1)"
xdotool key Escape
e2e_wait_for 10 shown "$main" || e2e_fail "Cancel did not show the window"
e2e_wait_for 10 eval '! shown "$icon"' || e2e_fail "the tray icon stayed after Cancel"
kill -0 $menu || e2e_fail "Cancel ended the program"

# File > Minimize to System Tray, then a double-click on the icon brings
# the window back and removes the icon.
xdotool windowfocus --sync "$main"
xdotool key alt+f
e2e_wait_for 10 others || e2e_fail "the File menu did not open"
xdotool key m
e2e_wait_for 10 eval '! shown "$main"' || e2e_fail "Minimize to System Tray left the window shown"
e2e_wait_for 10 others || e2e_fail "no tray icon after Minimize to System Tray"
icon=$(others | head -n 1)
xdotool mousemove --window "$icon" 10 10 click --repeat 2 --delay 80 1
e2e_wait_for 10 sh -c "xdotool search --onlyvisible --class Vantrel | grep -qx $main" \
  || e2e_fail "double-clicking the tray icon did not show the window"
e2e_wait_for 10 sh -c "! xdotool search --onlyvisible --class Vantrel | grep -qx $icon" \
  || e2e_fail "the tray icon stayed after the window was shown"

# File > Exit and Close asks in the launcher's own box; Enter answers "Ok".
xdotool windowfocus --sync "$main"
xdotool key alt+f
e2e_wait_for 10 others || e2e_fail "the File menu did not open"
xdotool key x
e2e_wait_for 10 question_up || e2e_fail "no close question"
question=$(question_up | head -n 1)
e2e_screenshot menu-close-question.png "$question"
xdotool windowfocus --sync "$question"
xdotool key Return
e2e_wait_for 15 sh -c "! kill -0 $menu" || e2e_fail "menu did not end after Ok"
cmp -s key.bak <(head -c $((3 * 371)) key.bok) || e2e_fail "the exit save did not keep the previous file as key.bak"
[ "$(stat -c %s key.bok)" -eq $((3 * 371)) ] || e2e_fail "the exit save changed the catalogue"
echo "menu e2e ok"
