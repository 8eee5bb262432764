#!/usr/bin/env bash
# scripts/debian13-check.sh [SCRATCH]: runs the README's two commands on a
# fresh Debian 13 (trixie), as a normal user with sudo and with the
# /etc/hosts Debian installs, in a chroot made with debootstrap from the
# mirror apt already uses. Needs root; takes ten minutes or more, so CI
# leaves it out.
#
# SCRATCH (default /var/tmp/kelmar-debian13) holds the chroot, which is made
# anew on every run, and two caches that only save downloading again: the
# debootstrap tarball and apt's downloaded packages. The last commit of this
# tree is what is cloned and tested; uncommitted changes are not.
# SUITE ("trixie"; "bookworm" checks Debian 12 the same way) and the environment's CMAKE_BUILD_PARALLEL_LEVEL and
# CTEST_PARALLEL_LEVEL are passed on.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=$(realpath -m "${1:-/var/tmp/kelmar-debian13}")
suite=${SUITE:-trixie}
root=$scratch/root
user=tester

[ "$(id -u)" -eq 0 ] || { echo "debian13-check: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "debian13-check: needs debootstrap: apt-get install debootstrap" >&2; exit 1; }
case "$scratch/" in "$top"/*) echo "debian13-check: the chroot must live outside the repository" >&2; exit 1;; esac

# The first deb URI apt uses for Debian itself (deb822 or one-line sources).
mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^URIs: *\([^ ]*\/debian\)\/\{0,1\}$/\1/p' | head -n1)
[ -n "$mirror" ] || mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
  awk '$1 == "deb" && $2 ~ /\/debian\/?$/ { print $2; exit }')
mirror=${mirror:-http://deb.debian.org/debian}

mounts=()
unmount_all() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
  mounts=()
}
trap unmount_all EXIT
mount_in() {  # mount options... target
  mount "$@" && mounts+=("${!#}")
}

start=$SECONDS
mkdir -p "$scratch/cache/archives/partial"
tarball=$scratch/cache/$suite-minbase.tgz
if [ ! -s "$tarball" ]; then
  echo "Fetching $suite from $mirror (once; kept in $tarball)"
  debootstrap --variant=minbase --include=sudo,ca-certificates,git \
    --make-tarball="$tarball.part" "$suite" "$scratch/tarball-work" "$mirror" >"$scratch/debootstrap.log" 2>&1 ||
    { echo "debootstrap --make-tarball failed; see $scratch/debootstrap.log" >&2; exit 1; }
  mv "$tarball.part" "$tarball"
  rm -rf "$scratch/tarball-work"
fi

echo "Making a fresh $suite chroot in $root"
rm -rf "$root"
debootstrap --variant=minbase --include=sudo,ca-certificates,git \
  --unpack-tarball="$tarball" "$suite" "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 ||
  { echo "debootstrap failed; see $scratch/debootstrap.log" >&2; exit 1; }
echo "deb $mirror $suite main" > "$root/etc/apt/sources.list"
# Debian's own hosts file, the one the suite must pass with.
printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\nff02::1\t\tip6-allnodes\nff02::2\t\tip6-allrouters\n' \
  > "$root/etc/hosts"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# Packages fetched by an earlier run are not fetched again.
echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' > "$root/etc/apt/apt.conf.d/90keep"

mount_in -t proc proc "$root/proc"
mount_in -t sysfs sysfs "$root/sys"
mount_in --bind /dev "$root/dev"
mount_in -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" 2>/dev/null ||
  mount_in --bind /dev/pts "$root/dev/pts"
mount_in -t tmpfs tmpfs "$root/dev/shm"
mount_in -t tmpfs tmpfs "$root/tmp"
# As systemd-tmpfiles makes it at boot (KWin's Xwayland needs it).
install -d -m 1777 "$root/tmp/.X11-unix"
mount_in --bind "$scratch/cache/archives" "$root/var/cache/apt/archives"

chroot "$root" useradd -m -u 4713 -s /bin/bash "$user"
echo "$user ALL=(ALL) NOPASSWD: ALL" > "$root/etc/sudoers.d/$user"
chmod 0440 "$root/etc/sudoers.d/$user"
git clone -q --no-hardlinks "$top" "$root/home/$user/suite"
git -C "$root/home/$user/suite" checkout -q "$(git -C "$top" rev-parse HEAD)"
chroot "$root" chown -R "$user:$user" "/home/$user/suite"
echo "Testing commit $(git -C "$top" rev-parse --short HEAD) ($(git -C "$top" log -1 --format=%s | cut -c1-60))"

# As the user, from a login shell: ./run builds and, without a display,
# says so in one line with status 1; ./test runs every test.
as_user() {
  chroot "$root" /usr/sbin/runuser -l "$user" -c \
    "cd suite && export ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} ${CTEST_PARALLEL_LEVEL:+CTEST_PARALLEL_LEVEL=$CTEST_PARALLEL_LEVEL} LANG=C.UTF-8 && $1"
}
log=$scratch/run.log
step=$SECONDS
code=0
as_user './run' >"$log" 2>&1 || code=$?
if [ "$code" -ne 1 ] || ! grep -q 'graphical session' "$log"; then
  echo "FAIL: ./run ended with status $code; see $log" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
echo "./run: built and stopped for want of a display as it should ($((SECONDS - step)) s)"

log=$scratch/test.log
step=$SECONDS
code=0
as_user './test' >"$log" 2>&1 || code=$?
summary=$(grep -E 'tests passed|tests failed' "$log" | tail -n1)
echo "./test: status $code, ${summary:-no summary} ($((SECONDS - step)) s); log $log"
# A test run leaves no process of the user's behind, whether tests failed or not.
sleep 2
left=$(pgrep -u 4713 -a || true)
[ -z "$left" ] || { echo "FAIL: left running after the tests:"; echo "$left"; code=1; } >&2
if [ "$code" -ne 0 ]; then
  sed -n '/The following tests FAILED/,$p' "$log" >&2
  echo "Debian $suite check FAILED after $((SECONDS - start)) s" >&2
  exit 1
fi
echo "Debian $suite check passed in $((SECONDS - start)) s"
