#!/usr/bin/env bash
# Idle CPU of the time synchroniser with its schedule running: starts
# build/bin/time (or $BIN/time) under Xvfb with a tray, minimised and
# serving, synchronising with its own server on loopback; after a warm-up
# reads its CPU time from /proc (schedstat) over a measuring window (default 20 s) and
# prints the share of one core.
#
#   bench/time/idle_cpu.sh [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
BIN=${BIN:-$top/build/bin}
seconds=${1:-20}
export ARTEFACTS=${ARTEFACTS:-$(mktemp -d)}
source "$top/tests/e2e/lib.sh"
[ -x "$BIN/time" ] || e2e_fail "no program at $BIN/time (build it first)"

e2e_start_display
home=$(mktemp -d)
trap 'rm -rf "$home"; e2e_cleanup' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$home/Kelmar"
printf '%s\n' '[Software\Kelmar\Orvane]' Version=1.0 Host=127.0.0.1 "Port=$port" Interval=1 \
  Minimize=1 ServerMode=1 "ServerPort=$port" >"$home/Kelmar/Orvane.ini"

# Without the right to set the clock, as every test run.
XDG_CONFIG_HOME=$home setpriv --bounding-set=-sys_time --inh-caps=-sys_time -- "$BIN/time" >/dev/null 2>&1 &
pid=$!
e2e_track $pid
sleep 3  # start-up is not idling

# Nanoseconds on a CPU (schedstat), summed over the program's threads;
# /proc/PID/stat's clock ticks are too coarse for an idle program.
cpu_ns() { cat /proc/$pid/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'; }
start_ticks=$(cpu_ns)
start_ns=$(date +%s%N)
sleep "$seconds"
end_ticks=$(cpu_ns)
end_ns=$(date +%s%N)
kill -0 $pid || e2e_fail "the program ended during the measurement"

rss_kb=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
awk -v t=$((end_ticks - start_ticks)) -v ns=$((end_ns - start_ns)) -v rss="$rss_kb" 'BEGIN {
  cpu = t / 1e9; wall = ns / 1e9
  printf "time idle: %.3f s CPU in %.1f s = %.3f%% of one core; resident %d KiB\n", cpu, wall, 100 * cpu / wall, rss
}'
