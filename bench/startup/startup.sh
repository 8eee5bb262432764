#!/usr/bin/env bash
# Start-up to the first window of each program beside a one-label Qt
# program, on a private Xvfb (see first_window.py).
#
#   bench/startup/startup.sh [BUILD_DIR [ROUNDS]]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
rounds=${2:-12}
for p in bench/bench_one_label bin/menu bin/dialer bin/time; do
    [ -x "$build/$p" ] || { echo "no $build/$p: build the suite first" >&2; exit 1; }
done
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"${TMPDIR:-/tmp}/startup-display.$$" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -f "${TMPDIR:-/tmp}/startup-display.$$"' EXIT
for _ in $(seq 100); do [ -s "${TMPDIR:-/tmp}/startup-display.$$" ] && break; sleep 0.05; done
display=":$(cat "${TMPDIR:-/tmp}/startup-display.$$")"
python3 "$here/first_window.py" "$display" "$rounds" "$build/bench/bench_one_label" \
    "$build/bin/menu" "$build/bin/dialer" "$build/bin/time"
