# The contacts server's peers for the dialer's end-to-end scripts (source it
# after fixture.sh, inside a fixture's $work), set up as the sync tests set
# them up:
#
#   contacts_keyring              # a private session bus with gnome-keyring
#                                 # on it; exports DBUS_SESSION_BUS_ADDRESS and
#                                 # stores the server's password there
#   contacts_silent_keyring       # the same with a Secret Service that never
#                                 # answers (a keyring behind its unlock prompt)
#   contacts_radicale [tls] [N]   # Radicale on 127.0.0.1 (a test CA's
#                                 # certificate with tls) holding N cards;
#                                 # sets dav_server, dav_collection
#   contacts_silent               # a server that takes connections and never
#                                 # answers; sets dav_server, dav_collection
#   contacts_sync_on_open         # the book's sync state: sync it with
#                                 # $dav_collection as it opens
#   contacts_book N               # replaces the book by one of N entries
#   contacts_state_matches        # the state names the book on disk, and
#                                 # each card an entry the book has
dav_user=ann
dav_password="correct horse"

contacts_bus() {
  local root=$work/keyring
  mkdir -p "$root/data" "$root/run"
  chmod 700 "$root/run"
  dbus-daemon --session --nofork --print-address=1 >"$root/address" 2>/dev/null &
  e2e_track $!
  e2e_wait_for 10 test -s "$root/address" || e2e_fail "dbus-daemon did not start"
  export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$root/address")
}
contacts_keyring() {
  local root=$work/keyring
  contacts_bus
  # Its password on standard input: the login keyring is made unlocked.
  printf 'keyring password of the test' |
    HOME=$root XDG_DATA_HOME=$root/data XDG_RUNTIME_DIR=$root/run \
      gnome-keyring-daemon --unlock --components=secrets --foreground >/dev/null 2>&1 &
  e2e_track $!
  e2e_wait_for 10 sh -c "dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q 'boolean true'" \
    || e2e_fail "gnome-keyring did not start"
}
contacts_silent_keyring() {
  contacts_bus
  "$(dirname "${BASH_SOURCE[0]}")/silent_keyring.py" >"$work/keyring/silent.log" 2>&1 &
  e2e_track $!
  e2e_wait_for 10 grep -q ready "$work/keyring/silent.log" || e2e_fail "the silent keyring did not start"
}
contacts_password() {  # stores the password of $dav_server
  printf '%s' "$dav_password" |
    secret-tool store --label="Ombrel contacts" xdg:schema org.kelmar.Ombrel.Contacts server "$dav_server" user "$dav_user" \
    || e2e_fail "the keyring took no password"
}

contacts_radicale() {  # [tls] [cards]
  local tls=${1:-} cards=${2:-0} root=$work/radicale port i
  local folder=$root/storage/collection-root/$dav_user/contacts
  mkdir -p "$folder"
  printf '{"tag": "VADDRESSBOOK", "D:displayname": "Contacts"}' >"$folder/.Radicale.props"
  printf '%s:%s\n' "$dav_user" "$dav_password" >"$root/users"
  for ((i = 0; i < cards; i++)); do
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-%05d\r\nN:Card%05d;Server;;;\r\nFN:Server Card%05d\r\nTEL;TYPE=HOME:0301%05d\r\nEND:VCARD\r\n' \
      "$i" "$i" "$i" "$i" >"$folder/card-$(printf %05d "$i").vcf"
  done
  port=$(python3 "$here/../time/e2e/timepeer.py" freeport)
  {
    printf '[server]\nhosts = 127.0.0.1:%s\n' "$port"
    if [ "$tls" = tls ]; then
      printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$root/san.ext"
      openssl req -x509 -newkey rsa:2048 -nodes -keyout "$root/ca.key" -out "$root/ca.pem" -days 2 \
        -subj "/CN=Kelmar Test CA" -addext keyUsage=critical,keyCertSign,cRLSign >/dev/null 2>&1
      openssl req -newkey rsa:2048 -nodes -keyout "$root/server.key" -out "$root/server.csr" \
        -subj "/CN=127.0.0.1" >/dev/null 2>&1
      openssl x509 -req -in "$root/server.csr" -CA "$root/ca.pem" -CAkey "$root/ca.key" -CAcreateserial \
        -out "$root/server.pem" -days 2 -extfile "$root/san.ext" >/dev/null 2>&1 || e2e_fail "openssl made no certificate"
      printf 'ssl = True\ncertificate = %s\nkey = %s\n' "$root/server.pem" "$root/server.key"
    fi
    printf '[auth]\ntype = htpasswd\nhtpasswd_filename = %s\nhtpasswd_encryption = plain\n' "$root/users"
    printf '[storage]\nfilesystem_folder = %s\n[rights]\ntype = owner_only\n[web]\ntype = none\n' "$root/storage"
    printf '[logging]\nlevel = warning\n'
  } >"$root/config"
  radicale -C "$root/config" >"$root/log" 2>&1 &
  e2e_track $!
  e2e_wait_for 20 bash -c "</dev/tcp/127.0.0.1/$port" || e2e_fail "Radicale did not start ($(cat "$root/log"))"
  dav_server=$([ "$tls" = tls ] && echo https || echo http)://127.0.0.1:$port
  dav_collection=$dav_server/$dav_user/contacts/
}

