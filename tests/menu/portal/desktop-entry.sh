#!/bin/sh
# desktop-entry.sh DATA_DIR COMMAND: installs the launcher's desktop entry
# as a package installs it, under DATA_DIR/applications, with COMMAND as
# its Exec= (a frontend's registry looks the app id up there; GNOME's wants
# the command to exist).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1/applications"
sed -e "s|@EXEC@|$2|" -e 's|@ID@|org.kelmar.Vantrel|' "$here/../../../packaging/menu/vantrel.desktop.in" \
  >"$1/applications/org.kelmar.Vantrel.desktop"
