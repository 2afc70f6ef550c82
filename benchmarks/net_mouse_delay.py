#!/usr/bin/env python3
"""The delay from a joined player's mouse move to the host's game seeing it.

    net_mouse_delay.py IFACE PORT JOURNAL COUNT SECONDS

Run in the player's network namespace while the player's script moves the mouse 1 pixel to the
right at a time, each move a while after the last. A packet socket on IFACE sees each move
leave the player (the first UDP packet to PORT with its mouse message under a new reliable
sequence number of ENet; resends keep the number and are passed over); the host's journal
JOURNAL (--record) gets an "m" line in the turn its game sees the move, one line for all the
moves a resend lets through together (its X says how many). Prints "N MEDIAN P90 MAX" in ms for
the first COUNT moves, or what it had after SECONDS.
"""

import re
import select
import socket
import struct
import sys
import time

ETH_P_ALL = 0x0003
PACKET_OUTGOING = 4
# ENet's reliable command with the move's mouse message: its sequence number (2 bytes), the
# message's length (2 bytes, big-endian), then kind 'M', dx and dy as little-endian int16 and
# the buttons.
MOVE = b"\x00\x06M" + struct.pack("<hhB", 1, 0, 0)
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
        self.x = None  # the X of the last mouse line
        self.base = 320  # and of the last one before the measuring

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
                self.x = int(m.group(1))


def seen_moves(journal):
    """How many moves the host has seen since the measuring began."""
    if not journal.lines:
        return 0
    return journal.lines[-1][1] - journal.base


def main():
    iface, port, journal_path, count, seconds = sys.argv[1:6]
    port, count, seconds = int(port), int(count), float(seconds)
    sniffer = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    sniffer.bind((iface, 0))
    journal = Journal(journal_path)
    journal.poll()
    journal.lines.clear()  # what the host saw before the measuring began
    # The pointer starts at the screen's centre.
    journal.base = journal.x if journal.x is not None else 320
    sent = []  # the time each move left the player
    sequences = set()
    until = time.monotonic() + seconds
    while time.monotonic() < until and (len(sent) < count or seen_moves(journal) < count):
        ready, _, _ = select.select([sniffer], [], [], 0.0005)
        if ready:
            frame, address = sniffer.recvfrom(65536)
            now = time.monotonic()
            payload = udp_payload(frame, port) if address[2] == PACKET_OUTGOING else None
            at = payload.find(MOVE) if payload else -1
            while at >= 2:  # a resend may share the packet with a new move
                if payload[at - 2 : at] not in sequences:
                    sequences.add(payload[at - 2 : at])
                    sent.append(now)
                at = payload.find(MOVE, at + 1)
        journal.poll()
    # The moves in the order the host saw them, each line counting for the pixels it moved.
    seen = []
    x = journal.base
    for t, line_x in journal.lines:
        seen += [t] * (line_x - x)
        x = line_x
    delays = [(t_seen - t_sent) * 1000 for t_sent, t_seen in zip(sent[:count], seen[:count])]
    if not delays:
        sys.exit("no move was seen")
    delays.sort()
    at = lambda q: delays[min(len(delays) - 1, int(q * len(delays)))]
    print(f"{len(delays)} {at(0.5):.1f} {at(0.9):.1f} {delays[-1]:.1f}")


if __name__ == "__main__":
    main()
