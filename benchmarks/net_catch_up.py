#!/usr/bin/env python3
"""How long a late watcher takes to catch up with a session, seen from outside.

    net_catch_up.py PID STDERR SECONDS

PID is a headless watcher just started, STDERR the file its stderr goes to. It says "watching
the session" once the journal's head has arrived; then it plays the journal so far as it comes,
as fast as it goes (a core busy) and, caught up, follows live at a small share of one. Prints
"JOINED CATCH-UP" in seconds: from now to the head's arrival, and from there to the first 20
ms the watcher spent mostly waiting (the rest of the transfer and the replay together). Gives
up after SECONDS.
"""

import os
import sys
import time

WINDOW = 0.02  # seconds looked at together
LIVE_SHARE = 0.3  # below this share of a core the watcher is taken to wait for the host


def cpu_seconds(pid):
    # The scheduler's own count, in ns: the clock ticks of /proc/PID/stat are too coarse.
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e9


def main():
    pid, stderr, seconds = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
    start = time.monotonic()
    joined = None
    last_time, last_cpu = start, cpu_seconds(pid)
    while time.monotonic() - start < seconds:
        time.sleep(0.002)
        if joined is None:
            with open(stderr, errors="replace") as f:
                if "watching the session" in f.read():
                    joined = last_time = time.monotonic()
                    last_cpu = cpu_seconds(pid)
            continue
        now = time.monotonic()
        if now - last_time < WINDOW:
            continue
        cpu = cpu_seconds(pid)
        share = (cpu - last_cpu) / (now - last_time)
        last_time, last_cpu = now, cpu
        if share < LIVE_SHARE:
            print(f"{joined - start:.2f} {now - joined:.2f}")
            return
    sys.exit("the watcher did not catch up in time")


if __name__ == "__main__":
    main()
