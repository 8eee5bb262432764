# The real program by NTS: chronyd serves NTS on loopback with a certificate
# from a test authority the settings name; started with the minimise flag,
# the program keys, asks and says "Synchronized with 127.0.0.1 (NTS, offset
# ...)". It runs without the right to set the clock, and chronyd with -x
# never touches it either.
source "$E2E_LIB"
source "$(dirname "$0")/common.sh"

chronyd=$(command -v chronyd) || e2e_fail "chronyd is not installed (Debian package chrony)"
pki=$time_work/pki
mkdir -p "$pki"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$pki/ca.key" \
  -out "$pki/ca.pem" -days 2 -subj "/CN=Kelmar Test CA" >/dev/null 2>&1 || e2e_fail "openssl cannot make a CA"
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$pki/server.key" \
  -out "$pki/server.csr" -subj "/CN=127.0.0.1" >/dev/null 2>&1 || e2e_fail "openssl cannot make a key"
echo "subjectAltName=IP:127.0.0.1" >"$pki/server.ext"
openssl x509 -req -in "$pki/server.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -CAcreateserial \
  -out "$pki/server.pem" -days 2 -extfile "$pki/server.ext" >/dev/null 2>&1 || e2e_fail "openssl cannot sign"

ke_port=$("$python" "$here/timepeer.py" freeport)
ntp_port=$("$python" "$here/timepeer.py" freeport)
cat >"$pki/chrony.conf" <<CONF
port $ntp_port
ntsport $ke_port
bindaddress 127.0.0.1
cmdport 0
allow 127.0.0.1
local stratum 3
ntsserverkey $pki/server.key
ntsservercert $pki/server.pem
ntsdumpdir $pki
pidfile $pki/chronyd.pid
driftfile $pki/chrony.drift
CONF
"$chronyd" -U -x -d -f "$pki/chrony.conf" -u "$(id -un)" >"$pki/chronyd.log" 2>&1 &
e2e_track $!
e2e_wait_for 20 "$python" -c "import socket; socket.create_connection(('127.0.0.1', $ke_port), 1).close()" ||
  e2e_fail "chronyd's NTS key establishment never listened: $(cat "$pki/chronyd.log")"

time_start_desktop
home=$(time_home)
time_settings "$home" Host=127.0.0.1 Protocol=nts NtsPort="$ke_port" NtsCaFile="$pki/ca.pem" \
  Interval=3 Minimize=1 ServerMode=0
time_run "$home"
e2e_wait_for 30 time_tray_icon || e2e_fail "no icon in the tray: $(cat "$home/time.log")"
xdotool mousemove --window "$(time_tray_icon)" 10 10 click 1
main=$(e2e_window '^Time$' 20) || e2e_fail "a left click on the tray icon did not open the window"
synced() { status=$(time_status) && case "$status" in "Synchronized with"*|*failed*|*refused*) true ;; *) false ;; esac; }
e2e_wait_for 40 synced || e2e_fail "no status line over AT-SPI: $(cat "$home/time.log")"
echo "status: $status"
e2e_screenshot time-main-nts.png "$main"
case "$status" in
  "Synchronized with 127.0.0.1 (NTS, offset "*) ;;
  *) e2e_fail "unexpected status: $status" ;;
esac
kill -TERM "$TIME_PID"
e2e_wait_for 15 sh -c "! kill -0 $TIME_PID 2>/dev/null" || e2e_fail "SIGTERM did not end the program"
echo "PASS"
