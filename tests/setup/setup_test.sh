#!/usr/bin/env bash
# install_missing of scripts/setup.sh, with dpkg-query, id, sudo, apt-config
# and apt-get stood in for on a PATH of their own: only what is missing is
# installed, through sudo when not root, with debconf's front end surviving
# sudo's clean environment, after updating package lists that are missing or
# a day old; one line per step, the log named when a step fails; without
# root or a working sudo it names what is missing, prints the lines that
# install it and fails. ./run asks for less than ./test.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# tools/ holds the real commands the script needs and the stand-ins.
# Stand-ins read the case's settings from $work/case and log to $work/log.
tools=$work/tools
mkdir -p "$tools"
for tool in dirname realpath grep env cat find mktemp rm nproc sed tail; do ln -s "$(command -v "$tool")" "$tools/$tool"; done
stub() {  # name body
  printf '#!/bin/bash\nsource %q/case\n%s\n' "$work" "$2" > "$tools/$1"
  chmod +x "$tools/$1"
}
stub dpkg-query 'pkg=${!#}; grep -qx "$pkg" '"$work"'/missing || printf "install ok installed"'
stub id '[ "$1" = -u ] && echo "$uid"'
stub apt-get 'echo "apt-get uid=${as:-$uid} front=${DEBIAN_FRONTEND:-unset} $*" >> '"$work"'/log
echo "dpkg: lots of output"; [ "$1" != "$fails" ]'
stub apt-config "echo \"lists='$work/lists/'\""
# Like sudo: the command runs as root with a clean environment, or is refused.
sudo_stub='[ "$sudo" = refuses ] && { echo "kel is not in the sudoers file.  This incident will be reported." >&2; exit 1; }
[ "$1" = -v ] && exit 0
exec /usr/bin/env -i PATH="$PATH" as=0 "$@"'

# name | uid | sudo (none, works, refuses) | lists (none, fresh, old) | missing packages | exit |
#   apt-get calls | on stderr (each line indented by two blanks)
cases=(
  "nothing missing|1000|none|none||0||"
  "root installs directly|0|none|fresh|rdate xinetd|0|apt-get uid=0 front=noninteractive install -y --no-install-recommends rdate xinetd|"
  "lists never fetched: the update comes first|0|none|none|rdate|0|apt-get uid=0 front=unset update
apt-get uid=0 front=noninteractive install -y --no-install-recommends rdate|"
  "lists a day old|0|none|old|rdate|0|apt-get uid=0 front=unset update
apt-get uid=0 front=noninteractive install -y --no-install-recommends rdate|"
  "a user installs through sudo|1000|works|fresh|rdate|0|apt-get uid=0 front=noninteractive install -y --no-install-recommends rdate|"
  "no root and no sudo|1000|none|fresh|rdate xinetd|1||apt-get install --no-install-recommends rdate xinetd"
  "no root, no sudo, no lists|1000|none|none|xinetd|1||apt-get update
apt-get install --no-install-recommends xinetd"
  "sudo refuses: said in one line with its reason|1000|refuses|old|xinetd|1||apt-get update
apt-get install --no-install-recommends xinetd"
  "the install fails|0|none|fresh|xinetd|1|apt-get uid=0 front=noninteractive install -y --no-install-recommends xinetd|apt-get install --no-install-recommends xinetd"
)
for row in "${cases[@]}"; do
  IFS='|' read -r -d '' name uid sudo lists missing code calls said <<<"$row" || true
  said=${said%$'\n'}
  fails=none
  [ "$name" = "the install fails" ] && fails=install
  printf 'uid=%q\nsudo=%q\nfails=%q\n' "$uid" "$sudo" "$fails" > "$work/case"
  tr ' ' '\n' <<<"$missing" > "$work/missing"
  rm -rf "$tools/sudo" "$work/log" "$work/lists" "$work/tmp"; touch "$work/log"; mkdir -p "$work/lists" "$work/tmp"
  [ "$lists" = none ] || touch "$work/lists/deb.debian.org_debian_dists_bookworm_main_binary-amd64_Packages.lz4"
  [ "$lists" = old ] && touch -d '25 hours ago' "$work/lists/"*
  [ "$sudo" = none ] || stub sudo "$sudo_stub"

  got=0
  /usr/bin/env -i PATH="$tools" TMPDIR="$work/tmp" /bin/bash -c 'source "$1/scripts/setup.sh"; install_missing test' _ "$SRC" \
    >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$code" ] || fail "$name: exit $got, not $code: $(cat "$work/err")"
  [ "$(cat "$work/log")" = "$calls" ] || fail "$name: apt-get calls were
$(cat "$work/log")
not
$calls"
  while IFS= read -r line; do
    [ -z "$line" ] || grep -qxF "  $line" "$work/err" || fail "$name: no line '$line' in: $(cat "$work/err")"
  done <<<"$said"
  if [ -n "$said" ]; then
    for p in $missing; do grep -q "$p" "$work/err" || fail "$name: $p not named: $(cat "$work/err")"; done
  fi
  # Quiet: apt's own output stays in the log, kept and named only on failure.
  grep -q "lots of output" "$work/out" "$work/err" && fail "$name: apt-get's output was shown"
  logs=$(find "$work/tmp" -name 'kelmar-setup.*.log')
  if [ "$code" = 1 ] && { [ "$uid" = 0 ] || [ "$sudo" = works ]; }; then
    [ -n "$logs" ] && grep -qF "$logs" "$work/err" || fail "$name: the log is not named: $(cat "$work/err")"
  else
    [ -z "$logs" ] || fail "$name: a log was left behind"
  fi
  if [ "$sudo" = refuses ]; then
    grep -qxF "sudo refused to install the missing Debian packages: kel is not in the sudoers file." "$work/err" ||
      fail "$name: the refusal and its reason are not one line: $(cat "$work/err")"
  fi
  echo "ok: $name"
done

# ./run asks only for what building and running needs; ./test for the rest too.
printf 'uid=0\nsudo=none\nfails=none\n' > "$work/case"
printf '%s\n' libgtest-dev qt6-base-dev > "$work/missing"
: > "$work/log"
/usr/bin/env -i PATH="$tools" TMPDIR="$work/tmp" /bin/bash -c 'source "$1/scripts/setup.sh"; install_missing run' _ "$SRC" \
  >"$work/out" 2>&1 || fail "install_missing run: $(cat "$work/out")"
grep -q "install -y --no-install-recommends qt6-base-dev$" "$work/log" ||
  fail "install_missing run did not install just the build's package: $(cat "$work/log")"
echo "ok: ./run installs no test tools"
