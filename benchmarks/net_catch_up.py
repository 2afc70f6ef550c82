#!/usr/bin/env python3
"""How long a late watcher takes to catch up with a session, seen from outside.

    net_catch_up.py PID STDERR SECONDS

PID is a headless watcher just started, STDERR the file its stderr goes to. It says "watching
the session" once the journal so far has arrived; then it replays that journal as fast as it
goes (a core busy) and, caught up, follows live at a small share of one. Prints "TRANSFER
REPLAY" in seconds: from now to the journal's arrival, and from there to the first tenth of a
second the watcher spent mostly waiting. Gives up after SECONDS.
"""

import os
import sys
import time

TICK = os.sysconf("SC_CLK_TCK")
WINDOW = 0.1  # seconds of CPU time looked at together
LIVE_SHARE = 0.3  # below this share of a core the watcher is taken to wait for the host


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def main():
    pid, stderr, seconds = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
    start = time.monotonic()
    joined = None
    busy = False
    last_time, last_cpu = start, cpu_seconds(pid)
    while time.monotonic() - start < seconds:
        time.sleep(0.01)
        if joined is None:
            with open(stderr, errors="replace") as f:
                if "watching the session" in f.read():
                    joined = time.monotonic()
            continue
        now = time.monotonic()
        if now - last_time < WINDOW:
            continue
        cpu = cpu_seconds(pid)
        share = (cpu - last_cpu) / (now - last_time)
        last_time, last_cpu = now, cpu
        if share >= LIVE_SHARE:
            busy = True
        elif busy or now - joined > 1:
            print(f"{joined - start:.2f} {now - joined:.2f}")
            return
    sys.exit("the watcher did not catch up in time")


if __name__ == "__main__":
    main()
