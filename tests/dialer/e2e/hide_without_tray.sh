#!/usr/bin/env bash
# On a desktop with no notification area, Hide minimises the main window
# instead of hiding it where nothing could bring it back; the window comes
# back when activated, and SIGTERM afterwards still saves the book byte for
# byte as it was and stores the restored window's place.
source "$E2E_LIB"
e2e_start_display --no-tray
source "$(dirname "$0")/fixture.sh"
dialer_fixture

# Both the ICCCM state and the EWMH one, as the window manager keeps them.
iconic() {
  xprop -id "$window" WM_STATE | grep -q 'window state: Iconic' &&
    xprop -id "$window" _NET_WM_STATE | grep -q '_NET_WM_STATE_HIDDEN'
}
normal() {
  xprop -id "$window" WM_STATE | grep -q 'window state: Normal' &&
    ! xprop -id "$window" _NET_WM_STATE | grep -q '_NET_WM_STATE_HIDDEN'
}

# Wholly inside the screen.
on_screen() {
  local screen
  screen=$(xdpyinfo | awk '/dimensions:/ {print $2; exit}')
  xwininfo -id "$window" | awk -v screen="$screen" '
    /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF}
    END {split(screen, s, "x"); exit !(x >= 0 && y >= 0 && x + w <= s[1] && y + h <= s[2])}'
}

# Not a blank rectangle: the window has drawn itself again.
painted() {
  import -window "$window" "$work/look.png" 2>/dev/null &&
    [ "$(convert "$work/look.png" -format '%[fx:maxima > 0.5 ? 1 : 0]' info:)" = 1 ]
}

dialer_start
dialer_past_splash
dialer_main_window
e2e_wait_for 10 normal || e2e_fail "the main window is not in the normal state ($(xprop -id "$window" WM_STATE))"

dialer_hide "$window"
e2e_wait_for 10 iconic || e2e_fail "Hide without a tray did not minimise the window ($(xprop -id "$window" WM_STATE _NET_WM_STATE))"
kill -0 $pid || e2e_fail "the dialer ended when hidden"
# Still a window the desktop lists, so the user can reach it.
xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$window")" || e2e_fail "the minimised window left the window list"
e2e_screenshot dialer-no-tray-minimised.png

xdotool windowactivate "$window"
e2e_wait_for 10 normal || e2e_fail "the minimised window could not be restored"
e2e_wait_for 10 sh -c "xdotool search --onlyvisible --name '^Ombrel$' | grep -qx '$window'" \
  || e2e_fail "the restored window is not visible"
# The window manager slides the window back in; look once it has landed.
e2e_wait_for 10 on_screen || e2e_fail "the restored window stays off the screen"
e2e_wait_for 10 painted || e2e_fail "the restored window stays blank"
e2e_screenshot dialer-no-tray-restored.png "$window"

dialer_term_saves $pid
# The program saw the window come back: a restored window stores its place.
grep -q '^MainWidth=[1-9][0-9]*$' "$XDG_CONFIG_HOME/Kelmar/Ombrel.conf" || e2e_fail "the window position was not stored"
echo "dialer no-tray e2e ok"
