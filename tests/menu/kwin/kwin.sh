#!/usr/bin/env bash
# The launcher on KDE Plasma's Wayland desktop (kwin-session.sh: KWin with
# kglobalaccel and Xwayland, xdg-desktop-portal-kde, the real frontend),
# started as Plasma starts it:
#
#   kwin.sh wayland    a Wayland client of KWin (Qt's own choice there)
#   kwin.sh xwayland   an X11 client of KWin's Xwayland (QT_QPA_PLATFORM=xcb)
#
# Either way the launcher picks its key source itself and must pick the
# portal: on Xwayland, XInput2 shows the keys only while an X11 window has
# the focus. Ctrl+Alt+K bound in the add dialog reaches kglobalaccel with
# no step of the user's, and the keys pressed through KWin run the script:
# a tap once, a hold at the poll's beat, nothing after the release,
# while another program (a Wayland client) has the focus.
#
# Every key goes through KWin's fake-input protocol (fakekeys), as a
# keyboard gives it, to whichever window KWin has focused; the test reads
# which window that is over AT-SPI, as a screen reader would, before typing.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "${E2E_LIB:?run through ctest}"
source "$here/../e2e/fixture.sh"
row=${1:?usage: kwin.sh wayland|xwayland}
[ -x "$BIN/fakekeys" ] && [ -x "$BIN/otherprogram" ] || e2e_fail "no $BIN/fakekeys or $BIN/otherprogram: build the suite first"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
  e2e_fail "reading the windows needs AT-SPI for Python (Debian packages python3-pyatspi, at-spi2-core)"
[ -x /usr/libexec/at-spi-bus-launcher ] || e2e_fail "no accessibility bus (Debian package at-spi2-core)"

work=$(e2e_tmpdir)
export HOME=$work XDG_CONFIG_HOME=$work/config
cd "$work"
logging_script hello

session=$(e2e_tmpdir)
"$here/kwin-session.sh" "$session" &
e2e_track $!
e2e_wait_for 90 test -s "$session/env" ||
  e2e_fail "the Plasma session did not start: $(tail -n 20 "$session"/*.log)"
set -a
source "$session/env"
set +a
plasma_wayland=$WAYLAND_DISPLAY
# What Plasma's session gives every program it starts.
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE
unset QT_QPA_PLATFORM DISPLAY
case $row in
  wayland) ;;
  xwayland) export DISPLAY=$(cat "$session/xdisplay") QT_QPA_PLATFORM=xcb ;;
  *) e2e_fail "no row $row" ;;
esac

# The accessibility bus of the session (found through its session bus).
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
e2e_track $!
e2e_wait_for 30 sh -c "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'" ||
  e2e_fail "the accessibility bus did not start: $(cat "$work/atspi.log")"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

keys() {  # strokes, as keylines.py reads them
  /usr/bin/python3 "$here/keylines.py" "$@" | WAYLAND_DISPLAY=$plasma_wayland "$BIN/fakekeys" >/dev/null ||
    e2e_fail "fakekeys could not press keys through KWin"
}
# Waits until the window titled $1 has the keyboard.
focused() {  # title seconds
  e2e_wait_for "$2" /usr/bin/python3 "$here/atspi_active.py" "$1" ||
    e2e_fail "no window \"$1\" has the keyboard: $(/usr/bin/python3 "$here/atspi_active.py" --list 2>&1); the launcher said: $(tail -n 5 "$work/menu.err")"
}

# Keys through KWin, as a keyboard gives them (evdev codes).
ctrl=29 alt=56 k=37
press() {  # held milliseconds
  printf 'down %s\ndown %s\ndown %s\nsleep %s\nup %s\nup %s\nup %s\n' $ctrl $alt $k "$1" $k $alt $ctrl |
    WAYLAND_DISPLAY=$plasma_wayland "$BIN/fakekeys" >/dev/null || e2e_fail "fakekeys could not press keys through KWin"
}

