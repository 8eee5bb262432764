# The real program asking chronyd by NTP: the main window's status line reads
# the offset and the delay in milliseconds (over AT-SPI, as a screen reader
# would), the offset small on loopback. It runs without the right to set the
# clock and out of reach of the machine's timedated, so nothing is set.
source "$E2E_LIB"
source "$(dirname "$0")/common.sh"

time_start_desktop
time_start_chrony
home=$(time_home)
time_settings "$home" Host=127.0.0.1 Port="$CHRONY_PORT" Protocol=ntp Interval=3 Minimize=0 ServerMode=0
time_run "$home"
main=$(e2e_window '^Time$' 30) || e2e_fail "the main window did not show: $(cat "$home/time.log")"
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key alt+s  # "&Start"

status=""
synced() { status=$(time_status) && [[ $status == "Synchronized with 127.0.0.1 (offset "* ]]; }
e2e_wait_for 30 synced || e2e_fail "the status line reads '$(time_status)', not a synchronisation by NTP"
echo "status: $status"
e2e_screenshot time-main-ntp.png "$main"
[[ $status =~ ^Synchronized\ with\ 127\.0\.0\.1\ \(offset\ [+-]([0-9]+)\.[0-9]\ ms,\ delay\ [0-9]+\.[0-9]\ ms\)$ ]] ||
  e2e_fail "the status line is not in the form 'Synchronized with 127.0.0.1 (offset +N.N ms, delay N.N ms)'"
[ "${BASH_REMATCH[1]}" -lt 5 ] || e2e_fail "the offset to chronyd on loopback is 5 ms or more: $status"

kill -TERM "$TIME_PID"
e2e_wait_for 15 sh -c "! kill -0 $TIME_PID 2>/dev/null" || e2e_fail "SIGTERM did not end the program"
echo "PASS"
