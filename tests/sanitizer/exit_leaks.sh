#!/usr/bin/env bash
# In a build with AddressSanitizer: each program, started and ended by the
# session (SIGTERM) before anything is answered (the dialer's splash still
# up), ends with status 0 and LeakSanitizer reports nothing at its exit.
set -euo pipefail
: "${BIN:?run through ctest}"
root=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$root"' EXIT
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$SRC/tests/sanitizer/lsan.supp:print_suppressions=0}

wait_for() {  # seconds command...
  local deadline=$((SECONDS + $1)); shift
  until "$@" 2>/dev/null; do [ $SECONDS -lt $deadline ] || return 1; sleep 0.2; done
}

for program in dialer menu time; do
  home=$root/$program
  mkdir -p "$home/config"
  case $program in
    dialer) ready="$home/config/Kelmar" ;;           # made as the settings are read
    menu) ready="$home/key.bok" ;;                   # made by the load
    time) ready="$home/config/Kelmar/Orvane.ini" ;;  # the first run's defaults
  esac
  (cd "$home" && HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home exec "$BIN/$program") \
    >"$home/out.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_for 60 test -e "$ready" || { echo "FAIL: $program did not start: $(cat "$home/out.log")"; exit 1; }
  sleep 2  # its main window (or the splash) up
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ] || grep -q 'Sanitizer' "$home/out.log"; then
    echo "FAIL: $program ended with status $status:"; cat "$home/out.log"; exit 1
  fi
  echo "ok: $program"
done
