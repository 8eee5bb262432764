#!/usr/bin/env bash
# Started without a display (a console, SSH), each program says in one line
# that it needs a graphical session and ends with status 1, whether no
# platform or X11's is asked for; Qt's own offscreen platform still starts.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for program in menu dialer time; do
  for platform in "" xcb "wayland;xcb"; do
    got=0
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM="$platform" HOME="$work" XDG_CONFIG_HOME="$work/config" \
      XDG_RUNTIME_DIR="$work" timeout 20 "$BIN/$program" >"$work/out" 2>&1 </dev/null || got=$?
    [ "$got" = 1 ] || fail "$program with platform '$platform': status $got: $(cat "$work/out")"
    [ "$(wc -l <"$work/out")" = 1 ] && grep -q "^$program: needs a graphical session (X11 or Wayland)" "$work/out" ||
      fail "$program with platform '$platform' said: $(cat "$work/out")"
  done
  echo "ok: $program needs a graphical session"
done

# No display check where none is needed: offscreen starts (and ends at SIGTERM).
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$work" XDG_CONFIG_HOME="$work/config" \
  XDG_RUNTIME_DIR="$work" "$BIN/dialer" >"$work/out" 2>&1 </dev/null &
dialer=$!
sleep 2
kill -0 $dialer 2>/dev/null || fail "the dialer did not start offscreen: $(cat "$work/out")"
kill -TERM $dialer
wait $dialer || true
grep -q "graphical session" "$work/out" && fail "offscreen was refused"
echo "ok: offscreen needs no session"