contacts_silent() {
  python3 -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
print(s.getsockname()[1], flush=True)
held = []
while True:
    held.append(s.accept())
' >"$work/silent.port" &
  e2e_track $!
  e2e_wait_for 10 test -s "$work/silent.port" || e2e_fail "the silent server did not start"
  dav_server=http://127.0.0.1:$(head -n 1 "$work/silent.port")
  dav_collection=$dav_server/$dav_user/contacts/
}

contacts_sync_on_open() {
  printf 'Kelmar sync state 1\nserver\t%s\nuser\t%s\ncollection\t%s\ncertificate\t\noptions\t1\t0\t0\n' \
    "$dav_server" "$dav_user" "$dav_collection" >"$book.sync"
  contacts_set_up
}
# The user's own record that this book syncs with $dav_server (what OK in
# Contacts Server writes): without it the dialer asks before it syncs.
contacts_set_up() {
  python3 - "$XDG_CONFIG_HOME/Kelmar/Contacts.ini" "$(realpath "$book")" "$dav_server" "$dav_user" "$dav_collection" <<'PY'
import sys
ini, path, server, user, collection = sys.argv[1:]
h = 1469598103934665603
for c in path.encode():
    h = ((h ^ c) * 1099511628211) & ((1 << 64) - 1)
esc = lambda s: "".join(ch if 0x20 <= ord(ch) < 0x80 and ch != "%" else "".join("%%%02X" % b for b in ch.encode()) for ch in s)
with open(ini, "a") as out:
    out.write("[Book %016x]\nPath=%s\nServer=%s\nUser=%s\nCollection=%s\nOrigins=%s\nPinHost=\nPin=\n"
              % (h, esc(path), server, esc(user), esc(collection), server))
PY
}

# The book file's own shape, read by the dialer's rules: entries of eighteen
# fields, each a 16-bit little-endian length and its bytes.
_contacts_book_py='
import struct, sys
def entries(data):
    at, n = 0, 0
    while at < len(data):
        for _ in range(18):
            if at + 2 > len(data): sys.exit("the book ends inside an entry")
            (size,) = struct.unpack_from("<h", data, at)
            if size < 0 or at + 2 + size > len(data): sys.exit("the book ends inside a field")
            at += 2 + size
        n += 1
    return n
def identity(path):
    # The book file as the state names it: device, inode, size, and the
    # modification and change times to the nanosecond.
    import os
    st = os.stat(path)
    t = lambda ns: "%d.%d" % (ns // 10**9, ns % 10**9)
    return "file %d:%d %d %s %s" % (st.st_dev, st.st_ino, st.st_size, t(st.st_mtime_ns), t(st.st_ctime_ns))
'
contacts_book() {  # entries
  python3 -c "$_contacts_book_py"'
def field(text):
    raw = text.encode("cp1252")
    return struct.pack("<h", len(raw)) + raw
with open(sys.argv[1], "wb") as out:
    for i in range(int(sys.argv[2])):
        fields = ["Local%05d" % i, "Book", "", "", "Berlin", "", "", "", "0302%05d" % i]
        out.write(b"".join(field(f) for f in fields + [""] * (18 - len(fields))))
' "$book" "$1"
  cp "$book" "$work/expected.bok"
}

contacts_state_matches() {
  python3 -c "$_contacts_book_py"'
book = open(sys.argv[1], "rb").read()
count = entries(book)
lines = open(sys.argv[1] + ".sync", encoding="utf-8").read().split("\n")
named = [l.split("\t")[1] for l in lines if l.startswith("book\t")]
if named != [identity(sys.argv[1])]: sys.exit("the sync state names another book: %s" % named)
for l in lines:
    if l.startswith("card\t") and int(l.split("\t")[1]) >= count:
        sys.exit("a card of the sync state points past the book: " + l)
print(count)
' "$book"
}
