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
#
# Then the same press on Plasma's Wayland desktop, where no program sees
# the keyboard: a second launcher, a Wayland client of a KWin session
# (tests/menu/kwin/kwin-session.sh), takes its hotkeys from the shortcuts
# portal, and
# Ctrl+Alt+N goes in through KWin's fake-input protocol (fakekeys),
# timed from just before the key press is sent. Left out, with a line
# saying why, when KWin or the build's fakekeys is missing.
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

if [ ! -x "$bin/fakekeys" ] || [ ! -x /usr/bin/kwin_wayland ]; then
  echo "no KWin figure: it needs kwin-wayland, xdg-desktop-portal-kde and the build's fakekeys"
  exit 0
fi
session=$(e2e_tmpdir)
"$top/tests/menu/kwin/kwin-session.sh" "$session" &
e2e_track $!
e2e_wait_for 60 test -s "$session/env" || e2e_fail "the KWin session did not start: $(tail -n 20 "$session"/*.log)"
plasma=$(e2e_tmpdir)
cp "$work/stamp-menu" "$work/stamp-kwin"
keybok_record "Press to run" "$work/stamp-kwin" "CTRL+ALT+N" > "$plasma/key.bok"
(
  set -a
  source "$session/env"
  set +a
  # As Plasma starts it: a Wayland client of KWin, the key source its own choice.
  export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE XDG_CONFIG_HOME=$plasma/config
  unset QT_QPA_PLATFORM DISPLAY
  cd "$plasma" && exec "$bin/menu"
) >"$plasma/menu.log" 2>&1 &
plasma_menu=$!
e2e_track $plasma_menu
e2e_wait_for 20 grep -q "hotkeys from the desktop's GlobalShortcuts portal" "$plasma/menu.log" ||
  { cat "$plasma/menu.log" >&2; e2e_fail "the second launcher did not take the portal"; }
grep -q /platforms/libqwayland "/proc/$plasma_menu/maps" ||
  e2e_fail "the second launcher is no Wayland client (is qt6-wayland installed?)"
sleep 2   # the binding through the portal and kglobalaccel
(
  set -a
  source "$session/env"
  set +a
  python3 "$here/kwin_press.py" "$rounds" "$bin/fakekeys" "$PRESS_STAMP_DIR/kwin.log"
)
