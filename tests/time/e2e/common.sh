# Shared by the time synchroniser's end-to-end scripts (after $E2E_LIB):
#
#   time_start_desktop [--no-tray]
#                               display, tray (or a window manager and no
#                               tray), session bus and accessibility bus
#   time_settings FOLDER K=V..  writes FOLDER/Kelmar/Orvane.ini
#   time_home                   a fresh settings folder (echoes it), removed at exit
#   time_run FOLDER [PROGRAM]   starts time (or PROGRAM, a copy of it); its pid
#                               is in TIME_PID
#   time_clock_offset           the real clock less the monotonic one, in seconds
#   time_status                 the status line, read over AT-SPI
#   time_tray_icon              the id of the program's icon in the tray
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python=/usr/bin/python3
# Debian keeps rdate and xinetd in /usr/sbin, which a normal user's PATH lacks.
export PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin

time_start_desktop() {
  "$python" -c 'import pyatspi' 2>/dev/null ||
    e2e_fail "reading the windows needs AT-SPI for Python (Debian packages python3-pyatspi, at-spi2-core)"
  [ -x /usr/libexec/at-spi-bus-launcher ] || e2e_fail "no accessibility bus (Debian package at-spi2-core)"
  e2e_start_display "$@"
  # A private session bus: the accessibility bus is found through it.
  local info=$time_work/bus
  dbus-daemon --session --print-address=3 --print-pid=4 3>"$info.address" 4>"$info.pid" >/dev/null 2>&1 &
  e2e_track $!
  e2e_wait_for 10 test -s "$info.address" || e2e_fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$info.address")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  e2e_track $!
  # Qt talks to assistive technology only when asked to.
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

time_settings() {
  local folder=$1; shift
  mkdir -p "$folder/Kelmar"
  {
    echo '[Software\Kelmar\Orvane]'
    echo 'Version=1.0'
    local pair
    for pair in "$@"; do echo "$pair"; done
  } >"$folder/Kelmar/Orvane.ini"
}

time_work=$(mktemp -d)
trap 'rm -rf "$time_work"; e2e_cleanup' EXIT

time_home() { mktemp -d "$time_work/home.XXXXXX"; }

time_run() {
  local folder=$1 program=${2:-$BIN/time}
  # The harness lets no test gain the right to set this machine's clock,
  # whatever capability the program was granted. Nor a way round it: the
  # machine's timedated is out of reach (no system bus here).
  XDG_CONFIG_HOME=$folder DBUS_SYSTEM_BUS_ADDRESS=unix:path=$time_work/no-system-bus \
    "$program" >>"$folder/time.log" 2>&1 &
  TIME_PID=$!
  e2e_track $TIME_PID
}

time_clock_offset() { "$python" -c 'import time; print(time.time() - time.monotonic())'; }

time_status() { "$python" "$here/atspi_text.py" txtStatus; }

time_tray_icon() {
  local id
  for id in $(xdotool search --class '^Orvane$' 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = Orvane ] || continue
    # The icon is the window of icon size the tray has taken in.
    xdotool getwindowgeometry "$id" | awk -F'[ x]+' '/Geometry/ { exit !($3 >= 16 && $3 <= 64) }' &&
      { echo "$id"; return 0; }
  done
  return 1
}

# time_start_xinetd: a private xinetd whose built-in time service listens on
# a free loopback port (XINETD_PORT); it logs each connection to XINETD_LOG.
time_start_xinetd() {
  local attempt conf
  XINETD_LOG=$time_work/xinetd.log
  for attempt in 1 2 3 4 5; do
    XINETD_PORT=$("$python" "$here/timepeer.py" freeport)
    conf=$time_work/xinetd.conf
    cat >"$conf" <<CONF
defaults
{
  log_type = FILE $XINETD_LOG
  log_on_success = HOST PID
  log_on_failure = HOST
}
service time
{
  type = INTERNAL UNLISTED
  id = time-stream
  socket_type = stream
  protocol = tcp
  wait = no
  user = $(id -un)
  port = $XINETD_PORT
  bind = 127.0.0.1
  cps = 1000000 1
  instances = UNLIMITED
  per_source = UNLIMITED
}
CONF
    xinetd -dontfork -f "$conf" -pidfile "$time_work/xinetd.pid" >"$time_work/xinetd.out" 2>&1 &
    e2e_track $!
    e2e_wait_for 10 rdate -p -o "$XINETD_PORT" 127.0.0.1 && return 0
    kill $! 2>/dev/null || true
  done
  e2e_fail "xinetd did not serve time: $(cat "$time_work/xinetd.out")"
}

# time_start_chrony: a private chronyd serving NTP on a free loopback port
# (CHRONY_PORT) from its own clock at stratum 3; it never touches this
# machine's clock (-x) and needs no root (-U, as the user running the tests).
time_start_chrony() {
  local attempt conf chronyd
  chronyd=$(command -v chronyd) || e2e_fail "chronyd is not installed (Debian package chrony)"
  for attempt in 1 2 3 4 5; do
    CHRONY_PORT=$("$python" "$here/timepeer.py" freeport)
    conf=$time_work/chrony.conf
    cat >"$conf" <<CONF
port $CHRONY_PORT
bindaddress 127.0.0.1
cmdport 0
allow 127.0.0.1
local stratum 3
pidfile $time_work/chronyd.pid
driftfile $time_work/chrony.drift
CONF
    "$chronyd" -U -x -d -f "$conf" -u "$(id -un)" >"$time_work/chronyd.out" 2>&1 &
    e2e_track $!
    e2e_wait_for 10 "$python" "$here/timepeer.py" ntp "$CHRONY_PORT" && return 0
    kill $! 2>/dev/null || true
  done
  e2e_fail "chronyd did not serve NTP: $(cat "$time_work/chronyd.out")"
}
