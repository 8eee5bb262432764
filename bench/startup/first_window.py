#!/usr/bin/env python3
"""Start-up to the first window: each program beside a one-label Qt program.

  first_window.py DISPLAY ROUNDS LABEL_PROGRAM PROGRAM...

On the given (private) X display, each round starts every program in turn
and takes the time from its start until the server maps its first top-level
window; the program is then ended. Rounds alternate the programs, so each
is measured under the same load. Prints the median for each, with the
one-label program as the floor and the ratio.
"""
import ctypes
import ctypes.util
import os
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]


def first_map(display, fd, event, deadline):
    while time.monotonic() < deadline:
        while x11.XPending(display) > 0:
            x11.XNextEvent(display, event)
            if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] == MAP_NOTIFY:
                return time.monotonic()
        select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
    return None


def main():
    name, rounds, programs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    display = x11.XOpenDisplay(name.encode())
    if not display:
        sys.exit("cannot open display " + name)
    x11.XSelectInput(display, x11.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
    x11.XFlush(display)
    fd = x11.XConnectionNumber(display)
    event = ctypes.create_string_buffer(192)
    times = {p: [] for p in programs}
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, DISPLAY=name, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                   XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache",
                   QT_QPA_PLATFORM="xcb")
        for round_ in range(rounds + 1):  # the first round warms the caches
            for program in programs:
                while x11.XPending(display) > 0:
                    x11.XNextEvent(display, event)
                start = time.monotonic()
                child = subprocess.Popen([program], env=env, cwd=home, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
                mapped = first_map(display, fd, event, start + 20)
                child.send_signal(signal.SIGTERM)
                try:
                    child.wait(5)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
                if mapped is not None and round_ > 0:
                    times[program].append((mapped - start) * 1000)
    floor = statistics.median(times[programs[0]]) if times[programs[0]] else 0
    for program in programs:
        t = times[program]
        if not t:
            print(f"  {os.path.basename(program):<34} no window within 20 s")
            continue
        m = statistics.median(t)
        print(f"  start to first window: {os.path.basename(program):<13} {m:9.2f} ms  floor {floor:9.2f} ms  "
              f"ratio {m / floor if floor else 0:7.2f}  goal ratio <= 1.4 ({len(t)} rounds)")


if __name__ == "__main__":
    main()
