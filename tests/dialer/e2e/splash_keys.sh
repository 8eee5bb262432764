#!/usr/bin/env bash
# Under a plain window manager the splash takes the focus as it appears and
# answers its keys: Return, then (at the next start) Alt+O, each close it
# and bring the main window, with nothing focused by hand.
source "$E2E_LIB"
e2e_start_display --no-tray
source "$(dirname "$0")/fixture.sh"
dialer_fixture

for keys in Return alt+o; do
  dialer_start
  splash=$(e2e_window '^Starting Ombrel$' 20) || e2e_fail "the splash did not appear"
  e2e_wait_for 10 sh -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $splash ]" \
    || e2e_fail "the splash did not take the focus"
  xdotool key "$keys"
  e2e_wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Starting Ombrel$' | grep -q ." \
    || e2e_fail "$keys did not close the splash"
  dialer_main_window
  dialer_term_saves $pid
  cp "$book" "$work/expected.bok"
done
echo "dialer splash keys ok"
