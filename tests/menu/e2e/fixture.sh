# Shared by the launcher's end-to-end scripts: a display and a scratch home,
# starting the launcher, a hand-made "key.bok", scripts that log each run,
# and holding a combination with xdotool. Source it after $E2E_LIB.

# Starts the display (with e2e_start_display's arguments) and makes a fresh
# home the current folder, $work, the folder the launcher runs in.
menu_home() {
  e2e_start_display "$@"
  work=$(e2e_tmpdir)
  export HOME=$work XDG_CONFIG_HOME=$work/config
  cd "$work"
}

# Starts the launcher in the background: $menu is its pid, $work/menu.err
# holds what it writes to stderr.
menu_start() {
  "$BIN/menu" 2> "$work/menu.err" &
  menu=$!
  e2e_track $menu
}

# A record of 371 bytes: description 40, target 250, hotkeyDisplay 25,
# hotkeyMatch 25, hotkeySaved 25, then little-endian active, kind, deleted.
record() {  # description target display match saved active kind deleted
  printf '%-40.40s%-250.250s%-25.25s%-25.25s%-25.25s' "$1" "$2" "$3" "$4" "$5"
  printf "\\x$(printf %02x "$6")\\x00\\x$(printf %02x "$7")\\x00\\x$(printf %02x "$8")\\x00"
}

# A script $work/NAME.sh that appends a line to $work/NAME.log at each run.
logging_script() {  # name
  printf '#!/bin/sh\necho ran >> "%s/%s.log"\n' "$work" "$1" > "$work/$1.sh"
  chmod +x "$work/$1.sh"
  : > "$work/$1.log"
}

lines() { wc -l < "$work/$1.log"; }

# Waits until the launched scripts have finished writing (the count stays
# the same for a second), then echoes the count.
settled() {
  local last=-1 now stable=0
  for _ in $(seq 100); do
    now=$(lines "$1")
    if [ "$now" = "$last" ]; then stable=$((stable + 1)); [ $stable -ge 10 ] && break
    else stable=0; last=$now; fi
    sleep 0.1
  done
  echo "$last"
}

# Holds a combination: modifiers down first, the key released first, so no
# tick can see a part of the combination as another binding's.
hold() {  # combination seconds
  local key=${1##*+}
  xdotool keydown "$1"; sleep "$2"; xdotool keyup "$key"
  [ "$key" = "$1" ] || xdotool keyup "${1%+*}"
}

# The newcomer's way to bind: File > Add to List from the main window $main,
# the target typed into the path box, the combination pressed into the
# capture box, "Add to Favorite-List", and the name prompt answered. Sets
# $dialog, the add dialog, which stays open. A screenshot name takes the
# dialog with its boxes filled.
menu_add_entry() {  # target combination name [screenshot]
  local prompt
  xdotool windowfocus --sync "$main"
  xdotool key alt+f
  sleep 0.3
  xdotool key a
  dialog=$(e2e_window '^Browser$' 10) || e2e_fail "File > Add to List opened no dialog"
  xdotool windowfocus --sync "$dialog"
  sleep 0.3
  xdotool type --delay 20 "$1"
  xdotool key Tab            # to the capture box
  sleep 0.2
  xdotool key "$2"
  sleep 0.3
  [ -z "${4:-}" ] || e2e_screenshot "$4" "$dialog"
  xdotool key Tab            # to "Add to Favorite-List"
  sleep 0.2
  xdotool key space
  prompt=$(e2e_window '^Vantrel$' 10) || e2e_fail "no name prompt"
  xdotool windowfocus --sync "$prompt"
  xdotool type --delay 20 "$3"
  xdotool key Return
}
