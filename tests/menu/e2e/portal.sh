#!/usr/bin/env bash
# A Wayland session with the desktop's shortcuts portal (the real
# xdg-desktop-portal frontend, the tests' backend as the desktop) and no
# X11 key source: Ctrl+Alt+K bound in the add dialog reaches the desktop
# as a BindShortcuts call, the desktop's Activated runs the script, and
# the keys pressed on the X display do not.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "${E2E_LIB:?run through ctest}"
source "$here/fixture.sh"
menu_home
logging_script hello

bus=$(e2e_tmpdir)
"$SRC/tests/menu/portal/portal-bus.sh" "$bus" &
e2e_track $!
e2e_wait_for 30 test -s "$bus/address" || e2e_fail "the portal did not start: $(cat "$bus/frontend.log")"
DBUS_SESSION_BUS_ADDRESS=$(cat "$bus/address")
export DBUS_SESSION_BUS_ADDRESS XDG_SESSION_TYPE=wayland
unset WAYLAND_DISPLAY
backend() {  # method [arguments...]
  gdbus call --session --dest org.freedesktop.impl.portal.desktop.kelmartest \
    --object-path /org/freedesktop/portal/desktop --method "org.kelmar.test.Shortcuts.$1" "${@:2}"
}

menu_start
main=$(e2e_window '^Vantrel 1.0$' 20) || e2e_fail "the main window did not appear: $(cat "$work/menu.err")"
grep -qx "menu: hotkeys from the desktop's GlobalShortcuts portal" "$work/menu.err" \
  || e2e_fail "the portal was not chosen: $(cat "$work/menu.err")"

# File > Add to List; the capture box takes Ctrl+Alt+K from its own key events.
menu_add_entry "$work/hello.sh" ctrl+alt+k "hello script"

bound() { backend Binds | grep -q '"id": "ctrl+alt+k", "description": "Hello script", "preferred_trigger": "CTRL+ALT+k"'; }
e2e_wait_for 10 bound || e2e_fail "the desktop got no BindShortcuts for Ctrl+Alt+K: $(backend Binds)"
echo "bound: $(backend Binds | grep -o '"shortcuts": \[[^]]*\]' | tail -n 1)"

# The X display's keys are not the source here.
xdotool windowfocus --sync "$main"
hold ctrl+alt+k 0.4
[ "$(settled hello)" -eq 0 ] || e2e_fail "keys on the X display ran the script"

# The desktop says the shortcut is held: the script runs at once and while held.
backend Activate ctrl+alt+k > /dev/null
sleep 0.35
backend Deactivate ctrl+alt+k > /dev/null
runs=$(settled hello)
echo "Activated for 350 ms: $runs runs"
[ "$runs" -ge 2 ] && [ "$runs" -le 6 ] || e2e_fail "Activated ran the script $runs times (expected 2..6)"
# The add dialog stays open over the main window: take the whole screen.
e2e_screenshot menu-portal.png

kill -TERM $menu
e2e_wait_for 15 sh -c "! kill -0 $menu" || e2e_fail "menu did not end on SIGTERM"
