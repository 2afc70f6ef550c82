#!/usr/bin/env python3
"""The delay from a joined player's mouse move to the host's game seeing it.

    net_mouse_delay.py IFACE PORT JOURNAL COUNT SECONDS

Run in the player's network namespace while the player's script moves the mouse by +3 and -3
pixels in turn, each move a while after the last. A packet socket on IFACE sees each move leave
the player (the first UDP packet to PORT that holds its mouse message; ENet's resends of it hold
the same move and are passed over); the host's journal JOURNAL (--record) gets an "m" line in
the turn its game sees the move. Prints "N MEDIAN P90 MAX" in ms for the first COUNT moves, or
what it had after SECONDS.
"""

import os
import re
import select
import socket
import struct
import sys
import time

ETH_P_ALL = 0x0003
PACKET_OUTGOING = 4
# The mouse messages of the two moves: kind 'M', dx and dy as little-endian int16, buttons.
MOVES = {+1: b"M" + struct.pack("<hhB", 3, 0, 0), -1: b"M" + struct.pack("<hhB", -3, 0, 0)}
JOURNAL_MOUSE = re.compile(rb"^\d+ m \d+ (\d+) \d+$")


def udp_payload(frame, port):
    """The UDP payload of an Ethernet frame to `port`, or None."""
    if len(frame) < 42 or frame[12:14] != b"\x08\x00" or frame[23] != 17:
        return None
    start = 14 + (frame[14] & 0x0F) * 4
    if struct.unpack_from("!H", frame, start + 2)[0] != port:
        return None
    return frame[start + 8 :]


class Journal:
    """The X of each mouse line the host's journal gets, with the time it was seen."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.partial = b""
        self.lines = []  # (time, x)

    def poll(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        now = time.monotonic()
        self.offset += len(data)
        text = self.partial + data
        *whole, self.partial = text.split(b"\n")
        for line in whole:
            m = JOURNAL_MOUSE.match(line)
            if m:
                self.lines.append((now, int(m.group(1))))


def main():
    iface, port, journal_path, count, seconds = sys.argv[1:6]
    port, count, seconds = int(port), int(count), float(seconds)
    sniffer = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    sniffer.bind((iface, 0))
    journal = Journal(journal_path)
    journal.poll()
    journal.lines.clear()  # what the host saw before the measuring began
    sent = []  # (time, direction)
    until = time.monotonic() + seconds
    while time.monotonic() < until and (len(sent) < count or len(journal.lines) < count):
        ready, _, _ = select.select([sniffer], [], [], 0.0005)
        if ready:
            frame, address = sniffer.recvfrom(65536)
            now = time.monotonic()
            payload = udp_payload(frame, port) if address[2] == PACKET_OUTGOING else None
            for direction, message in MOVES.items():
                if payload and message in payload and (not sent or sent[-1][1] != direction):
                    sent.append((now, direction))
        journal.poll()
    # The k-th move the player sent is the k-th the host saw: each moves X the way it went.
    seen = journal.lines
    delays = []
    for k, ((t_sent, direction), (t_seen, x)) in enumerate(zip(sent[:count], seen[:count])):
        if k > 0 and (x - seen[k - 1][1]) * direction <= 0:
            sys.exit("the host's journal and the player's moves do not pair up")
        delays.append((t_seen - t_sent) * 1000)
    if not delays:
        sys.exit("no move was seen")
    delays.sort()
    at = lambda q: delays[min(len(delays) - 1, int(q * len(delays)))]
    print(f"{len(delays)} {at(0.5):.1f} {at(0.9):.1f} {delays[-1]:.1f}")


if __name__ == "__main__":
    main()
