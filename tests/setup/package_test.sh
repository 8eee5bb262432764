#!/usr/bin/env bash
# The Debian package, built as a packager would (a tree of its own without
# the tests, Debian's build flags, cpack -G DEB): its files, its Depends
# (from the shared libraries, met by this machine's packages), lintian, the
# desktop entries, the AppStream data and the manual pages. Then installed
# with dpkg into a throwaway root: the three programs start from their
# entries' Exec= under Xvfb, the launcher starts the installed dialer from
# its own folder, and removing the package leaves nothing.
source "${E2E_LIB:?run through ctest}"
# Built by a normal user of Debian 13, whose umask lets the group write: the
# package's folders must still be 0755 (lintian's non-standard-dir-perm).
umask 0002
tree=$(e2e_tmpdir)
log=$tree/package.log
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# Debian's hardening flags, as dpkg-buildpackage passes them.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S "$SRC" -B "$tree" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  >"$log" 2>&1 || e2e_fail "configure: $(tail -20 "$log")"
cmake --build "$tree" >>"$log" 2>&1 || e2e_fail "build: $(tail -20 "$log")"
(cd "$tree" && cpack -G DEB) >>"$log" 2>&1 || e2e_fail "cpack: $(tail -20 "$log")"
deb=$(ls "$tree"/kelmar-suite_*.deb)

# The files: the programs under the names users see, nothing else in bin/.
expected="usr/bin/ombrel
usr/bin/orvane
usr/bin/vantrel
usr/share/applications/org.kelmar.Ombrel.desktop
usr/share/applications/org.kelmar.Orvane.desktop
usr/share/applications/org.kelmar.Vantrel.desktop
usr/share/doc/kelmar-suite/changelog.gz
usr/share/doc/kelmar-suite/copyright
usr/share/icons/hicolor/128x128/apps/org.kelmar.Ombrel.png
usr/share/icons/hicolor/64x64/apps/org.kelmar.Orvane.png
usr/share/icons/hicolor/64x64/apps/org.kelmar.Vantrel.png
usr/share/icons/hicolor/scalable/apps/org.kelmar.Ombrel.svg
usr/share/icons/hicolor/scalable/apps/org.kelmar.Orvane.svg
usr/share/icons/hicolor/scalable/apps/org.kelmar.Vantrel.svg
usr/share/man/man1/ombrel.1.gz
usr/share/man/man1/orvane.1.gz
usr/share/man/man1/vantrel.1.gz
usr/share/metainfo/org.kelmar.Ombrel.metainfo.xml
usr/share/metainfo/org.kelmar.Orvane.metainfo.xml
usr/share/metainfo/org.kelmar.Vantrel.metainfo.xml
usr/share/ombrel/help/index.html
usr/share/ombrel/help/keywords.html
usr/share/ombrel/help/style.css
usr/share/orvane/help/index.html
usr/share/vantrel/help/index.html"
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)
[ "$files" = "$expected" ] || e2e_fail "the package's files differ: $(diff <(echo "$expected") <(echo "$files"))"
echo "ok: the package holds the programs as vantrel, ombrel and orvane and their files"

