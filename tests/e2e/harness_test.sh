#!/usr/bin/env bash
# The end-to-end harness itself: a display, a tray host, a real window, a
# screenshot of it.
source "$E2E_LIB"
e2e_start_display
xdpyinfo >/dev/null || e2e_fail "no display"
# trayer owns the tray selection, so Qt programs will find a tray.
xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 || true
e2e_wait_for 10 sh -c "xdotool search --class trayer | grep -q ." || e2e_fail "no tray host"
e2e_screenshot harness-desktop.png
[ -s "$ARTEFACTS/harness-desktop.png" ] || e2e_fail "empty screenshot"
echo "harness ok"
