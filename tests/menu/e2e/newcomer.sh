#!/usr/bin/env bash
# A new user with no "key.bok" binds a script: File > Add to List, the
# script's path typed into the path box, Ctrl+Alt+K pressed in the capture
# box, "Add to Favorite-List", a name. The binding is on disk at once and
# holding Ctrl+Alt+K runs the script, except while the capture box has the
# focus. Screenshots of both views of the dialog.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "${E2E_LIB:?run through ctest}"
source "$here/fixture.sh"
menu_home
logging_script hello

menu_start
main=$(e2e_window '^Vantrel 1.0$' 20) || e2e_fail "the main window did not appear: $(cat "$work/menu.err")"
e2e_wait_for 10 test -e key.bok || e2e_fail "no empty key.bok was made"
[ "$(stat -c %s key.bok)" -eq 0 ] || e2e_fail "a new user's key.bok is not empty"

# File > Add to List opens the dialog with the cursor in the path box.
menu_add_entry "$work/hello.sh" ctrl+alt+k "hello script" menu-add-view.png

e2e_wait_for 10 sh -c "[ \$(stat -c %s key.bok) -eq 371 ]" || e2e_fail "key.bok is $(stat -c %s key.bok) bytes, not one record"
record "Hello script" "$work/hello.sh" "CTRL+ALT+K" "Ctrl+alt+k" "Ctrl+alt+k" 1 1 0 | cmp - key.bok \
  || e2e_fail "the record differs: $(od -c key.bok | head -n 30)"

# The binding works at once.
xdotool windowfocus --sync "$dialog"
hold ctrl+alt+k 0.4
[ "$(settled hello)" -ge 1 ] || e2e_fail "holding Ctrl+Alt+K did not run the script"
runs=$(lines hello)

# Back in the capture box polling stops: the bound combination is captured,
# not launched. Leaving the box starts polling again.
xdotool key shift+Tab
sleep 0.3
hold ctrl+alt+k 0.5
[ "$(settled hello)" -eq "$runs" ] || e2e_fail "Ctrl+Alt+K ran while the capture box had the focus"
xdotool key Tab
sleep 0.3
hold ctrl+alt+k 0.4
[ "$(settled hello)" -gt "$runs" ] || e2e_fail "polling did not resume after the capture box lost the focus"

# The CD view: with no CD drive it says so first, then shows the options.
xdotool key Escape
e2e_wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Browser\$' | grep -q ." || e2e_fail "the dialog did not close"
xdotool windowfocus --sync "$main"
xdotool key alt+f
sleep 0.3
xdotool key e
cdview=""
for _ in $(seq 100); do
  cdview=$(xdotool search --onlyvisible --name "^Setup CD Rom's\$" 2>/dev/null | head -n 1 || true)
  [ -n "$cdview" ] && break
  # Any other window of the launcher is the box "No CDs were detected".
  box=$(xdotool search --onlyvisible --class Vantrel 2>/dev/null | grep -vx "$main" | head -n 1 || true)
  if [ -n "$box" ]; then
    sleep 0.3
    e2e_screenshot menu-no-cds.png "$box"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    sleep 0.3
  fi
  sleep 0.1
done
[ -n "$cdview" ] || e2e_fail "File > Setup CD Rom Drives opened no CD view"
sleep 0.3
e2e_screenshot menu-cd-view.png "$cdview"

kill -TERM $menu
e2e_wait_for 15 sh -c "! kill -0 $menu" || e2e_fail "menu did not end on SIGTERM"
[ "$(stat -c %s key.bok)" -eq 371 ] || e2e_fail "the exit save changed the catalogue"
echo "menu newcomer e2e ok"
