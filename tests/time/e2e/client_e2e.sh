# The client side of the real program: started with the minimise flag it
# goes to the tray, synchronises at once with xinetd's built-in time service
# and says so in its status line (read over AT-SPI after opening the window
# from the tray). It runs without the right to set the clock, so the status
# is "Synchronized with 127.0.0.1", or the permission error when the second
# ticked over between xinetd's reply and the comparison. Screen readers meet
# the status line as a text box named by its caption. Then, against a server
# an hour ahead, the status line says in full why the clock was not set and
# what the server's time is.
source "$E2E_LIB"
source "$(dirname "$0")/common.sh"

time_start_desktop
time_start_xinetd
probes=$(grep -c 'START: time' "$XINETD_LOG" || true)
home=$(time_home)
time_settings "$home" Host=127.0.0.1 Port="$XINETD_PORT" Interval=3 Minimize=1 ServerMode=0
time_run "$home"

e2e_wait_for 30 time_tray_icon || e2e_fail "no icon in the tray: $(cat "$home/time.log")"
icon=$(time_tray_icon)
if xdotool search --onlyvisible --name '^Time$' >/dev/null 2>&1; then e2e_fail "the window did not start in the tray"; fi
e2e_wait_for 30 sh -c "[ \$(grep -c 'START: time' '$XINETD_LOG') -gt $probes ]" ||
  e2e_fail "xinetd saw no request from the program: $(cat "$XINETD_LOG")"

# A left click on the tray icon brings the window back.
xdotool mousemove --window "$icon" 10 10 click 1
main=$(e2e_window '^Time$' 20) || e2e_fail "a left click on the tray icon did not open the window"
status=""
read_status() { status=$(time_status) && [ -n "$status" ]; }
e2e_wait_for 30 read_status || e2e_fail "no status line over AT-SPI"
status=$(time_status)
echo "status: $status"
e2e_screenshot time-main-synchronized.png "$main"
case "$status" in
  "Synchronized with 127.0.0.1") ;;
  "Error: 1, "*) echo "the second ticked over: the clock would have been set, and that is not permitted here" ;;
  *) e2e_fail "unexpected status: $status" ;;
esac
announced=$("$python" "$here/atspi_text.py" --role txtStatus | paste -sd '|')
[ "$announced" = "text|Status:|Text" ] ||
  e2e_fail "the status line is announced as '$announced' (role|name|interface), not as the text box 'Status:' with its text"
kill -TERM "$TIME_PID"
e2e_wait_for 15 sh -c "! kill -0 $TIME_PID 2>/dev/null" || e2e_fail "SIGTERM did not end the program"

"$python" "$here/timepeer.py" serve 3600 >"$time_work/ahead.port" &
e2e_track $!
e2e_wait_for 10 test -s "$time_work/ahead.port" || e2e_fail "the server an hour ahead did not start"
# program | how it was given the right to set the clock
rows=("$BIN/time|as built")
# The test runner grants it to a copy (KELMAR_GRANT_CLOCK_RIGHT).
if [ -n "${KELMAR_GRANTED:-}" ]; then
  getcap "$KELMAR_GRANTED" | grep -q cap_sys_time || e2e_fail "setcap left no capability: $(getcap "$KELMAR_GRANTED")"
  rows+=("$KELMAR_GRANTED|granted cap_sys_time with setcap")
else
  echo "not granting the capability: ${KELMAR_GRANT_REFUSED:-run through ctest, which grants it}"
fi
for row in "${rows[@]}"; do
  IFS='|' read -r program how <<<"$row"
  before=$(time_clock_offset)
  home=$(time_home)
  time_settings "$home" Host=127.0.0.1 Port="$(cat "$time_work/ahead.port")" Interval=3 Minimize=0 ServerMode=0
  time_run "$home" "$program"
  main=$(e2e_window '^Time$' 30) || e2e_fail "$how: the main window did not show: $(cat "$home/time.log")"
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key alt+s  # "&Start"
  not_set() { status=$(time_status) && [[ $status == "Error: 1, "* ]]; }
  e2e_wait_for 30 not_set || e2e_fail "$how: the status line reads '$(time_status)', not why the clock was not set"
  echo "$how: status: $status"
  [ "$how" = "as built" ] && e2e_screenshot time-main-clock-not-set.png "$main"
  [[ $status =~ \ Grant\ the\ right\ once\ with:\ .*\;\ the\ server\'s\ time\ is\ [0-9]{1,2}:[0-9]{2}:[0-9]{2} ]] ||
    e2e_fail "$how: the status line lacks the remedy or the server's time: $status"
  kill -TERM "$TIME_PID"
  e2e_wait_for 15 sh -c "! kill -0 $TIME_PID 2>/dev/null" || e2e_fail "$how: SIGTERM did not end the program"
  moved=$("$python" -c 'import sys; print(abs(float(sys.argv[2]) - float(sys.argv[1])))' "$before" "$(time_clock_offset)")
  "$python" -c 'import sys; sys.exit(float(sys.argv[1]) >= 1)' "$moved" ||
    e2e_fail "$how: this machine's clock moved by $moved s"
done
echo "PASS"
