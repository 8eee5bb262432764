# Shared by the end-to-end scripts: a private X display with a tray host,
# screenshots into $ARTEFACTS, clean-up of everything started.
#
#   source "$E2E_LIB"
#   e2e_start_display            # Xvfb + trayer; exports DISPLAY
#   e2e_start_display --no-tray  # Xvfb + a window manager (openbox), no tray:
#                                # windows can be minimised, nothing hosts icons
#   e2e_tmpdir                   # a fresh folder, removed at exit (echoes it)
#   e2e_wait_for SECONDS CMD...  # polls CMD until it succeeds; fails after SECONDS
#   e2e_window NAME [SECONDS]    # echoes the id of the first visible window titled NAME
#   e2e_screenshot FILE [WINDOW] # PNG of WINDOW (default: the whole screen)
#   e2e_track PID                # kill PID at exit
#   e2e_fail MESSAGE             # prints and exits 1
set -euo pipefail

# Run straight from a shell, a script still runs the way ctest runs it:
# under the reaper, which ends all it starts and lets it never set the clock.
if [ -z "${KELMAR_TEST_RUN:-}" ]; then
  exec python3 "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/support/reaper.py" bash "$0" "$@"
fi

_e2e_pids=()
# Every temporary folder lives under one root made here, not in a subshell,
# so clean-up finds them all.
_e2e_root=$(mktemp -d)

e2e_cleanup() {
  local pid
  for pid in "${_e2e_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  sleep 0.2
  for pid in "${_e2e_pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$_e2e_root"
}
trap e2e_cleanup EXIT

e2e_fail() { echo "FAIL: $*" >&2; exit 1; }
e2e_track() { _e2e_pids+=("$1"); }

e2e_tmpdir() {
  mktemp -d -p "$_e2e_root"
}

e2e_wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

e2e_start_display() {
  # Xvfb picks a free display itself, so parallel tests never collide.
  local numberfile
  numberfile=$(e2e_tmpdir)/display
  Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
  e2e_track $!
  e2e_wait_for 20 test -s "$numberfile" || e2e_fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$numberfile")"
  e2e_wait_for 10 xdpyinfo || e2e_fail "Xvfb did not answer on $DISPLAY"
  if [ "${1:-}" = "--no-tray" ]; then
    openbox >/dev/null 2>&1 &
    e2e_track $!
    e2e_wait_for 10 sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" \
      || e2e_fail "openbox did not start"
    _e2e_runtime
    return 0
  fi
  # trayer hosts the system tray, as a panel would.
  trayer --edge bottom --align right --widthtype pixel --width 200 --height 32 --transparent false >/dev/null 2>&1 &
  e2e_track $!
  e2e_wait_for 10 xdotool search --class trayer || e2e_fail "trayer did not start"
  _e2e_runtime
}

_e2e_runtime() {
  # Qt needs a writable runtime folder for its lock files.
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR_E2E:-$(e2e_tmpdir)}
  chmod 700 "$XDG_RUNTIME_DIR"
  export QT_QPA_PLATFORM=xcb
}

e2e_window() {
  local name=$1 seconds=${2:-15} id
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

e2e_screenshot() {
  local file=$1 window=${2:-root}
  mkdir -p "$ARTEFACTS"
  import -window "$window" "$ARTEFACTS/$file" 2>/dev/null || e2e_fail "screenshot $file failed"
  echo "screenshot: $ARTEFACTS/$file"
}