menu_start
focused 'Vantrel 1.0' 30
# The row is what it claims: Qt loaded the platform plugin the row names.
case $row in
  wayland) plugin=libqwayland ;;
  xwayland) plugin=libqxcb ;;
esac
grep -q "/platforms/$plugin" "/proc/$menu/maps" ||
  e2e_fail "the launcher runs on no $plugin: $(grep -o '/platforms/[^ ]*' "/proc/$menu/maps" | sort -u)"
grep -qx "menu: hotkeys from the desktop's GlobalShortcuts portal" "$work/menu.err" ||
  e2e_fail "the portal was not chosen: $(cat "$work/menu.err")"

# The newcomer's way to bind, as in the other rows: File > Add to List,
# the target typed, the combination pressed into the capture box, "Add to
# Favorite-List", the name prompt answered.
keys alt+f
sleep 0.5
keys a
focused Browser 15
keys "text:$work/hello.sh" tab
sleep 0.3
keys ctrl+alt+k
sleep 0.3
keys tab space
focused Vantrel 15
keys "text:hello script" return

# Plasma 5.27 takes the shortcuts from CreateSession, Plasma 6 from
# BindShortcuts: kglobalaccel has the launcher's shortcut with its key
# (Ctrl+Alt+K is 0x0C00004B), and nobody had to assign it. KDE names the
# group after the app id, which frontends from 1.19 learn from the
# launcher; without one (Debian 12's 1.16) after the session.
if dpkg --compare-versions "$(/usr/libexec/xdg-desktop-portal --version | awk '{ print $2 }')" ge 1.19; then
  component=/component/org_kelmar_Vantrel
else
  component=/component/vantrel
fi
infos() {
  gdbus call --session --dest org.kde.kglobalaccel --object-path "$component" \
    --method org.kde.kglobalaccel.Component.allShortcutInfos 2>&1
}
e2e_wait_for 20 sh -c "component=$component; $(declare -f infos); infos | grep -q \"'ctrl+alt+k', 'Hello script'.*\[201326667\]\"" ||
  e2e_fail "kglobalaccel has not the shortcut with its key: $(infos); $(gdbus call --session --dest org.kde.kglobalaccel --object-path /kglobalaccel --method org.kde.KGlobalAccel.allComponents 2>&1); $(tail -n 30 "$session/portal-kde.log")"
echo "kglobalaccel: $(infos)"

# The keys go to another program, a Wayland client of KWin.
DISPLAY= QT_QPA_PLATFORM=wayland "$BIN/otherprogram" 2>"$work/other.err" &
e2e_track $!
focused 'Another program' 30

press 40
taps=$(settled hello)
echo "a tap: $taps runs"
[ "$taps" -eq 1 ] || e2e_fail "a tap of Ctrl+Alt+K through KWin ran the script $taps times (expected 1)"

# Held for 1.5 s: once at once, then once a beat (100 ms) while KWin
# repeats the key; the release ends it.
: > "$work/hello.log"
press 1500
held=$(settled hello)
echo "held 1.5 s: $held runs"
[ "$held" -ge 12 ] && [ "$held" -le 18 ] || e2e_fail "a 1.5 s hold ran the script $held times (expected 12..18)"
sleep 0.5
[ "$(lines hello)" -eq "$held" ] || e2e_fail "the script ran on after the release"
mkdir -p "$ARTEFACTS"
shot=0
/usr/bin/python3 "$here/kwin_screenshot.py" "$ARTEFACTS/menu-kwin-$row.png" || shot=$?
case $shot in
  0) echo "screenshot: $ARTEFACTS/menu-kwin-$row.png" ;;
  2) echo "no screenshot: this KWin takes none without OpenGL compositing" ;;
  *) e2e_fail "KWin took no screenshot" ;;
esac

kill -TERM $menu
e2e_wait_for 15 sh -c "! kill -0 $menu" || e2e_fail "menu did not end on SIGTERM"
