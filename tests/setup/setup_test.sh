#!/usr/bin/env bash
# install_missing of scripts/setup.sh, with dpkg-query, id, sudo and apt-get
# stood in for on a PATH of their own: only what is missing is installed,
# through sudo when not root, with debconf's front end surviving sudo's clean
# environment; without root or a working sudo it names what is missing,
# prints the one line that installs it and fails.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# tools/ holds the real commands the script needs and the stand-ins.
# Stand-ins read the case's settings from $work/case and log to $work/log.
tools=$work/tools
mkdir -p "$tools"
for tool in dirname realpath grep env cat; do ln -s "$(command -v "$tool")" "$tools/$tool"; done
stub() {  # name body
  printf '#!/bin/bash\nsource %q/case\n%s\n' "$work" "$2" > "$tools/$1"
  chmod +x "$tools/$1"
}
stub dpkg-query 'pkg=${!#}; grep -qx "$pkg" '"$work"'/missing || printf "install ok installed"'
stub id '[ "$1" = -u ] && echo "$uid"'
stub apt-get 'echo "apt-get uid=${as:-$uid} front=${DEBIAN_FRONTEND:-unset} $*" >> '"$work"'/log'
# Like sudo: the command runs as root with a clean environment, or is refused.
sudo_stub='[ "$sudo" = refuses ] && { echo "kel is not in the sudoers file." >&2; exit 1; }
exec /usr/bin/env -i PATH="$PATH" as=0 "$@"'

# name | uid | sudo (none, works, refuses) | missing packages | exit | apt-get calls | on stderr
cases=(
  "nothing missing|1000|none||0||"
  "root installs directly|0|none|rdate xinetd|0|apt-get uid=0 front=unset update -qq
apt-get uid=0 front=noninteractive install -y -qq --no-install-recommends rdate xinetd|"
  "a user installs through sudo|1000|works|rdate|0|apt-get uid=0 front=unset update -qq
apt-get uid=0 front=noninteractive install -y -qq --no-install-recommends rdate|"
  "no root and no sudo|1000|none|rdate xinetd|1||apt-get install --no-install-recommends rdate xinetd"
  "sudo refuses|1000|refuses|xinetd|1||sudo apt-get install --no-install-recommends xinetd"
)
for row in "${cases[@]}"; do
  IFS='|' read -r -d '' name uid sudo missing code calls said <<<"$row" || true
  said=${said%$'\n'}
  printf 'uid=%q\nsudo=%q\n' "$uid" "$sudo" > "$work/case"
  tr ' ' '\n' <<<"$missing" > "$work/missing"
  rm -f "$tools/sudo" "$work/log"; touch "$work/log"
  [ "$sudo" = none ] || stub sudo "$sudo_stub"

  got=0
  /usr/bin/env -i PATH="$tools" /bin/bash -c 'source "$1/scripts/setup.sh"; install_missing' _ "$SRC" \
    >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$code" ] || fail "$name: exit $got, not $code: $(cat "$work/err")"
  [ "$(cat "$work/log")" = "$calls" ] || fail "$name: apt-get calls were
$(cat "$work/log")
not
$calls"
  if [ -n "$said" ]; then
    grep -qxF "  $said" "$work/err" || fail "$name: no line '$said' in: $(cat "$work/err")"
    for p in $missing; do grep -q "$p" "$work/err" || fail "$name: $p not named: $(cat "$work/err")"; done
  fi
  echo "ok: $name"
done
