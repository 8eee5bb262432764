#!/usr/bin/python3
"""Small Time Protocol helpers for the end-to-end tests.

  timepeer.py freeport         a loopback port nothing uses now, below the
                               ephemeral range (see free_port)
  timepeer.py read PORT        connects to 127.0.0.1:PORT, reads the reply,
                               checks it is exactly 4 bytes within 5 s of
                               this machine's clock and that the server keeps
                               the connection open; prints the seconds
  timepeer.py ntp PORT         one NTP client request to 127.0.0.1:PORT; exit
                               status 0 when a server reply comes back
  timepeer.py serve OFFSET     a Time Protocol server on a free loopback port
                               (printed) whose clock is OFFSET seconds off
                               this machine's; it runs until it is ended
"""
import random
import socket
import sys
import time

SECONDS_1900_TO_1970 = 2208988800


def free_port():
    """A port that stays free until a server of ours takes it.

    A port the kernel hands out (bind to 0) lies in the ephemeral range,
    where any test's outgoing connection may take it as its own source port
    before our server listens: the listen then fails with "Address already
    in use". With the whole suite running that happened; so take a free
    port below the range, which only an explicit bind can take."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low = int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        low = 32768
    rng = random.Random()
    for _ in range(200):
        port = rng.randrange(10000, max(10001, low))
        try:
            with socket.socket() as tcp, socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
                tcp.bind(("0.0.0.0", port))
                udp.bind(("0.0.0.0", port))
                return port
        except OSError:
            continue
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def ntp_answers(port):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.settimeout(1.0)
        s.connect(("127.0.0.1", port))
        s.send(b"\x23" + b"\0" * 46 + b"\x01")
        try:
            reply = s.recv(512)
        except OSError:
            return False
        return len(reply) >= 48 and reply[0] & 7 == 4


def read(port):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        reply = b""
        while len(reply) < 4:
            chunk = s.recv(4 - len(reply))
            if not chunk:
                sys.exit(f"connection closed after {len(reply)} bytes")
            reply += chunk
        seconds = int.from_bytes(reply, "big")
        now = (int(time.time()) + SECONDS_1900_TO_1970) % 2**32
        if abs(seconds - now) > 5:
            sys.exit(f"reply {seconds} is not the time ({now})")
        s.settimeout(1.0)
        try:
            extra = s.recv(16)
        except socket.timeout:
            extra = None
        if extra == b"":
            sys.exit("the server closed the connection")
        if extra:
            sys.exit(f"more than 4 bytes: {reply + extra!r}")
        print(seconds)


def serve(offset):
    for _ in range(20):
        try:
            server = socket.create_server(("127.0.0.1", free_port()))
            break
        except OSError:  # taken between the check and the bind
            continue
    else:
        sys.exit("no free port to serve on")
    print(server.getsockname()[1], flush=True)
    while True:
        connection, _ = server.accept()
        with connection:
            seconds = (int(time.time()) + offset + SECONDS_1900_TO_1970) % 2**32
            connection.sendall(seconds.to_bytes(4, "big"))


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        serve(int(sys.argv[2]))
    if sys.argv[1] == "ntp":
        sys.exit(0 if ntp_answers(int(sys.argv[2])) else 1)
    if sys.argv[1] == "freeport":
        print(free_port())
    else:
        read(int(sys.argv[2]))
