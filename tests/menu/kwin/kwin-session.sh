#!/usr/bin/env bash
# A Plasma session without a screen, as the launcher meets it on KDE's
# Wayland desktop: a private session bus, KWin's virtual backend (with
# kglobalaccel inside it, on Plasma 6 as on 5.27), xdg-desktop-portal-kde and the real
# xdg-desktop-portal frontend, until SIGTERM ends them all.
#
# Usage: kwin-session.sh DIR
# Writes DIR/env once the shortcuts portal answers: the lines
# DBUS_SESSION_BUS_ADDRESS=..., XDG_RUNTIME_DIR=..., WAYLAND_DISPLAY=...
# for a client of the session, and DIR/xdisplay, the X display of KWin's
# Xwayland (for X11 clients, as Plasma runs them). The services' output
# goes to DIR/*.log.
#
# KWin offers its fake-input protocol to every client (KWIN_WAYLAND_NO_
# PERMISSION_CHECKS=1), so tests can press keys as a keyboard does. Debian
# installs kwin_wayland with the file capability cap_sys_resource, which a
# sandbox without that capability refuses to run ("Operation not
# permitted"); a copy of the binary carries none and runs the same.
set -u
dir=${1:?usage: kwin-session.sh DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
portal_kde=/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde
[ -x "$portal_kde" ] || portal_kde=$(dpkg -L xdg-desktop-portal-kde 2>/dev/null | grep '/xdg-desktop-portal-kde$' | head -n 1)
pids=()
# Each service ends with this script, however it ends (SIGKILL included).
child() { exec setpriv --pdeathsig TERM "$@"; }
stop() {
  trap - TERM INT EXIT
  [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null
  wait
  exit 0
}
trap stop TERM INT EXIT

for need in /usr/bin/kwin_wayland "$portal_kde" /usr/libexec/xdg-desktop-portal; do
  [ -x "$need" ] || { echo "kwin-session: $need is not installed" >&2; exit 1; }
done
# KWin 6 makes its X11 sockets there, and starts no Xwayland without it;
# systemd-tmpfiles makes it at boot (a bare chroot lacks it).
[ -d /tmp/.X11-unix ] || { echo "kwin-session: /tmp/.X11-unix does not exist, and KWin needs it for Xwayland" >&2; exit 1; }

# Waits up to 20 s for `name` to have an owner on the bus.
owned() {
  for _ in $(seq 400); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true' && return 0
    sleep 0.05
  done
  echo "kwin-session: $1 did not appear" >&2
  return 1
}

runtime=$dir/runtime
mkdir -p -m 0700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
# KWin, kglobalaccel and the portal keep their settings here, not in the
# user's home.
export HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config XDG_DATA_HOME=$dir/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

child dbus-daemon --config-file="$here/../portal/bus.conf" --nofork --print-address=3 3>"$dir/address.tmp" &
pids+=($!)
for _ in $(seq 200); do [ -s "$dir/address.tmp" ] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/address.tmp")
export DBUS_SESSION_BUS_ADDRESS

cp /usr/bin/kwin_wayland "$dir/kwin_wayland"
# KWin gives the programs it starts its Xwayland's display: this one
# writes it down.
printf '#!/bin/sh\n[ -n "$DISPLAY" ] && echo "$DISPLAY" > "%s/xdisplay.tmp" && mv "%s/xdisplay.tmp" "%s/xdisplay"\n' \
  "$dir" "$dir" "$dir" >"$dir/tell-display"
chmod +x "$dir/tell-display"
socket=kwin-test
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORM=offscreen \
  child "$dir/kwin_wayland" --virtual --xwayland --no-lockscreen --socket "$socket" --width 1024 --height 768 \
  "$dir/tell-display" >"$dir/kwin.log" 2>&1 &
pids+=($!)
owned org.kde.kglobalaccel || { cat "$dir/kwin.log" >&2; exit 1; }
for _ in $(seq 200); do [ -S "$runtime/$socket" ] && break; sleep 0.05; done
for _ in $(seq 400); do [ -s "$dir/xdisplay" ] && break; sleep 0.05; done
[ -s "$dir/xdisplay" ] || { echo "kwin-session: KWin started no Xwayland" >&2; tail -n 20 "$dir/kwin.log" >&2; exit 1; }

WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland XDG_CURRENT_DESKTOP=KDE child "$portal_kde" >"$dir/portal-kde.log" 2>&1 &
pids+=($!)
owned org.freedesktop.impl.portal.desktop.kde || { cat "$dir/portal-kde.log" >&2; exit 1; }

# The launcher's desktop entry where a package puts it, for the frontend's
# registry (1.19 and later) to know its app id.
"$here/../portal/desktop-entry.sh" "$dir/data" "${BIN:-/usr/bin}/menu"
XDG_DATA_DIRS="$dir/data:/usr/local/share:/usr/share" XDG_CURRENT_DESKTOP=KDE child /usr/libexec/xdg-desktop-portal --replace >"$dir/frontend.log" 2>&1 &
pids+=($!)
owned org.freedesktop.portal.Desktop || { cat "$dir/frontend.log" >&2; exit 1; }

printf 'DBUS_SESSION_BUS_ADDRESS=%s\nXDG_RUNTIME_DIR=%s\nWAYLAND_DISPLAY=%s\n' \
  "$DBUS_SESSION_BUS_ADDRESS" "$runtime" "$socket" >"$dir/env.tmp"
mv "$dir/env.tmp" "$dir/env"
wait
