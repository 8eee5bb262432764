#!/usr/bin/env bash
# Started without a display (a console, SSH), or with DISPLAY or
# WAYLAND_DISPLAY naming one that does not answer, each program says in one
# line that it needs a graphical session and ends with status 1 (not Qt's
# abort), whether no platform or X11's is asked for; Qt's own offscreen
# platform still starts.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# DISPLAY | WAYLAND_DISPLAY | what the line then says
sessions=(
  "||start it from the desktop, or set DISPLAY or WAYLAND_DISPLAY."
  ":4711||no display answers at DISPLAY=:4711."
  "|wayland-none|no display answers at WAYLAND_DISPLAY=wayland-none."
  ":4711|wayland-none|no display answers at DISPLAY=:4711 WAYLAND_DISPLAY=wayland-none."
)
for program in menu dialer time; do
  for session in "${sessions[@]}"; do
    IFS='|' read -r display wayland said <<<"$session"
    for platform in "" xcb "wayland;xcb"; do
      case "$platform:$display:$wayland" in xcb::?*) continue ;; esac  # X11 asked, only Wayland named: none
      what="$program with platform '$platform', DISPLAY='$display', WAYLAND_DISPLAY='$wayland'"
      got=0
      env -u DISPLAY -u WAYLAND_DISPLAY ${display:+DISPLAY=$display} ${wayland:+WAYLAND_DISPLAY=$wayland} \
        QT_QPA_PLATFORM="$platform" HOME="$work" XDG_CONFIG_HOME="$work/config" \
        XDG_RUNTIME_DIR="$work" timeout 20 "$BIN/$program" >"$work/out" 2>&1 </dev/null || got=$?
      [ "$got" = 1 ] || fail "$what: status $got: $(cat "$work/out")"
      [ "$(wc -l <"$work/out")" = 1 ] && grep -q "^$program: needs a graphical session (X11 or Wayland): " "$work/out" ||
        fail "$what said: $(cat "$work/out")"
      [ -z "$display$wayland" ] || [ "$platform" != "" ] || grep -qF "$said" "$work/out" ||
        fail "$what said: $(cat "$work/out"), not '$said'"
    done
  done
  echo "ok: $program needs a graphical session that answers"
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
