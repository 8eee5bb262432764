#!/usr/bin/env bash
# A session that ends while the start-up "could not open the catalogue" box
# is open still ends the launcher, and stderr says why its exit save failed.
source "${E2E_LIB:?run through ctest}"
e2e_start_display

work=$(e2e_tmpdir)
export HOME=$work XDG_CONFIG_HOME=$work/config
cd "$work"
mkdir key.bok  # a folder where the catalogue should be: it can be neither read nor saved

"$BIN/menu" 2> "$work/menu.err" &
menu=$!
e2e_track $menu
box=$(e2e_window '^[0-9]+:.*key\.bok' 20) || e2e_fail "the load-error box did not appear: $(cat "$work/menu.err")"
e2e_screenshot menu-load-error.png "$box"

kill -TERM $menu
e2e_wait_for 10 sh -c "! kill -0 $menu" || e2e_fail "SIGTERM did not end the launcher while the box was open"
status=0
wait $menu || status=$?
[ "$status" -eq 0 ] || e2e_fail "the launcher ended with status $status: $(cat "$work/menu.err")"
grep -q 'An error occurred saving the file\.' "$work/menu.err" \
  || e2e_fail "stderr does not say the exit save failed: $(cat "$work/menu.err")"
echo "menu SIGTERM during the load-error box ok"
