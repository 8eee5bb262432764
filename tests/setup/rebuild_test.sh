#!/usr/bin/env bash
# A second build with nothing changed compiles and links nothing, even when
# cmake configures the tree again: the clock's floor is written only when it
# changes. So the capability granted to the time synchroniser survives. Uses
# the set-up's own build step on a tree of its own (the program `time` only).
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export BUILD_DIR=$work/build
source "$SRC/scripts/setup.sh"
program=$BUILD_DIR/bin/time
# make says "[ 40%] Building ...", Ninja "[3/9] Building ...".
rebuilt() { grep -E '^\[ *[0-9]+(%|/[0-9]+)\] (Building|Linking)' "$1"; }

build_suite run --target time >"$work/first.log" 2>&1 || fail "the first build: $(tail -20 "$work/first.log")"
rebuilt "$work/first.log" >/dev/null || fail "the first build built nothing"

# Granting needs root; without it the file's inode and time show it untouched.
granted=false
if [ "$(id -u)" -eq 0 ] && command -v setcap >/dev/null; then
  setcap cap_sys_time+ep "$program" && granted=true
fi
before=$(stat -c '%i %Y' "$program")

build_suite run --target time >"$work/second.log" 2>&1 || fail "the second build: $(tail -20 "$work/second.log")"
cmake -S "$SRC" -B "$BUILD_DIR" >/dev/null   # what an edited CMakeLists.txt starts
build_suite run --target time >"$work/third.log" 2>&1 || fail "the build after configuring: $(tail -20 "$work/third.log")"
for run in second third; do
  ! rebuilt "$work/$run.log" || fail "the $run build rebuilt: $(rebuilt "$work/$run.log")"
done
[ "$(stat -c '%i %Y' "$program")" = "$before" ] || fail "bin/time was written again"
if $granted; then
  getcap "$program" | grep -q cap_sys_time || fail "the capability was lost: $(getcap "$program")"
  echo "ok: nothing rebuilt, the capability is still granted"
else
  echo "ok: nothing rebuilt (not root: no capability granted)"
fi

# A new floor is written, and only the clock recompiles.
SOURCE_DATE_EPOCH=1900000000 cmake -S "$SRC" -B "$BUILD_DIR" >/dev/null
build_suite run --target time >"$work/fourth.log" 2>&1 || fail "the build with a new floor: $(tail -20 "$work/fourth.log")"
grep -q '#define SUITE_BUILD_SECONDS_1900 4108988800LL' "$BUILD_DIR/platform/generated/buildtime.h" ||
  fail "SOURCE_DATE_EPOCH did not set the floor: $(cat "$BUILD_DIR/platform/generated/buildtime.h")"
[ "$(rebuilt "$work/fourth.log" | grep -c Building)" = 1 ] && rebuilt "$work/fourth.log" | grep -q 'clock.cpp' ||
  fail "a new floor rebuilt more than the clock: $(rebuilt "$work/fourth.log")"
echo "ok: a new floor recompiles only the clock"
