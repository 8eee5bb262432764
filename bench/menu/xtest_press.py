#!/usr/bin/env python3
"""Presses key combinations through XTest and times how long each bound
command takes to start, for several programs bound to the same keys.

    xtest_press.py ROUNDS STAMP_DIR PROGRAM... -- COMBINATION...

A COMBINATION is keysym names joined by "+", the key last ("Control_L+Alt_L+n",
"F9"). Each program's bound command appends the CLOCK_MONOTONIC time of its
start, in nanoseconds, to STAMP_DIR/PROGRAM.log. For every round and
combination the modifiers go down 30 ms apart, as fingers press them, then
the key; the time is taken as the key press goes out (the same moment for
every program), and the first stamp after it is that program's
press-to-run time. Keys are
released once every program has answered (or after a second), then the
next press waits 300 ms, so nothing is held in between. Prints one line per
combination and program: the median, the 95th percentile and the rounds
answered, and the ratio of the first program's median to each other's.
"""
import ctypes
import ctypes.util
import os
import statistics
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 4


def main():
    args = sys.argv[1:]
    split = args.index("--")
    rounds, stamp_dir, programs = int(args[0]), args[1], args[2:split]
    combinations = args[split + 1:]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    n = [ctypes.c_int() for _ in range(4)]
    if not xtst.XTestQueryExtension(display, *[ctypes.byref(v) for v in n]):
        sys.exit("the display has no XTest extension")

    def keycode(name):
        code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
        if not code:
            sys.exit(f"no key for {name}")
        return code

    def key(code, down):
        xtst.XTestFakeKeyEvent(display, code, down, 0)
        x11.XSync(display, 0)

    logs = {p: os.path.join(stamp_dir, p + ".log") for p in programs}
    offsets = {p: 0 for p in programs}

    def stamps(program):
        try:
            with open(logs[program]) as f:
                f.seek(offsets[program])
                text = f.read()
        except FileNotFoundError:
            return []
        offsets[program] += len(text)
        return [int(line) for line in text.split()]

    results = {(c, p): [] for c in combinations for p in programs}
    for _ in range(rounds):
        for combination in combinations:
            codes = [keycode(name) for name in combination.split("+")]
            for p in programs:
                stamps(p)   # whatever came before this press
            for code in codes[:-1]:
                key(code, True)
                time.sleep(0.03)
            # Taken as the press goes out: on one core a program can start
            # its command before XSync returns here, and a time taken after
            # it would skip that start and count the next repeat instead.
            pressed = time.monotonic_ns()
            key(codes[-1], True)
            answered = {}
            deadline = time.monotonic() + 1.0
            while len(answered) < len(programs) and time.monotonic() < deadline:
                for p in programs:
                    if p not in answered:
                        late = [s for s in stamps(p) if s >= pressed]
                        if late:
                            answered[p] = (late[0] - pressed) / 1e6
                time.sleep(0.0002)
            for code in reversed(codes):
                key(code, False)
            for p, ms in answered.items():
                results[(combination, p)].append(ms)
            time.sleep(0.3)

    for combination in combinations:
        medians = {}
        for p in programs:
            values = sorted(results[(combination, p)])
            if not values:
                print(f"{combination:20} {p:8} never ran its command")
                continue
            medians[p] = statistics.median(values)
            p95 = values[min(len(values) - 1, int(round(0.95 * (len(values) - 1))))]
            print(f"{combination:20} {p:8} median {medians[p]:6.2f} ms  p95 {p95:6.2f} ms  "
                  f"({len(values)}/{rounds} rounds)")
        ours = programs[0]
        for p in programs[1:]:
            if ours in medians and p in medians and medians[p] > 0:
                print(f"{combination:20} ratio {ours}/{p}: {medians[ours] / medians[p]:.2f}x")


if __name__ == "__main__":
    main()
