#!/usr/bin/python3
"""Small Time Protocol helpers for the end-to-end tests.

  timepeer.py freeport         a loopback port nothing listens on now
  timepeer.py read PORT        connects to 127.0.0.1:PORT, reads the reply,
                               checks it is exactly 4 bytes within 5 s of
                               this machine's clock and that the server keeps
                               the connection open; prints the seconds
"""
import socket
import sys
import time

SECONDS_1900_TO_1970 = 2208988800


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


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


if __name__ == "__main__":
    if sys.argv[1] == "freeport":
        print(free_port())
    else:
        read(int(sys.argv[2]))
