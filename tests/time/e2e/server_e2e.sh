# The server side of the real program: Debian's rdate and a raw client get
# the time from it; one copy per user; the tray menu and the Time Settings
# window; SIGTERM ends it without a question.
source "$E2E_LIB"
source "$(dirname "$0")/common.sh"

time_start_desktop
home=$(time_home)
port=$("$python" "$here/timepeer.py" freeport)
time_settings "$home" Host=127.0.0.1 Interval=3 Minimize=0 ServerMode=1 ServerPort="$port"
time_run "$home"
main=$(e2e_window '^Time$' 30) || e2e_fail "the main window did not show"

# On failure the program's own status line says why (a listen that failed shows there).
e2e_wait_for 30 rdate -p -o "$port" 127.0.0.1 ||
  e2e_fail "rdate got no time from port $port; the program's status line reads '$(time_status)'; its log: $(cat "$home/time.log")"
said=$(rdate -p -o "$port" 127.0.0.1)
echo "rdate: $said"
grep -q "$(date +%Y)" <<<"$said" || e2e_fail "rdate printed no time of this year: $said"
"$python" "$here/timepeer.py" read "$port" || e2e_fail "the raw client's check failed"

e2e_wait_for 30 sh -c "'$python' '$here/atspi_text.py' lblServerMode | grep -qx 'Serving as $(hostname)'" ||
  e2e_fail "lblServerMode does not read 'Serving as $(hostname)': $("$python" "$here/atspi_text.py" lblServerMode)"
e2e_screenshot time-main.png "$main"

icon=""
e2e_wait_for 20 time_tray_icon && icon=$(time_tray_icon) || e2e_fail "no icon in the tray"
visible() { xdotool search --onlyvisible --class '^Orvane$' 2>/dev/null | wc -l; }
before=$(visible)
xdotool mousemove --window "$icon" 10 10 click 3
e2e_wait_for 10 sh -c "[ \$(xdotool search --onlyvisible --class '^Orvane$' | wc -l) -gt $before ]" ||
  e2e_fail "the right button on the tray icon showed no menu"
sleep 0.5  # let the menu paint before the picture
e2e_screenshot time-tray-menu.png
xdotool key a  # "&About"
about=$(e2e_window '^About Time$' 20) || e2e_fail "&About of the tray menu did not open the About window"
sleep 0.3
e2e_screenshot time-about.png "$about"
xdotool windowfocus --sync "$about" 2>/dev/null || true
xdotool key Return
e2e_wait_for 10 sh -c "! xdotool search --onlyvisible --name '^About Time$'" || e2e_fail "Enter did not close the About window"
kill -0 "$TIME_PID" || e2e_fail "closing the About window ended the program"

xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key alt+t
settings=$(e2e_window '^Time Settings$' 20) || e2e_fail "Se&ttings did not open the Time Settings window"
sleep 0.3
e2e_screenshot time-settings.png "$settings"
xdotool key Escape
e2e_wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Time Settings$'" || e2e_fail "Escape did not close Time Settings"

# A second copy for the same user says so and ends; the first runs on.
XDG_CONFIG_HOME=$home DBUS_SYSTEM_BUS_ADDRESS=unix:path=$time_work/no-system-bus "$BIN/time" >/dev/null 2>&1 &
second=$!
e2e_track $second
box=$(e2e_window '^Orvane$' 30) || e2e_fail "the second copy showed no message"
e2e_screenshot time-second-copy.png "$box"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
e2e_wait_for 15 sh -c "! kill -0 $second 2>/dev/null" || e2e_fail "the second copy did not end"
kill -0 "$TIME_PID" || e2e_fail "the first copy ended too"

kill -TERM "$TIME_PID"
e2e_wait_for 15 sh -c "! kill -0 $TIME_PID 2>/dev/null" || e2e_fail "SIGTERM did not end the program"
wait "$TIME_PID" || e2e_fail "the program ended with status $?"
echo "PASS"
