#!/usr/bin/env bash
# The launcher on KDE Plasma's Wayland desktop (kwin-session.sh: KWin with
# kglobalaccel, xdg-desktop-portal-kde, the real frontend): Ctrl+Alt+K
# bound in the add dialog reaches kglobalaccel through the portal with no
# step of the user's, and the keys pressed through KWin run the script: a
# tap once, a hold at the poll's beat, nothing after the release.
#
# The launcher's windows live on the tests' X display, where xdotool drives
# the add dialog; its hotkeys come from the portal alone, as in a Wayland
# session.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "${E2E_LIB:?run through ctest}"
source "$here/../e2e/fixture.sh"
[ -x "$BIN/fakekeys" ] || e2e_fail "no $BIN/fakekeys: build the suite first"
menu_home
logging_script hello

session=$(e2e_tmpdir)
"$here/kwin-session.sh" "$session" &
e2e_track $!
e2e_wait_for 60 test -s "$session/env" ||
  e2e_fail "the Plasma session did not start: $(tail -n 20 "$session"/*.log)"
set -a
source "$session/env"
set +a
plasma_wayland=$WAYLAND_DISPLAY
export XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# Keys through KWin, as a keyboard gives them (evdev codes).
ctrl=29 alt=56 k=37
press() {  # held milliseconds
  printf 'down %s\ndown %s\ndown %s\nsleep %s\nup %s\nup %s\nup %s\n' $ctrl $alt $k "$1" $k $alt $ctrl |
    WAYLAND_DISPLAY=$plasma_wayland "$BIN/fakekeys" >/dev/null || e2e_fail "fakekeys could not press keys through KWin"
}

menu_start
main=$(e2e_window '^Vantrel 1.0$' 20) || e2e_fail "the main window did not appear: $(cat "$work/menu.err")"
grep -qx "menu: hotkeys from the desktop's GlobalShortcuts portal" "$work/menu.err" ||
  e2e_fail "the portal was not chosen: $(cat "$work/menu.err")"

menu_add_entry "$work/hello.sh" ctrl+alt+k "hello script"

# Plasma 5.27 takes the shortcuts from CreateSession: kglobalaccel has the
# launcher's shortcut with its key (Ctrl+Alt+K is 0x0C00004B), and nobody
# had to assign it. Without an app id KDE names the group after the session.
infos() {
  gdbus call --session --dest org.kde.kglobalaccel --object-path /component/vantrel \
    --method org.kde.kglobalaccel.Component.allShortcutInfos 2>&1
}
e2e_wait_for 15 sh -c "$(declare -f infos); infos | grep -q \"'ctrl+alt+k', 'Hello script'.*\[201326667\]\"" ||
  e2e_fail "kglobalaccel has not the shortcut with its key: $(infos); $(tail -n 30 "$session/portal-kde.log")"
echo "kglobalaccel: $(infos)"

press 40
taps=$(settled hello)
echo "a tap: $taps runs"
[ "$taps" -eq 1 ] || e2e_fail "a tap of Ctrl+Alt+K through KWin ran the script $taps times (expected 1)"

# Held for 1.5 s: once at once, then once a beat (100 ms) while KWin
# repeats the key; the release ends it.
: > "$work/hello.log"
press 1500
held=$(settled hello)
echo "held 1.5 s: $held runs"
[ "$held" -ge 12 ] && [ "$held" -le 18 ] || e2e_fail "a 1.5 s hold ran the script $held times (expected 12..18)"
sleep 0.5
[ "$(lines hello)" -eq "$held" ] || e2e_fail "the script ran on after the release"
e2e_screenshot menu-kwin.png

kill -TERM $menu
e2e_wait_for 15 sh -c "! kill -0 $menu" || e2e_fail "menu did not end on SIGTERM"
