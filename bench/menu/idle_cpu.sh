#!/usr/bin/env bash
# How much of a core the launcher uses while it sits idle with 100 bindings
# and no key held (target: under 0.1%), as a user runs it: on a private
# Xvfb with a tray host (trayer), first with its main window shown, then
# hidden in the tray; then with Shift held (which matches nothing, so every
# tick finds no entry) at 100 and 1,000 bindings (target: under 0.05%),
# beside sxhkd (when installed) bound to the same combinations and measured
# over the same stretch on the same display.
#
#   bench/menu/idle_cpu.sh [BIN_DIR [SECONDS]]
#
# BIN_DIR holds the built `menu` (default: $BIN, else build/bin); SECONDS is
# each measured stretch (default 20). It makes a key.bok in a fresh folder,
# starts `menu` there with its own settings folder, checks the window is
# where it should be, lets start-up settle, then reads the CPU time of
# every thread of the process (/proc/PID/task/*/schedstat, nanoseconds)
# before and after the stretch.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
bin=${1:-${BIN:-$top/build/bin}}
seconds=${2:-20}
[ -x "$bin/menu" ] || { echo "no $bin/menu: build the suite first" >&2; exit 1; }
bin=$(cd "$bin" && pwd)
export ARTEFACTS=${ARTEFACTS:-$(dirname "$bin")/artefacts}   # beside the build it measures

source "$top/tests/e2e/lib.sh"
source "$here/keybok.sh"
e2e_start_display
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config   # leave the user's own settings alone
mkdir -p "$XDG_CONFIG_HOME"

# BINDINGS distinct combinations (up to 278): the 96 of the function keys,
# then Ctrl+Alt, Alt, Shift+Alt, ... with the letters; past 278 they repeat.
names=()
for key in F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12; do
  for mods in SHIFT+CTRL+ALT+ SHIFT+ALT+ SHIFT+CTRL+ CTRL+ALT+ SHIFT+ CTRL+ ALT+ ""; do names+=("$mods$key"); done
done
for mods in CTRL+ALT+ ALT+ SHIFT+ALT+ CTRL+ SHIFT+CTRL+ SHIFT+CTRL+ALT+ SHIFT+; do
  for key in A B C D E F G H I J K L M N O P Q R " S" T U V W X Y Z; do names+=("$mods$key"); done
done
write_keybok() {  # BINDINGS
  local n
  for ((n = 0; n < $1; n++)); do
    keybok_record "Binding $((n + 1))" /usr/bin/true "${names[n % 278]}"
  done > "$work/key.bok"
  local size
  size=$(stat -c %s "$work/key.bok")
  [ "$size" -eq $(($1 * 371)) ] || e2e_fail "key.bok has $size bytes, not $(($1 * 371))"
}

# The same combinations for sxhkd ("SHIFT+CTRL+F1" -> "shift + ctrl + F1"),
# each once: sxhkd takes a combination only once.
write_sxhkdrc() {  # BINDINGS
  local n name chord
  for ((n = 0; n < $1 && n < ${#names[@]}; n++)); do
    name=${names[n]// /}
    chord=$(sed -e 's/SHIFT+/shift + /; s/CTRL+/ctrl + /; s/ALT+/alt + /' <<<"$name")
    case ${name##*+} in F[0-9]*) ;; *) chord=${chord%?}$(tr A-Z a-z <<<"${name: -1}") ;; esac
    printf '%s\n\t/usr/bin/true\n' "$chord"
  done > "$work/sxhkdrc"
}

# CPU time of the process, all its threads, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d\n", sum }'; }

measure() {  # label bindings [key held]
  local label=$1 bindings=$2 held=${3:-} pid start_cpu start_ns end_cpu end_ns
  write_keybok "$bindings"
  (cd "$work" && exec "$bin/menu") >"$work/menu.log" 2>&1 &
  pid=$!
  e2e_track "$pid"
  e2e_wait_for 20 sh -c "xdotool search --name '^Vantrel 1.0\$' | grep -q ." \
    || { cat "$work/menu.log" >&2; e2e_fail "menu did not start"; }
  local main
  main=$(xdotool search --name '^Vantrel 1.0$' | head -n 1)
  sleep 3   # start-up: load, tray
  kill -0 "$pid" 2>/dev/null || { cat "$work/menu.log" >&2; e2e_fail "menu ended during start-up"; }
  local visible=no
  xdotool search --onlyvisible --name '^Vantrel 1.0$' | grep -qx "$main" && visible=yes
  case $label in
    shown) [ $visible = yes ] || e2e_fail "the main window is not shown" ;;
    tray) [ $visible = no ] || e2e_fail "the main window did not go to the tray" ;;
  esac
  local sxhkd=""
  if [ -n "$held" ] && command -v sxhkd >/dev/null; then
    write_sxhkdrc "$bindings"
    sxhkd -c "$work/sxhkdrc" >"$work/sxhkd.log" 2>&1 &
    sxhkd=$!
    e2e_track "$sxhkd"
    sleep 1   # its grabs
  fi
  if [ -n "$held" ]; then xdotool keydown "$held"; sleep 1; fi
  xdotool search --class trayer >/dev/null || e2e_fail "no tray host"
  e2e_screenshot "menu_idle_cpu_$label.png" >/dev/null || true
  local sx_start=0 sx_end=0
  [ -z "$sxhkd" ] || sx_start=$(cpu_ns "$sxhkd")
  start_cpu=$(cpu_ns "$pid"); start_ns=$(date +%s%N)
  sleep "$seconds"
  kill -0 "$pid" 2>/dev/null || e2e_fail "menu ended during the measurement"
  end_cpu=$(cpu_ns "$pid"); end_ns=$(date +%s%N)
  [ -z "$sxhkd" ] || sx_end=$(cpu_ns "$sxhkd")
  [ -z "$held" ] || xdotool keyup "$held"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  [ -z "$sxhkd" ] || { kill "$sxhkd"; wait "$sxhkd" 2>/dev/null || true; }
  awk -v c=$((end_cpu - start_cpu)) -v w=$((end_ns - start_ns)) -v l="$label" -v b="$bindings" -v h="$held" 'BEGIN {
    printf "menu with %d bindings, %s, window %s: %.1f ms CPU in %.1f s = %.3f%% of one core (%.3f ms per 100 ms)\n",
           b, (h == "" ? "no key held" : h " held"), (l == "shown" ? "shown" : "in the tray"),
           c / 1e6, w / 1e9, 100 * c / w, c / 1e6 / (w / 1e8)
  }'
  [ -z "$sxhkd" ] || awk -v c=$((end_cpu - start_cpu)) -v s=$((sx_end - sx_start)) -v w=$((end_ns - start_ns)) \
      -v b="$bindings" -v u="$(grep -c '^[^	]' "$work/sxhkdrc")" -v h="$held" 'BEGIN {
    printf "sxhkd with %d bindings, %s held, same stretch: %.1f ms CPU = %.3f%% of one core; menu/sxhkd: %s\n",
           u, h, s / 1e6, 100 * s / w, (s > 0 ? sprintf("%.1fx", c / s) : "sxhkd used none")
  }'
}

measure shown 100
mkdir -p "$XDG_CONFIG_HOME/Kelmar"
printf '[minimize]\r\nmessage4=True\r\n' > "$XDG_CONFIG_HOME/Kelmar/hotkey.INI"
measure tray 100
measure tray 100 shift
measure tray 1000 shift
