#!/usr/bin/env bash
# The real dialer on a real display: it reopens the book ADDRESS.INI names
# and shows it; it hides to the tray and comes back; its tray menu's "exit"
# and SIGTERM both save the book byte for byte as it was, keeping the
# previous file as the ".BAK".
source "$E2E_LIB"
e2e_start_display

source "$(dirname "$0")/fixture.sh"
dialer_fixture

# The window trayer embedded for our tray icon, if there is one.
tray_icon() {
  local id panel=""
  for id in $(xdotool search --class trayer); do
    xwininfo -id "$id" | grep -q '"panel"' && panel=$id
  done
  [ -n "$panel" ] || return 1
  xwininfo -children -id "$panel" | awk '$1 ~ /^0x/ && $0 !~ / 1x1[+-]/ {print $1; found=1; exit} END {exit !found}'
}
# The tray's pop-up menu: a visible window of ours wider than the icon.
popup_menu() {
  local id width
  for id in $(xdotool search --onlyvisible --classname dialer); do
    width=$(xdotool getwindowgeometry "$id" | awk '/Geometry/ {split($2, g, "x"); print g[1]}')
    [ "$width" -gt 40 ] && { echo "$id"; return 0; }
  done
  return 1
}
# The main window (the icon and the menu carry its title too).
main_shown() { xdotool search --onlyvisible --name '^Ombrel$' | grep -qx "$window"; }
main_hidden() { ! main_shown; }
no_tray_icon() { ! tray_icon >/dev/null; }
hide() {
  dialer_hide "$1"
  e2e_wait_for 10 main_hidden || e2e_fail "Hide did not hide the window"
  e2e_wait_for 10 tray_icon || e2e_fail "no tray icon while hidden"
}

# First run: show the book, hide to the tray, come back by double-click,
# hide again and leave by the tray menu's "exit".
dialer_start
dialer_past_splash
dialer_main_window

# Select Müller Jürgen so the boxes show an entry, then look.
xdotool mousemove --window "$window" 60 112 click 1
sleep 0.5
e2e_screenshot dialer-main.png "$window"

hide "$window"
kill -0 $pid || e2e_fail "the dialer ended when hidden"
xdotool mousemove --window "$(tray_icon)" 11 15 click --repeat 2 --delay 100 1
e2e_wait_for 10 main_shown || e2e_fail "a double-click on the tray icon did not show the window"
e2e_wait_for 10 no_tray_icon || e2e_fail "the tray icon stayed after show"

hide "$window"
xdotool mousemove --window "$(tray_icon)" 11 15 click 3
menu=$(e2e_wait_for 10 popup_menu && popup_menu) || e2e_fail "no tray menu on a right click"
e2e_screenshot dialer-tray-menu.png
height=$(xdotool getwindowgeometry "$menu" | awk '/Geometry/ {split($2, g, "x"); print g[2]}')
xdotool mousemove --window "$menu" 30 $((height - 12)) click 1   # "exit", the last item
e2e_wait_for 20 finished $pid || e2e_fail "the tray menu's exit did not end the dialer"
wait $pid || e2e_fail "the dialer ended with status $? ($(cat "$work/dialer.log"))"
cmp "$book" "$work/expected.bok" || e2e_fail "exit changed the book"
cmp "$books/home.BAK" "$work/expected.bok" || e2e_fail "home.BAK does not hold the previous book"

# Second run: the session ends (SIGTERM) while the window is up.
printf 'older book\n' >"$books/home.BAK"
rm -f "$XDG_CONFIG_HOME/Kelmar/Ombrel.conf"
dialer_start
dialer_past_splash
e2e_window '^Ombrel$' 20 >/dev/null || e2e_fail "the main window did not appear again"
dialer_term_saves $pid
grep -q '^MainWidth=[1-9][0-9]*$' "$XDG_CONFIG_HOME/Kelmar/Ombrel.conf" || e2e_fail "the window position was not stored"
echo "dialer e2e ok"
