#!/usr/bin/env bash
# The launcher on a desktop with a window manager but no tray: with
# "Autominimize" on it starts minimised (iconic, never withdrawn with nothing
# to bring it back), its hotkeys work meanwhile, it can be restored, and
# "Minimize to System Tray" minimises it again.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "${E2E_LIB:?run through ctest}"
source "$here/fixture.sh"
menu_home --no-tray

logging_script notes
record "Notes" "$work/notes.sh" "CTRL+ALT+N" "Ctrl+alt+n" "Ctrl+alt+n" 1 1 0 > key.bok
mkdir -p "$XDG_CONFIG_HOME/Kelmar"
printf '[minimize]\r\nmessage4=True\r\n' > "$XDG_CONFIG_HOME/Kelmar/hotkey.INI"

menu_start
e2e_wait_for 20 sh -c "xdotool search --name '^Vantrel 1.0$' | grep -q ." \
  || e2e_fail "the main window did not appear: $(cat "$work/menu.err")"
main=$(xdotool search --name '^Vantrel 1.0$' | head -n 1)

# Iconic: ICCCM WM_STATE says so, or the window manager marks it hidden.
iconic() {
  xprop -id "$main" WM_STATE _NET_WM_STATE 2>/dev/null | grep -Eq 'window state: Iconic|_NET_WM_STATE_HIDDEN'
}
normal() {
  xprop -id "$main" WM_STATE 2>/dev/null | grep -q 'window state: Normal' && ! iconic
}
e2e_wait_for 20 iconic || e2e_fail "with no tray and Autominimize on the window is not minimised: $(xprop -id "$main" WM_STATE _NET_WM_STATE)"
kill -0 $menu || e2e_fail "the launcher ended: $(cat "$work/menu.err")"

hold ctrl+alt+n 0.3
[ "$(settled notes)" -ge 1 ] || e2e_fail "hotkeys do not work while minimised"
iconic || e2e_fail "the window left the minimised state by itself"

# Restored from the window manager, it stays shown.
xdotool windowactivate "$main"
e2e_wait_for 20 normal || e2e_fail "the window could not be restored: $(xprop -id "$main" WM_STATE _NET_WM_STATE)"
e2e_wait_for 10 sh -c "xdotool search --onlyvisible --name '^Vantrel 1.0$' | grep -qx $main" \
  || e2e_fail "the restored window is not visible"
runs=$(lines notes)
hold ctrl+alt+n 0.3
[ "$(settled notes)" -gt "$runs" ] || e2e_fail "hotkeys do not work while the window is shown"
normal || e2e_fail "the restored window went back to minimised"
e2e_screenshot menu-notray-restored.png "$main"

# File > Minimize to System Tray: with no tray it minimises.
xdotool windowfocus --sync "$main"
xdotool key alt+f
e2e_wait_for 10 sh -c "[ \$(xdotool search --onlyvisible --class Vantrel | wc -l) -ge 2 ]" \
  || e2e_fail "the File menu did not open"
xdotool key m
e2e_wait_for 20 iconic || e2e_fail "Minimize to System Tray did not minimise the window without a tray"
runs=$(lines notes)
hold ctrl+alt+n 0.3
[ "$(settled notes)" -gt "$runs" ] || e2e_fail "hotkeys do not work after Minimize to System Tray"
iconic || e2e_fail "the window left the minimised state by itself"
# The whole screen: no window, no icon, only the window manager's desktop.
e2e_screenshot menu-notray-minimised.png
kill -0 $menu || e2e_fail "the launcher ended"
echo "menu no-tray e2e ok"
