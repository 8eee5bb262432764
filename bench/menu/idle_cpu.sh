#!/usr/bin/env bash
# How much of a core the launcher uses while it sits idle with 100 bindings
# and no key held (target: well under 1%).
#
#   bench/menu/idle_cpu.sh [BIN_DIR [SECONDS]]
#
# BIN_DIR holds the built `menu` (default: $BIN, else build/bin); SECONDS is
# the measured stretch (default 20). It makes a 100-entry key.bok in a fresh
# folder, starts `menu` there on a private Xvfb with its own settings
# folder, lets start-up settle, then reads the process's CPU time from
# /proc/PID/stat before and after the stretch.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
bin=${1:-${BIN:-$top/build/bin}}
seconds=${2:-20}
[ -x "$bin/menu" ] || { echo "no $bin/menu: build the suite first" >&2; exit 1; }
bin=$(cd "$bin" && pwd)
export ARTEFACTS=${ARTEFACTS:-$(dirname "$bin")/artefacts}   # beside the build it measures

source "$top/tests/e2e/lib.sh"
e2e_start_display
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config   # leave the user's own settings alone
mkdir -p "$XDG_CONFIG_HOME"

# One 371-byte record: description 40, target 250, display 25, match 25,
# saved 25 (blank-padded), then active, kind, deleted as 16-bit little-endian.
record() {
  local description=$1 display=$2
  local rest=${display:1}
  local lower=${display:0:1}${rest,,}
  printf '%-40s%-250s%-25s%-25s%-25s' "$description" /usr/bin/true "$display" "$lower" "$lower"
  printf '\x01\x00\x01\x00\x00\x00'
}

# 100 distinct combinations: the 96 of the function keys, then four letters.
{
  n=0
  for key in F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12; do
    for mods in SHIFT+CTRL+ALT+ SHIFT+ALT+ SHIFT+CTRL+ CTRL+ALT+ SHIFT+ CTRL+ ALT+ ""; do
      record "Binding $((n += 1))" "$mods$key"
    done
  done
  for key in A B C D; do record "Binding $((n += 1))" "CTRL+ALT+$key"; done
} > "$work/key.bok"
size=$(stat -c %s "$work/key.bok")
[ "$size" -eq $((100 * 371)) ] || e2e_fail "key.bok has $size bytes, not $((100 * 371))"

(cd "$work" && exec "$bin/menu") >"$work/menu.log" 2>&1 &
pid=$!
e2e_track "$pid"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }   # utime + stime

sleep 3   # start-up: splash, load, tray
kill -0 "$pid" 2>/dev/null || { cat "$work/menu.log" >&2; e2e_fail "menu ended during start-up"; }
e2e_screenshot menu_idle_cpu.png >/dev/null || true
start_ticks=$(cpu_ticks)
start_ns=$(date +%s%N)
sleep "$seconds"
kill -0 "$pid" 2>/dev/null || e2e_fail "menu ended during the measurement"
end_ticks=$(cpu_ticks)
end_ns=$(date +%s%N)

hz=$(getconf CLK_TCK)
awk -v t=$((end_ticks - start_ticks)) -v hz="$hz" -v ns=$((end_ns - start_ns)) 'BEGIN {
  cpu = t / hz; wall = ns / 1e9
  printf "menu idle with 100 bindings: %.2f s CPU in %.1f s = %.2f%% of one core\n", cpu, wall, 100 * cpu / wall
}'
