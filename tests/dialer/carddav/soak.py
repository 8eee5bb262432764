#!/usr/bin/env python3
"""Kill and restart at once: the dialer's sync (soak_client) of a new book
against quirkserver.py, whose PUTs take a while, is killed with SIGKILL at
random moments, mostly while its uploads are in flight, and started again
with no pause, so that the killed run's last PUTs land while the new one
lists and uploads. At the end, after runs that go through: every contact
is on the server once and in the book once, and a further sync finds
nothing to do.

  soak.py --client PATH [--rounds N] [--entries N] [--seed S]
"""

import argparse
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--client", required=True)
    p.add_argument("--rounds", type=int, default=int(os.environ.get("SOAK_ROUNDS", "12")))
    p.add_argument("--entries", type=int, default=100, help="new entries before each killed run")
    p.add_argument("--seed", type=int, default=int(os.environ.get("SOAK_SEED", time.time())))
    a = p.parse_args()
    rng = random.Random(a.seed)
    print("seed", a.seed)
    with tempfile.TemporaryDirectory(prefix="carddav-soak-") as tmp:
        port_file = os.path.join(tmp, "port")
        server = subprocess.Popen([sys.executable, os.path.join(HERE, "quirkserver.py"), "--port-file", port_file,
                                   "--quirk", "slow-put", "--put-delay", "0.15"])
        try:
            for _ in range(200):
                if os.path.exists(port_file):
                    break
                time.sleep(0.025)
            base = "http://127.0.0.1:%s" % open(port_file).read().strip()
            collection = base + "/c/"
            book = os.path.join(tmp, "home.bok")
            cmd = [a.client, book, collection]
            kills = 0
            for _ in range(a.rounds):
                run = subprocess.Popen(cmd + ["--add", str(a.entries)], stdout=subprocess.DEVNULL)
                time.sleep(rng.uniform(0.05, 1.2))
                if run.poll() is None:
                    run.send_signal(signal.SIGKILL)
                    kills += 1
                run.wait()
            outcomes = []
            for _ in range(3):
                done = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
                outcomes.append(done.stdout.strip())
                if done.returncode != 0:
                    print("a run after the kills failed:", done.stdout, done.stderr)
                    return 1
            cards = json.load(urllib.request.urlopen(base + "/_cards"))
            uids = [c["uid"] for c in cards.values()]
            count = subprocess.run(cmd, capture_output=True, text=True).stdout.strip()
            # The book: each contact is named once in its file.
            data = open(book, "rb").read()
            names = [w for w in data.replace(b"\0", b" ").split() if w.startswith(b"Soak")]
            print("kills %d, entries in the book %d (distinct %d), cards on the server %d, distinct UIDs %d; "
                  "last runs: %s; then: %s" % (kills, len(names), len(set(names)), len(cards), len(set(uids)),
                                              " | ".join(outcomes), count))
            ok = (len(names) == len(set(names)) == len(cards) == len(set(uids)) and len(cards) > 0
                  and count == "In step with the server.")
            print("no duplicate and no loss" if ok else "FAILED")
            return 0 if ok else 1
        finally:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    sys.exit(main())
