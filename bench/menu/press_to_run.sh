#!/usr/bin/env bash
# How long a pressed hotkey takes to start its command: the launcher beside
# sxhkd (Debian's), both bound to the same keys on one private Xvfb and
# timed on the same presses, so every round is measured under the same load.
#
#   bench/menu/press_to_run.sh [BIN_DIR [ROUNDS]]
#
# BIN_DIR holds the built `menu` (default: $BIN, else build/bin); ROUNDS
# presses of each combination (default 40). Ctrl+Alt+N (modifiers first,
# 30 ms apart, as fingers press them) and F9 alone. The bound command is a
# tiny program that notes the monotonic time it started; the keys go in
# through XTest (xtest_press.py), and the time is taken as the key press
# goes out. Prints the median and 95th percentile for each, and the
# launcher's median over sxhkd's (goal: at most 0.5x for both).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
bin=${1:-${BIN:-$top/build/bin}}
rounds=${2:-40}
[ -x "$bin/menu" ] || { echo "no $bin/menu: build the suite first" >&2; exit 1; }
command -v sxhkd >/dev/null || { echo "sxhkd is not installed" >&2; exit 1; }
bin=$(cd "$bin" && pwd)
export ARTEFACTS=${ARTEFACTS:-$(dirname "$bin")/artefacts}

source "$top/tests/e2e/lib.sh"
source "$here/keybok.sh"
e2e_start_display
work=$(e2e_tmpdir)
export XDG_CONFIG_HOME=$work/config PRESS_STAMP_DIR=$work/stamps
mkdir -p "$XDG_CONFIG_HOME" "$PRESS_STAMP_DIR"

# The bound command: appends its start time to $PRESS_STAMP_DIR/<name>.log,
# where its own file name is stamp-<name>.
cat > "$work/stamp.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
int main(int argc, char** argv) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    (void)argc;
    const char* name = strrchr(argv[0], '/') ? strrchr(argv[0], '/') + 1 : argv[0];
    char path[4096];
    snprintf(path, sizeof path, "%s/%s.log", getenv("PRESS_STAMP_DIR"), name + strlen("stamp-"));
    FILE* log = fopen(path, "a");
    if (!log) return 1;
    fprintf(log, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    return fclose(log) != 0;
}
C
cc -O2 -o "$work/stamp-menu" "$work/stamp.c"
cp "$work/stamp-menu" "$work/stamp-sxhkd"

{
  keybok_record "Press to run" "$work/stamp-menu" "CTRL+ALT+N"
  keybok_record "Press to run alone" "$work/stamp-menu" "F9"
} > "$work/key.bok"
printf 'ctrl + alt + n\n\t%s\nF9\n\t%s\n' "$work/stamp-sxhkd" "$work/stamp-sxhkd" > "$work/sxhkdrc"

(cd "$work" && exec "$bin/menu") >"$work/menu.log" 2>&1 &
menu=$!
e2e_track "$menu"
sxhkd -c "$work/sxhkdrc" >"$work/sxhkd.log" 2>&1 &
e2e_track $!
e2e_wait_for 20 sh -c "xdotool search --name '^Vantrel 1.0\$' | grep -q ." \
  || { cat "$work/menu.log" >&2; e2e_fail "menu did not start"; }
sleep 2   # start-up: load, tray, sxhkd's grabs
kill -0 "$menu" 2>/dev/null || { cat "$work/menu.log" >&2; e2e_fail "menu ended during start-up"; }

echo "press to run, $rounds rounds each, launcher and sxhkd on the same presses:"
python3 "$here/xtest_press.py" "$rounds" "$PRESS_STAMP_DIR" menu sxhkd -- Control_L+Alt_L+n F9
