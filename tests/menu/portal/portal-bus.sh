#!/usr/bin/env bash
# A private session bus with the real xdg-desktop-portal frontend and the
# tests' GlobalShortcuts backend (shortcuts_backend.py) in the desktop's
# place, until SIGTERM ends all three.
#
# Usage: portal-bus.sh DIR [gnome48 | frontend]
# Writes DIR/address (the bus address) once both answer, DIR/frontend.pid
# and DIR/backend.pid; their output goes to DIR/frontend.log and
# DIR/backend.log. With gnome48, gnome48_frontend.py alone plays frontend
# and desktop. Either way the launcher's desktop entry is installed under
# DIR/data, where the frontend's registry looks its app id up, as it looks
# in /usr/share/applications for an installed one. With frontend, it runs
# another frontend on the bus of $DBUS_SESSION_BUS_ADDRESS as the first
# one ran, and nothing else (a restart, as the session's service manager
# makes one).
set -u
dir=${1:?usage: portal-bus.sh DIR [gnome48 | frontend]}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
backend=org.freedesktop.impl.portal.desktop.kelmartest

# Debian 12's frontend (1.16) finds backends by XDG_DESKTOP_PORTAL_DIR and
# UseIn= against XDG_CURRENT_DESKTOP; later ones also read portals.conf,
# and need GSettings' schemas from /usr/share.
frontend() {
  XDG_DESKTOP_PORTAL_DIR="$here/portals" XDG_CURRENT_DESKTOP=kelmartest XDG_CONFIG_HOME="$here/config" \
    XDG_DATA_DIRS="$dir/data:$here:/usr/share" exec /usr/libexec/xdg-desktop-portal --replace
}
if [ "${2:-}" = frontend ]; then
  frontend
fi
pids=()
stop() {
  trap - TERM INT EXIT
  kill "${pids[@]}" 2>/dev/null
  wait
  exit 0
}
trap stop TERM INT EXIT

# Waits up to 10 s for `name` to have an owner on the bus.
owned() {
  for _ in $(seq 200); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true' && return 0
    sleep 0.05
  done
  echo "portal-bus: $1 did not appear" >&2
  return 1
}

dbus-daemon --config-file="$here/bus.conf" --nofork --print-address=3 3>"$dir/address.tmp" &
pids+=($!)
for _ in $(seq 200); do [ -s "$dir/address.tmp" ] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/address.tmp")
export DBUS_SESSION_BUS_ADDRESS

# The launcher's own path is not known here: a command that exists.
"$here/desktop-entry.sh" "$dir/data" "$(command -v true)"

if [ "${2:-}" = gnome48 ]; then
  XDG_DATA_DIRS="$dir/data" /usr/bin/python3 "$here/gnome48_frontend.py" >"$dir/frontend.log" 2>&1 &
  pids+=($!)
  echo $! >"$dir/frontend.pid"
  owned org.freedesktop.portal.Desktop || exit 1
  mv "$dir/address.tmp" "$dir/address"
  wait
  exit 0
fi

/usr/bin/python3 "$here/shortcuts_backend.py" "$backend" >"$dir/backend.log" 2>&1 &
pids+=($!)
echo $! >"$dir/backend.pid"
owned "$backend" || exit 1

frontend >"$dir/frontend.log" 2>&1 &
pids+=($!)
echo $! >"$dir/frontend.pid"
owned org.freedesktop.portal.Desktop || exit 1

mv "$dir/address.tmp" "$dir/address"
wait
