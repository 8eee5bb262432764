#!/usr/bin/env bash
# ./run menu from a clone: the launcher runs in the home folder, so the
# bindings it saves at the session's end (key.bok, key.bak) land there and
# the clone is left as it was. The package check and the build are stood in
# for (the suite is built already); the start itself is the script's own.
source "${E2E_LIB:?run through ctest}"
e2e_start_display

clone=$(e2e_tmpdir)
home=$(e2e_tmpdir)
mkdir -p "$clone/scripts"
cp "$SRC/run" "$clone/"
cp "$SRC/scripts/setup.sh" "$clone/scripts/"
before=$(cd "$clone" && find . | sort)

tools=$(e2e_tmpdir)
printf '#!/bin/sh\nprintf "install ok installed"\n' > "$tools/dpkg-query"
printf '#!/bin/sh\nexit 0\n' > "$tools/cmake"
chmod +x "$tools/dpkg-query" "$tools/cmake"

# A binding in the home folder: the session's end saves it again, so the old
# file becomes key.bak beside it.
record() {  # description target: one active program binding of 371 bytes
  printf '%-40.40s%-250.250s%-25.25s%-25.25s%-25.25s' "$1" "$2" "CTRL+ALT+N" "Ctrl+alt+n" "Ctrl+alt+n"
  printf '\x01\x00\x01\x00\x00\x00'
}
record "Notes" "/bin/true" > "$home/key.bok"

(cd "$clone" && HOME=$home XDG_CONFIG_HOME=$home/config PATH=$tools:$PATH BUILD_DIR=$BIN/.. \
  exec ./run menu) 2>"$home/run.err" &
menu=$!
e2e_track $menu
e2e_wait_for 20 sh -c "xdotool search --name '^Vantrel 1.0$' | grep -q ." \
  || e2e_fail "the launcher did not start: $(cat "$home/run.err")"
kill -TERM $menu
for _ in $(seq 100); do kill -0 $menu 2>/dev/null || break; sleep 0.1; done
kill -0 $menu 2>/dev/null && e2e_fail "the launcher did not end at SIGTERM"

[ -f "$home/key.bak" ] || e2e_fail "the launcher did not save its bindings in the home folder: $(ls -a "$home")"
after=$(cd "$clone" && find . | sort)
[ "$before" = "$after" ] || e2e_fail "./run menu left files in the clone: $(diff <(echo "$before") <(echo "$after"))"
echo "ok: the bindings are in the home folder, the clone is unchanged"
