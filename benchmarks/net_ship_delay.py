#!/usr/bin/env python3
"""The delay from a mouse move on the player's machine to the duel's top ship moving on screens.

    net_ship_delay.py PLAYER_DISPLAY [HOST_DISPLAY] --count N [--seconds S]

Both displays are X servers (Xvfb) of one window each, the game's at scale 1 filling the screen,
in a duel's fight with the top ship at rest. Each trial waits until the ship has rested on every
screen for a while, then moves the player's mouse by one pixel through XTest, as a mouse of the
player's machine would (the window has captured the pointer: the motion reaches the game as the
device's), which sets the ship going; the time from that motion to the ship's column changing is
read off each screen's pixels, polled about every millisecond. A second one-pixel move the other
way stops the ship, and the next trial goes the other way, so the ship stays near the middle.

Without HOST_DISPLAY it is one game (a duel on one machine); with it, the player's window is a
peer joined to the host's. Prints one line a screen, "player N MEDIAN P90 MAX" and "host N
MEDIAN P90 MAX", in ms over the trials whose move the screen showed; what went wrong on stderr.
"""

import argparse
import ctypes
import random
import statistics
import sys
import time

X11 = ctypes.CDLL("libX11.so.6")
XTST = ctypes.CDLL("libXtst.so.6")
ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2

# The top ship's rows on the screen, and where the panel's frame ends on the left.
SHIP_TOP, SHIP_ROWS, FIELD_LEFT, WIDTH = 10, 42, 124, 640
# The ship rests this long on every screen before a trial starts, and then the move waits a
# random part of a frame more: the rest is seen from a frame's picture, and a move always the
# same time after one would meet the game's once-a-frame read at the same point every time.
REST = 0.3
FRAME = 1 / 18.2
# A screen that has not shown the move by then missed it.
LONGEST = 3.0


class XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.POINTER(ctypes.c_uint8)),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
    ]


X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X11.XDefaultRootWindow.restype = ctypes.c_ulong
X11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X11.XGetImage.restype = ctypes.POINTER(XImage)
X11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
X11.XGetSubImage.restype = ctypes.POINTER(XImage)
X11.XGetSubImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                             ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                             ctypes.POINTER(XImage), ctypes.c_int, ctypes.c_int]
X11.XFlush.argtypes = [ctypes.c_void_p]
XTST.XTestFakeRelativeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                              ctypes.c_ulong]


class Screen:
    """One X display: the top ship's column read off its pixels, and motion sent to it."""

    def __init__(self, name):
        self.name = name
        self.display = X11.XOpenDisplay(name.encode())
        if not self.display:
            sys.exit(f"net_ship_delay.py: cannot open the display {name}")
        self.root = X11.XDefaultRootWindow(self.display)
        self.image = X11.XGetImage(self.display, self.root, 0, SHIP_TOP, WIDTH, SHIP_ROWS,
                                   ALL_PLANES, Z_PIXMAP)

    def rows(self):
        """The pixels of the ship's rows right of the panel, 4 bytes each: a move of the ship
        changes them, nothing else does while nobody fires."""
        X11.XGetSubImage(self.display, self.root, 0, SHIP_TOP, WIDTH, SHIP_ROWS, ALL_PLANES,
                         Z_PIXMAP, self.image, 0, 0)
        image = self.image.contents
        line = image.bytes_per_line
        pixels = ctypes.string_at(image.data, line * SHIP_ROWS)
        return [pixels[y * line + 4 * FIELD_LEFT : y * line + WIDTH * 4] for y in range(SHIP_ROWS)]

    def column(self):
        """The leftmost column right of the panel where most of the ship's rows are lit (the
        stars behind it light one here and there); -1 when none is."""
        rows = self.rows()
        # Lit is anything but black.
        for x in range(WIDTH - FIELD_LEFT):
            at = 4 * x
            lit = sum(1 for r in rows if r[at] or r[at + 1] or r[at + 2])
            if lit >= 8:
                return x + FIELD_LEFT
        return -1

    def move(self, dx):
        XTST.XTestFakeRelativeMotionEvent(self.display, dx, 0, 0)
        X11.XFlush(self.display)


def rest(screens, until):
    """Waits until the ship stands on every screen for REST s; its columns, or None."""
    columns = [s.column() for s in screens]
    since = time.monotonic()
    while time.monotonic() < until:
        now_columns = [s.column() for s in screens]
        now = time.monotonic()
        if now_columns != columns or -1 in now_columns:
            columns, since = now_columns, now
        elif now - since >= REST:
            return columns
        time.sleep(0.002)
    return None


def trial(player, screens, direction):
    """One move: the delay until each screen showed it, in ms (None where it did not)."""
    before = [s.rows() for s in screens]
    player.move(direction)
    sent = time.monotonic()
    shown = [None] * len(screens)
    while None in shown and time.monotonic() - sent < LONGEST:
        for i, s in enumerate(screens):
            if shown[i] is None and s.rows() != before[i]:
                shown[i] = (time.monotonic() - sent) * 1000
    player.move(-direction)  # the ship stops
    return shown


def figures(delays):
    if not delays:
        return "0 - - -"
    delays = sorted(delays)
    p90 = delays[min(len(delays) - 1, int(0.9 * len(delays)))]
    return f"{len(delays)} {statistics.median(delays):.1f} {p90:.1f} {delays[-1]:.1f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("player")
    parser.add_argument("host", nargs="?")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seconds", type=float, default=120)
    args = parser.parse_args()
    player = Screen(args.player)
    screens = [player] + ([Screen(args.host)] if args.host else [])
    until = time.monotonic() + args.seconds
    delays = [[] for _ in screens]
    missed = 0
    for _ in range(args.count):
        columns = rest(screens, until)
        if columns is None:
            print("net_ship_delay.py: the ship did not come to rest in time", file=sys.stderr)
            break
        # Towards the middle of the field (x 128-580), so that no bound stops it.
        direction = 1 if columns[0] < 354 else -1
        time.sleep(random.uniform(0, FRAME))
        for i, d in enumerate(trial(player, screens, direction)):
            if d is None:
                missed += 1
            else:
                delays[i].append(d)
    if missed:
        print(f"net_ship_delay.py: {missed} moves not shown within {LONGEST} s", file=sys.stderr)
    print("player", figures(delays[0]))
    if args.host:
        print("host", figures(delays[1]))


if __name__ == "__main__":
    main()
