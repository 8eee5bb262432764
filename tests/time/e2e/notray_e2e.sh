# A desktop without a tray: started with the minimise flag, the program must
# leave its window minimised (iconic, where the window manager can give it
# back), never hidden with nothing to bring it back. Minimising it again
# does the same; restored, it still answers, and E&xit with the question
# answered ends it.
source "$E2E_LIB"
source "$(dirname "$0")/common.sh"

time_start_desktop --no-tray
home=$(time_home)
port=$("$python" "$here/timepeer.py" freeport)  # nothing answers: the first exchange fails
time_settings "$home" Host=127.0.0.1 Port="$port" Interval=3 Minimize=1 ServerMode=0
time_run "$home"

# The main window, mapped or not: the one titled "Time" that the window
# manager has a state for.
main_window() {
  local id
  for id in $(xdotool search --name '^Time$' 2>/dev/null); do
    xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state' && { echo "$id"; return 0; }
  done
  return 1
}
wm_state() { xprop -id "$1" WM_STATE | sed -n 's/.*window state: *//p'; }
net_state() { xprop -id "$1" _NET_WM_STATE; }
minimised() {
  [ "$(wm_state "$1")" = Iconic ] || net_state "$1" | grep -q _NET_WM_STATE_HIDDEN
}
shown() { [ "$(wm_state "$1")" = Normal ] && xdotool search --onlyvisible --name '^Time$' | grep -qx "$1"; }
within_reach() {
  # Openbox lists every managed window, minimised ones too, for its task
  # switcher; a withdrawn window drops off this list.
  xprop -root _NET_CLIENT_LIST | tr ', ' '\n\n' | grep -qix "$(printf '0x%x' "$1")"
}

e2e_wait_for 30 main_window || e2e_fail "the window never reached the window manager (hidden, with no tray to bring it back?): $(cat "$home/time.log")"
main=$(main_window)
e2e_wait_for 20 minimised "$main" ||
  e2e_fail "with no tray the window is not minimised: WM_STATE $(wm_state "$main"), $(net_state "$main")"
within_reach "$main" || e2e_fail "the minimised window is not among the window manager's windows"
e2e_screenshot time-notray-minimised.png

xdotool windowactivate --sync "$main" 2>/dev/null || true
e2e_wait_for 20 shown "$main" || e2e_fail "the minimised window could not be restored: WM_STATE $(wm_state "$main")"
# The schedule ran at start-up: the failed exchange is in the status line.
status=""
read_status() { status=$(time_status) && [ -n "$status" ]; }
e2e_wait_for 30 read_status || e2e_fail "no status line over AT-SPI"
status=$(time_status)
echo "status: $status"
case "$status" in
  "Error: 10061, "*) ;;
  *) e2e_fail "unexpected status: $status" ;;
esac
sleep 0.3  # let the restored window paint before the picture
e2e_screenshot time-notray-restored.png "$main"

# Minimising by hand takes the same road as the start did.
xdotool windowminimize --sync "$main" 2>/dev/null || xdotool windowminimize "$main"
e2e_wait_for 20 minimised "$main" || e2e_fail "minimised by hand, the window did not stay iconic: $(wm_state "$main")"
sleep 0.5  # a hide to a missing tray would come in the next turn of the event loop
minimised "$main" && within_reach "$main" || e2e_fail "the minimised window was withdrawn: $(wm_state "$main")"
xdotool windowactivate --sync "$main" 2>/dev/null || true
e2e_wait_for 20 shown "$main" || e2e_fail "the window could not be restored a second time"

# Still answering: E&xit asks, OK ends the program.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key alt+x
box=$(e2e_window '^Orvane$' 20) || e2e_fail "E&xit showed no question"
e2e_screenshot time-notray-exit-question.png "$box"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
e2e_wait_for 15 sh -c "! kill -0 $TIME_PID 2>/dev/null" || e2e_fail "answering OK did not end the program"
wait "$TIME_PID" || e2e_fail "the program ended with status $?"
echo "PASS"
