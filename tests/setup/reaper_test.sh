#!/usr/bin/env bash
# The runner every test goes through (tests/support/reaper.py): a test killed
# mid-run leaves no peer running, a daemon that left its session included,
# whichever process is killed; a program granted cap_sys_time runs without
# it; HOME is a scratch folder, gone afterwards.
set -euo pipefail
reaper=$SRC/tests/support/reaper.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# carriers WRAPPER_PID: the processes started under that run of the reaper.
carriers() {
  grep -lsaF "KELMAR_TEST_RUN=$1." /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true
}
wait_for() {  # seconds command...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $deadline ] || return 1; sleep 0.1; done
}

# The test: a daemon that forks into a session of its own (dbus-daemon
# --fork), a child in the test's own group, then it waits to be killed.
cat >"$work/test.sh" <<'TEST'
dbus-daemon --session --fork --print-pid=1 --address="unix:path=$HOME/bus" >"$HOME/../daemon.pid"
sleep 300 &
echo $$ >"$HOME/../test.pid"
wait
TEST

# what is killed | how it is found
rows=(
  "the test|cat \"\$scratch\"/test.pid"
  "the reaper|echo \$wrapper"
  "the test's process group|echo -\$(ps -o pgid= \$wrapper | tr -d ' ')"
)
for row in "${rows[@]}"; do
  IFS='|' read -r what target <<<"$row"
  rm -rf "$work/run"; mkdir "$work/run"
  # A process group of its own, so killing it leaves this script alone.
  setsid python3 "$reaper" bash -c 'ln -s "$(dirname "$HOME")" "$1"; exec bash "$2"' _ "$work/run/scratch" "$work/test.sh" &
  wrapper=$!
  scratch=$work/run/scratch
  wait_for 10 test -s "$scratch/daemon.pid" -a -s "$scratch/test.pid" || fail "$what: the test did not start"
  daemon=$(cat "$scratch/daemon.pid")
  kill -0 "$daemon" || fail "$what: no daemon"
  [ -n "$(carriers "$wrapper")" ] || fail "$what: the test's processes carry no run id"
  kill -9 -- $(eval "$target")
  wait_for 10 sh -c "! kill -0 $daemon 2>/dev/null" || fail "$what killed: the daemon $daemon still runs"
  wait_for 10 test -z "$(carriers "$wrapper")" || fail "$what killed: left running: $(carriers "$wrapper")"
  wait "$wrapper" 2>/dev/null || true
  wait_for 10 test ! -e "$scratch/" || fail "$what killed: the scratch folder was left"
  echo "ok: $what killed, nothing left"
done

# HOME and the XDG folders are a scratch folder of the run's, removed after it.
python3 "$reaper" sh -c 'echo "$HOME $XDG_CACHE_HOME $XDG_RUNTIME_DIR"; touch "$HOME/x"' >"$work/dirs"
read -r home cache runtime <"$work/dirs"
[ "$cache" = "$home/.cache" ] || fail "XDG_CACHE_HOME is $cache, not under the scratch HOME $home"
case "$home" in "${TMPDIR:-/tmp}"/kelmar-test-*) ;; *) fail "HOME is $home, not a scratch folder" ;; esac
[ ! -e "$home" ] && [ ! -e "$runtime" ] || fail "the scratch folder $home outlived the test"

# A copy of cat granted cap_sys_time (as the README grants it to time) holds
# no capability under the runner, for root and for a normal user alike.
if [ -n "${KELMAR_GRANTED:-}" ]; then
  effective=$(python3 "$reaper" "$KELMAR_GRANTED" /proc/self/status | awk '$1 == "CapEff:" { print $2 }')
  (( (0x$effective >> 25) & 1 )) && fail "the granted copy ran with CAP_SYS_TIME (CapEff $effective)"
  echo "ok: a program granted cap_sys_time runs without it (CapEff $effective)"
else
  echo "not checked: ${KELMAR_GRANT_REFUSED:-run through ctest, which grants the capability}"
fi
echo PASS
