#!/usr/bin/env bash
# The entry commands under a real X display, driven from the keyboard and the
# mouse: deactivating through the list's pop-up menu silences a binding,
# activating brings it back, renaming reaches "key.bok", rebinding through
# the capture box moves the binding; the autostart option writes and removes
# its entry; the splash and the about window are shown (screenshots).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "${E2E_LIB:?run through ctest}"
source "$here/fixture.sh"
menu_home

logging_script notes
logging_script other
{
  record "Notes" "$work/notes.sh" "CTRL+ALT+N" "Ctrl+alt+n" "Ctrl+alt+n" 1 1 0
  record "Other" "$work/other.sh" "F9" "F9" "F9" 1 1 0
} > key.bok

menu_start
splash=$(e2e_window '^Starting Vantrel$' 20) || e2e_fail "no splash: $(cat "$work/menu.err")"
sleep 0.3   # painted
e2e_screenshot menu-splash.png "$splash"
win=$(e2e_window '^Vantrel 1.0$' 20) || e2e_fail "the main window did not appear: $(cat "$work/menu.err")"
xdotool search --onlyvisible --name '^Starting Vantrel$' | grep -qx "$splash" && e2e_fail "the splash stayed"

box_up() { xdotool search --onlyvisible --name "$1" | grep -vx "$win"; }
# Answers the launcher's own box (or the input box) titled $1 with keys.
answer() {  # title keys...
  local title=$1; shift
  e2e_wait_for 10 box_up "$title" || e2e_fail "no box titled $title"
  local box; box=$(box_up "$title" | head -n 1)
  xdotool windowfocus --sync "$box"
  settle
  xdotool key "$@"
  e2e_wait_for 10 sh -c "! xdotool search --onlyvisible --name '$title' | grep -qx $box" \
    || e2e_fail "the box $title stayed"
}
# Focus moves in X at once, inside Qt a moment later: each step gives the
# program that moment before it types.
settle() { sleep 0.3; }
focus_main() { xdotool windowfocus --sync "$win"; settle; }
# The first line of the sorted list, clicked: it sits under the column
# header, below the menu bar and the toolbar.
select_first() { focus_main; xdotool mousemove --window "$win" 60 100 click 1; settle; }
# Tab order from the list: Text1 (location), Text3 (description), Text2
# (the capture box), Check1.
record_bytes() { dd if=key.bok bs=1 skip=$(( $1 * 371 + $2 )) count=$3 2>/dev/null; }
bytes_are() { [ "$(record_bytes "$1" "$2" "$3")" = "$4" ]; }  # record offset count text

eval "$(xdotool getwindowgeometry --shell "$win")"
list_x=$((WIDTH / 2)); list_y=$((HEIGHT / 3))

# Deactivate "Notes" from the list's pop-up menu: untick "Hotkey Active".
select_first
xdotool key Tab Tab Tab Tab space
xdotool mousemove --window "$win" $list_x $list_y click 3
e2e_wait_for 10 sh -c "[ \$(xdotool search --onlyvisible --class Vantrel | wc -l) -ge 2 ]" || e2e_fail "no pop-up menu"
settle
xdotool key a
answer '^Vantrel$' Return
e2e_wait_for 5 bytes_are 0 315 4 ffff || e2e_fail "the deactivated entry was not saved: $(record_bytes 0 315 25)"
bytes_are 0 340 10 "Ctrl+alt+n" || e2e_fail "deactivating lost the saved combination"
hold ctrl+alt+n 0.5
[ "$(settled notes)" -eq 0 ] || e2e_fail "a deactivated combination ran its script"

# Activate it again from the File menu.
select_first
xdotool key Tab Tab Tab Tab space
focus_main
xdotool key alt+f c
answer '^Vantrel$' Return
e2e_wait_for 5 bytes_are 0 315 10 "Ctrl+alt+n" || e2e_fail "activating did not restore the combination"
hold ctrl+alt+n 0.3
[ "$(settled notes)" -ge 1 ] || e2e_fail "the activated combination did not run its script"
runs=$(lines notes)

# Rename through the File menu: the input box offers the current name.
select_first
xdotool key alt+f r
e2e_wait_for 10 box_up '^Vantrel$' || e2e_fail "no input box"
e2e_screenshot menu-rename.png "$(box_up '^Vantrel$' | head -n 1)"
answer '^Vantrel$' ctrl+a space space m y space n o t e s Return
e2e_wait_for 5 grep -q "My notes" key.bok || e2e_fail "the new name is not in key.bok"
grep -q "Notes  " key.bok && e2e_fail "the old name is still in key.bok"

# Rebind through the capture box: Ctrl+Alt+M, then Update Hotkey.
select_first
xdotool key Tab Tab Tab
xdotool key ctrl+alt+m
xdotool key Tab   # leave the box, so Alt+F reaches the menu again
focus_main
xdotool key alt+f u
answer '^Vantrel$' Return   # "Are you sure you want to asign a new hotkey": Ok
answer '^Vantrel$' Return   # "Hotkey updated..."
e2e_wait_for 5 bytes_are 0 290 10 "CTRL+ALT+M" || e2e_fail "the new combination is not in key.bok: $(record_bytes 0 290 25)"
hold ctrl+alt+m 0.3
[ "$(settled notes)" -gt "$runs" ] || e2e_fail "the new combination did not run the script"
runs=$(lines notes)
hold ctrl+alt+n 0.5
[ "$(settled notes)" -eq "$runs" ] || e2e_fail "the old combination still runs the script"
[ "$(lines other)" -eq 0 ] || e2e_fail "another binding ran"

# Options > Autostart: on writes an entry that starts this very program, off removes it.
entry=$XDG_CONFIG_HOME/autostart/org.kelmar.Vantrel.desktop
focus_main
xdotool key alt+o a
e2e_wait_for 10 test -f "$entry" || e2e_fail "no autostart entry"
grep -qx "Exec=\"$(readlink -f "$BIN/menu")\"" "$entry" || e2e_fail "Exec= does not start this menu: $(grep Exec= "$entry")"
grep -q '^message3=True' "$XDG_CONFIG_HOME/Kelmar/hotkey.INI" || e2e_fail "message3 is not True"
focus_main
xdotool key alt+o a
e2e_wait_for 10 sh -c "! test -e '$entry'" || e2e_fail "the autostart entry stayed"
grep -q '^message3=False' "$XDG_CONFIG_HOME/Kelmar/hotkey.INI" || e2e_fail "message3 is not False"

# Help > About.
focus_main
xdotool key alt+h a
about=$(e2e_window '^About Vantrel$' 10) || e2e_fail "no about window"
sleep 0.3
e2e_screenshot menu-about.png "$about"
xdotool windowfocus --sync "$about"
xdotool key Return
e2e_wait_for 10 sh -c "! xdotool search --onlyvisible --name '^About Vantrel$' | grep -q ." || e2e_fail "Ok did not close the about window"

kill -TERM $menu
e2e_wait_for 15 sh -c "! kill -0 $menu" || e2e_fail "menu did not end on SIGTERM"
grep -q "My notes" key.bok || e2e_fail "the exit save lost the new name"
echo "menu commands e2e ok"
