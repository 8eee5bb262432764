#!/usr/bin/env python3
"""Presses Ctrl+Alt+N through KWin's fake-input protocol and times how
long the launcher takes to start the bound command.
    kwin_press.py ROUNDS FAKEKEYS STAMP_LOG
FAKEKEYS is the tests' fakekeys client (it talks to $WAYLAND_DISPLAY);
STAMP_LOG is where the bound command appends the CLOCK_MONOTONIC time of
its start, in nanoseconds. Each round the modifiers go down 30 ms apart,
then N; the time is the one fakekeys took just before sending N, and the
first stamp after it is the press-to-run time. Keys are released once the
command has started (or after a second); the next press waits 300 ms.
Prints the median, the 95th percentile and the rounds answered.
"""
import os
import statistics
import subprocess
import sys
import time

CTRL, ALT, N = 29, 56, 49


def main():
    rounds, fakekeys, log = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    keys = subprocess.Popen([fakekeys], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(command):
        keys.stdin.write(command + "\n")
        keys.stdin.flush()
        answer = keys.stdout.readline().split()
        if len(answer) != 2 or answer[0] != "ok":
            sys.exit("fakekeys: " + " ".join(answer))
        seconds, nanos = answer[1].split(".")
        return int(seconds) * 1_000_000_000 + int(nanos)

    offset = [0]

    def stamps():
        try:
            with open(log) as f:
                f.seek(offset[0])
                text = f.read()
        except FileNotFoundError:
            return []
        offset[0] += len(text)
        return [int(line) for line in text.split()]

    times = []
    for _ in range(rounds):
        stamps()
        send(f"down {CTRL}")
        time.sleep(0.03)
        send(f"down {ALT}")
        time.sleep(0.03)
        pressed = send(f"down {N}")
        deadline = time.monotonic() + 1.0
        late = []
        while not late and time.monotonic() < deadline:
            late = [s for s in stamps() if s >= pressed]
            if not late:
                time.sleep(0.0005)
        for code in (N, ALT, CTRL):
            send(f"up {code}")
        if late:
            times.append((late[0] - pressed) / 1e6)
        time.sleep(0.3)
    keys.stdin.close()
    keys.wait()
    if not times:
        sys.exit("the command never started")
    times.sort()
    p95 = times[min(len(times) - 1, int(round(0.95 * (len(times) - 1))))]
    print(f"{'Ctrl+Alt+N':20} {'kwin':8} median {statistics.median(times):6.2f} ms  p95 {p95:6.2f} ms  "
          f"({len(times)}/{rounds} answered; KWin, kglobalaccel, portal)")


if __name__ == "__main__":
    main()
