"""Pictures of the 640x480 screen as RGB(A) bytes, and what the browser test looks for in them.

The native program's screenshots are 8-bit RGB PNGs; the page's picture() is RGBA. Both are
read into the same shape, so one rule finds the laser beam in either.
"""

import struct
import zlib

WIDTH, HEIGHT = 640, 480
WHITE = (255, 255, 255)

# The practice battle starts the ship at x 130, its top at y 439; its beams rise in columns
# beside its middle. Stars are single pixels and the enemy flies far above, so a white run
# this long in these columns is a beam and nothing else.
SHIP_COLUMNS = range(120, 191)
ABOVE_SHIP = 439
BEAM_RUN = 40


class Picture:
    def __init__(self, data, channels):
        assert len(data) == WIDTH * HEIGHT * channels, "a picture of %d bytes" % len(data)
        self.data = data
        self.channels = channels

    def rgb(self, x, y):
        o = (y * WIDTH + x) * self.channels
        return tuple(self.data[o : o + 3])


def _unfilter(raw, width, height, bpp):
    stride = width * bpp
    out = bytearray()
    prev = bytearray(stride)
    p = 0
    for _ in range(height):
        kind = raw[p]
        line = bytearray(raw[p + 1 : p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        out += line
        prev = line
    return bytes(out)


def png_pixels(data, what="the PNG"):
    """The width, height, channels and rows of an 8-bit RGB or RGBA, non-interlaced PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is no PNG" % what)
    pos, idat = 8, b""
    width = height = channels = 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind, body = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6) or body[12] != 0:
                raise ValueError("%s: only 8-bit RGB(A) without interlace is read" % what)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    return width, height, channels, _unfilter(zlib.decompress(idat), width, height, channels)


def read_png(path):
    """The game's screenshot: an 8-bit RGB or RGBA PNG of 640x480."""
    with open(path, "rb") as f:
        width, height, channels, data = png_pixels(f.read(), path)
    if (width, height) != (WIDTH, HEIGHT):
        raise ValueError("%s is %dx%d" % (path, width, height))
    return Picture(data, channels)


def beam_columns(picture):
    """The columns above the ship holding a white run of BEAM_RUN pixels or more."""
    found = []
    for x in SHIP_COLUMNS:
        run = 0
        for y in range(ABOVE_SHIP):
            run = run + 1 if picture.rgb(x, y) == WHITE else 0
            if run >= BEAM_RUN:
                found.append(x)
                break
    return found