homepage=$(dpkg-deb -f "$deb" Homepage)
[[ $homepage == https://* ]] || e2e_fail "the package names no home page: '$homepage'"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/metainfo/org.kelmar.Orvane.metainfo.xml >"$tree/orvane.xml"
grep -qF "<url type=\"homepage\">$homepage</url>" "$tree/orvane.xml" ||
  e2e_fail "the AppStream data names another home page than the package's: $(cat "$tree/orvane.xml")"
echo "ok: home page $homepage"

# Depends: what the programs link (dpkg-shlibdeps) and the Qt platform plugins.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for p in qt6-qpa-plugins libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6network6 libqt6serialport6 \
         libqt6printsupport6 libsodium23 libcups2 libx11-6 libxi6; do
  # Debian 13 renamed some libraries for 64-bit time_t (libcups2t64).
  grep -qxF -e "$p" -e "${p}t64" <<<"$names" || e2e_fail "Depends lacks $p: $depends"
done
# Each is met here, at the version asked for.
while read -r name op version; do
  have=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || e2e_fail "$name is not installed here"
  [ -z "$op" ] || dpkg --compare-versions "$have" "${op#(}" "${version%)}" || e2e_fail "$name $have is not $op $version"
done < <(tr ',' '\n' <<<"$depends" | sed 's/^ *//')
echo "ok: Depends: $depends"

lintian --fail-on error,warning "$deb" >"$tree/lintian.log" 2>&1 || e2e_fail "lintian: $(cat "$tree/lintian.log")"
echo "ok: lintian finds no error or warning"

content=$(e2e_tmpdir)
dpkg-deb -x "$deb" "$content"
for entry in "$content"/usr/share/applications/*.desktop; do
  out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || e2e_fail "$entry: $out"
done
appstreamcli validate --no-net --pedantic "$content"/usr/share/metainfo/*.xml >"$tree/appstream.log" 2>&1 ||
  e2e_fail "appstreamcli: $(cat "$tree/appstream.log")"
# With a place for the screenshots, they are listed, and each is shipped in packaging/screenshots/.
cmake -S "$SRC" -B "$tree" -DSUITE_SCREENSHOT_URL=https://example.org/kelmar >>"$log" 2>&1 ||
  e2e_fail "configure with screenshots: $(tail -20 "$log")"
shots=$(find "$tree" -name '*.metainfo.xml' -not -path '*/_CPack_Packages/*')
appstreamcli validate --no-net --pedantic $shots >"$tree/appstream.log" 2>&1 ||
  e2e_fail "appstreamcli with screenshots: $(cat "$tree/appstream.log")"
for image in $(sed -n 's|.*<image>https://example.org/kelmar/\(.*\)</image>.*|\1|p' $shots); do
  [ -f "$SRC/packaging/screenshots/$image" ] || e2e_fail "no packaging/screenshots/$image"
done
[ "$(grep -c '<image>' $shots | awk -F: '{s += $NF} END {print s}')" = 3 ] || e2e_fail "not three screenshots: $shots"
for page in "$content"/usr/share/man/man1/*.1.gz; do
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) && [ -z "$out" ] || e2e_fail "$page: $out"
done
echo "ok: desktop entries, AppStream data and manual pages are valid"

# Installed into a throwaway root (dpkg's own database there, nothing else).
# dpkg wants root even for a root of its own; a normal user runs it under
# fakeroot, which only pretends to own the files.
throwaway_dpkg() {
  if [ "$(id -u)" -eq 0 ]; then dpkg "$@"; else PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin fakeroot dpkg "$@"; fi
}
root=$(e2e_tmpdir)
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
throwaway_dpkg --root="$root" --force-depends --log=/dev/null -i "$deb" >"$tree/dpkg.log" 2>&1 ||
  e2e_fail "dpkg -i: $(cat "$tree/dpkg.log")"

e2e_start_display
home=$(e2e_tmpdir)
export HOME=$home XDG_CONFIG_HOME=$home/config
# The desktop ties a window to its entry by StartupWMClass: the class of WM_CLASS.
same_class() {  # name window
  local class
  class=$(xprop -id "$2" WM_CLASS | sed -n 's/.*, "\(.*\)"$/\1/p')
  grep -qx "StartupWMClass=$class" "$root/usr/share/applications/org.kelmar.${1^}.desktop" ||
    e2e_fail "$1.desktop's StartupWMClass is not the window's class $class"
}
exec_of() { sed -n 's/^Exec="\(.*\)"$/\1/p' "$root/usr/share/applications/org.kelmar.${1^}.desktop"; }
start_entry() {  # name: runs the entry's program as the desktop would, from the home folder
  local program
  program=$root$(exec_of "$1")
  [ -x "$program" ] || e2e_fail "$1.desktop runs $(exec_of "$1"), which is not installed"
  (cd "$home" && exec "$program") >"$tree/$1.log" 2>&1 &
  started=$!
  e2e_track $started
}
ends() {  # pid...: SIGTERM ends each
  kill -TERM "$@"
  e2e_wait_for 20 sh -c "! kill -0 $* 2>/dev/null" || e2e_fail "the programs did not end at SIGTERM"
}

start_entry vantrel
vantrel=$started
launcher=$(e2e_window '^Vantrel 1.0$' 30) || e2e_fail "vantrel did not start: $(cat "$tree/vantrel.log")"
e2e_screenshot package-vantrel.png "$launcher"
# The launcher's Phone Dialer starts the installed dialer beside it.
xdotool windowactivate --sync "$launcher" 2>/dev/null || xdotool windowfocus --sync "$launcher"
xdotool key alt+f p
splash=$(e2e_window '^Starting Ombrel$' 30) || e2e_fail "the launcher's Phone Dialer started no dialer"
ombrel=$(xdotool getwindowpid "$splash")
e2e_track "$ombrel"
[ "$(readlink "/proc/$ombrel/exe")" = "$root/usr/bin/ombrel" ] || e2e_fail "the launcher started $(readlink "/proc/$ombrel/exe")"
echo "ok: vantrel starts ombrel from its own folder"
xdotool windowfocus --sync "$splash" 2>/dev/null || true
xdotool key Return
dialer=$(e2e_window '^Ombrel$' 20) || e2e_fail "the dialer's main window did not appear"
e2e_screenshot package-ombrel.png "$dialer"
same_class vantrel "$launcher"
same_class ombrel "$dialer"
ends "$vantrel" "$ombrel"

start_entry orvane
time=$(e2e_window '^Time$' 30) || e2e_fail "orvane showed no window: $(cat "$tree/orvane.log")"
e2e_screenshot package-orvane.png "$time"
same_class orvane "$time"
ends "$started"
echo "ok: the three start from their installed entries"

throwaway_dpkg --root="$root" --log=/dev/null --purge kelmar-suite >"$tree/dpkg.log" 2>&1 ||
  e2e_fail "dpkg --purge: $(cat "$tree/dpkg.log")"
left=$(cd "$root" && find . -mindepth 1 -not -path './var/lib/dpkg*' -not -path ./var -not -path ./var/lib)
[ -z "$left" ] || e2e_fail "removing the package left: $left"
echo "ok: removing the package leaves nothing"
