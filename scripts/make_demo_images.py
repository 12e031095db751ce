#!/usr/bin/env python3
"""Draws the demo publication's toolbar button images.

Every button image name.bmp comes in three files: name_e.bmp (enabled), name_d.bmp (disabled,
grey) and name.bmp (hot, outlined). They are 32 x 32 pixel, 24-bit BMP files on the mask colour
magenta (255, 0, 255), which the reader shows as transparent.

Usage: scripts/make_demo_images.py [OUTPUT_FOLDER]   (default: samples/demo/config)
"""

import math
import os
import struct
import sys

SIZE = 32
MASK = (255, 0, 255)

INK = (40, 40, 48)
BLUE = (40, 90, 190)
GREEN = (30, 140, 70)
RED = (200, 40, 40)
YELLOW = (245, 200, 40)
ORANGE = (230, 130, 30)
PAPER = (250, 250, 245)
TEAL = (20, 130, 140)


class Canvas:
    def __init__(self):
        self.px = [[MASK] * SIZE for _ in range(SIZE)]

    def put(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c, w=1):
        self.rect(x0, y0, x1, y0 + w - 1, c)
        self.rect(x0, y1 - w + 1, x1, y1, c)
        self.rect(x0, y0, x0 + w - 1, y1, c)
        self.rect(x1 - w + 1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c, w=2):
        steps = int(max(abs(x1 - x0), abs(y1 - y0), 1) * 2)
        for i in range(steps + 1):
            t = i / steps
            x = x0 + (x1 - x0) * t
            y = y0 + (y1 - y0) * t
            for dy in range(w):
                for dx in range(w):
                    self.put(int(round(x)) + dx - w // 2, int(round(y)) + dy - w // 2, c)

    def polygon(self, points, c):
        ys = [p[1] for p in points]
        for y in range(max(0, min(ys)), min(SIZE - 1, max(ys)) + 1):
            for x in range(SIZE):
                if inside(points, x + 0.5, y + 0.5):
                    self.put(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(SIZE):
            for x in range(SIZE):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def ring(self, cx, cy, r, w, c, start=0, end=360):
        for y in range(SIZE):
            for x in range(SIZE):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                a = math.degrees(math.atan2(cy - (y + 0.5), x + 0.5 - cx)) % 360
                in_arc = start <= a <= end if start <= end else (a >= start or a <= end)
                if r - w <= d <= r and in_arc:
                    self.put(x, y, c)

    def page(self, x0, y0, x1, y1):
        self.rect(x0, y0, x1, y1, PAPER)
        self.frame(x0, y0, x1, y1, INK)
        for y in range(y0 + 4, y1 - 2, 4):
            self.rect(x0 + 3, y, x1 - 3, y, (150, 150, 160))


def inside(points, x, y):
    result = False
    n = len(points)
    for i in range(n):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        if (y0 > y) != (y1 > y):
            if x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                result = not result
    return result


def arrow(c, direction, colour, x0=4, x1=27, y=16):
    """A thick horizontal arrow pointing left or right."""
    if direction == "right":
        c.rect(x0, y - 3, x1 - 9, y + 3, colour)
        c.polygon([(x1 - 10, y - 9), (x1 + 1, y), (x1 - 10, y + 9)], colour)
    else:
        c.rect(x0 + 9, y - 3, x1, y + 3, colour)
        c.polygon([(x0 + 10, y - 9), (x0 - 1, y), (x0 + 10, y + 9)], colour)


def triangle(c, direction, colour, x, y=16, h=9):
    if direction == "right":
        c.polygon([(x, y - h), (x + h, y), (x, y + h)], colour)
    else:
        c.polygon([(x + h, y - h), (x, y), (x + h, y + h)], colour)


def magnifier(c, cx, cy, r, colour=INK):
    c.disc(cx, cy, r, (200, 225, 250))
    c.ring(cx, cy, r, 2, colour)
    c.line(cx + r * 0.7, cy + r * 0.7, cx + r * 0.7 + 7, cy + r * 0.7 + 7, colour, 3)


def database(c, x0, y0, x1, y1, colour):
    c.rect(x0, y0 + 3, x1, y1 - 3, colour)
    cx = (x0 + x1) / 2 + 0.5
    rx = (x1 - x0) / 2 + 0.5
    for y in (y0 + 3, y1 - 3, (y0 + y1) // 2):
        for x in range(x0, x1 + 1):
            dy = 3 * math.sqrt(max(0.0, 1 - ((x + 0.5 - cx) / rx) ** 2))
            c.put(x, int(y + dy), PAPER if y != y0 + 3 else colour)
    c.disc(cx, y0 + 3.5, 0, colour)
    for x in range(x0, x1 + 1):
        dy = 3 * math.sqrt(max(0.0, 1 - ((x + 0.5 - cx) / rx) ** 2))
        for y in range(int(y0 + 3 - dy), int(y0 + 3 + dy) + 1):
            c.put(x, y, (120, 160, 230))


# A 5 x 7 font for the few letters the icons use.
FONT = {
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
    "#": ["01010", "11111", "01010", "01010", "11111", "01010", "00000"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "?": ["01110", "10001", "00010", "00100", "00100", "00000", "00100"],
}


def letter(c, ch, x, y, colour, scale=2):
    for row, bits in enumerate(FONT[ch]):
        for col, bit in enumerate(bits):
            if bit == "1":
                c.rect(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                       y + row * scale + scale - 1, colour)


def draw(name):
    c = Canvas()
    if name == "quit":
        c.rect(9, 4, 22, 28, (140, 90, 50))
        c.frame(9, 4, 22, 28, INK)
        c.disc(19, 17, 1.5, YELLOW)
        c.line(4, 16, 14, 16, RED, 3)
        c.polygon([(2, 16), (7, 11), (7, 21)], RED)
    elif name == "pagesetup":
        c.page(5, 3, 22, 28)
        c.disc(23, 22, 7, (120, 120, 130))
        c.disc(23, 22, 3, MASK)
        c.ring(23, 22, 7, 2, INK)
    elif name == "print":
        c.page(9, 3, 23, 14)
        c.rect(3, 13, 28, 24, (150, 150, 160))
        c.frame(3, 13, 28, 24, INK)
        c.rect(8, 20, 24, 29, PAPER)
        c.frame(8, 20, 24, 29, INK)
        c.disc(25, 16, 1.2, GREEN)
    elif name == "preview":
        c.page(3, 3, 20, 28)
        magnifier(c, 19, 17, 7)
    elif name == "copy":
        c.page(3, 3, 18, 21)
        c.page(12, 10, 28, 29)
    elif name == "selectall":
        c.page(6, 4, 25, 28)
        for x in range(3, 29, 4):
            c.rect(x, 2, x + 1, 2, BLUE)
            c.rect(x, 29, x + 1, 29, BLUE)
        for y in range(2, 30, 4):
            c.rect(3, y, 3, y + 1, BLUE)
            c.rect(28, y, 28, y + 1, BLUE)
    elif name == "find":
        c.page(3, 3, 22, 28)
        magnifier(c, 17, 14, 8, BLUE)
    elif name == "home":
        c.polygon([(16, 3), (30, 16), (2, 16)], RED)
        c.rect(6, 16, 26, 28, (235, 220, 180))
        c.frame(6, 16, 26, 28, INK)
        c.rect(13, 20, 19, 28, (140, 90, 50))
    elif name == "back":
        arrow(c, "left", BLUE)
    elif name == "forward":
        arrow(c, "right", BLUE)
    elif name == "nextleaf":
        c.page(3, 4, 17, 27)
        triangle(c, "right", GREEN, 18)
    elif name == "prevleaf":
        c.page(14, 4, 28, 27)
        triangle(c, "left", GREEN, 4)
    elif name == "nextpage":
        triangle(c, "right", GREEN, 5)
        triangle(c, "right", GREEN, 16)
    elif name == "prevpage":
        triangle(c, "left", GREEN, 6)
        triangle(c, "left", GREEN, 17)
    elif name == "jumpleaf":
        c.page(13, 3, 29, 28)
        c.line(3, 16, 14, 16, ORANGE, 3)
        c.polygon([(17, 16), (10, 9), (10, 23)], ORANGE)
    elif name == "jumppage":
        c.page(5, 3, 26, 28)
        letter(c, "#", 11, 9, ORANGE)
    elif name == "stop":
        pts = []
        for k in range(8):
            a = math.radians(22.5 + 45 * k)
            pts.append((round(16 + 13 * math.cos(a)), round(16 + 13 * math.sin(a))))
        c.polygon(pts, RED)
        c.rect(9, 14, 22, 17, PAPER)
    elif name == "refresh":
        c.ring(16, 16, 12, 4, GREEN, 60, 360)
        c.polygon([(17, 0), (27, 7), (16, 12)], GREEN)
    elif name == "dbsearch":
        database(c, 4, 4, 20, 28, BLUE)
        magnifier(c, 21, 16, 6)
    elif name == "searchpage":
        c.page(3, 3, 21, 28)
        c.rect(6, 8, 18, 11, PAPER)
        c.frame(6, 8, 18, 11, BLUE)
        magnifier(c, 21, 18, 6, BLUE)
    elif name == "fulltext":
        letter(c, "T", 2, 4, INK, 3)
        magnifier(c, 19, 18, 7, TEAL)
    elif name == "firstresult":
        c.rect(5, 7, 8, 25, BLUE)
        triangle(c, "left", BLUE, 10)
    elif name == "prevresult":
        triangle(c, "left", BLUE, 10)
    elif name == "nextresult":
        triangle(c, "right", BLUE, 12)
    elif name == "lastresult":
        triangle(c, "right", BLUE, 12)
        c.rect(23, 7, 26, 25, BLUE)
    elif name == "allrecords":
        for y in (5, 12, 19, 26):
            c.rect(4, y - 1, 7, y + 2, BLUE)
            c.rect(10, y, 28, y + 1, INK)
    elif name == "lastresults":
        c.page(3, 3, 22, 28)
        letter(c, "T", 7, 8, TEAL)
        c.line(21, 22, 29, 22, TEAL, 3)
        c.polygon([(31, 22), (25, 16), (25, 28)], TEAL)
    elif name == "ftprev":
        letter(c, "T", 18, 9, TEAL, 2)
        triangle(c, "left", TEAL, 3)
    elif name == "ftnext":
        letter(c, "T", 3, 9, TEAL, 2)
        triangle(c, "right", TEAL, 18)
    elif name == "note":
        c.polygon([(4, 4), (28, 4), (28, 20), (20, 28), (4, 28)], YELLOW)
        c.polygon([(28, 20), (20, 20), (20, 28)], ORANGE)
        for y in (9, 14, 19):
            c.rect(8, y, 23 if y < 19 else 17, y, INK)
    elif name == "highlight":
        c.rect(2, 20, 29, 26, (255, 240, 90))
        c.polygon([(8, 18), (20, 4), (26, 10), (14, 22)], ORANGE)
        c.polygon([(8, 18), (14, 22), (6, 24)], INK)
    elif name == "bookmark":
        c.polygon([(8, 2), (24, 2), (24, 29), (16, 21), (8, 29)], RED)
    elif name == "managenotes":
        c.polygon([(2, 2), (20, 2), (20, 20), (2, 20)], (230, 190, 40))
        c.polygon([(10, 10), (29, 10), (29, 29), (10, 29)], YELLOW)
        c.frame(10, 10, 29, 29, ORANGE)
        c.rect(14, 16, 25, 16, INK)
        c.rect(14, 21, 25, 21, INK)
    elif name == "managebookmarks":
        c.polygon([(4, 2), (14, 2), (14, 24), (9, 19), (4, 24)], (150, 40, 40))
        c.polygon([(12, 6), (22, 6), (22, 29), (17, 24), (12, 29)], RED)
        c.rect(25, 8, 29, 9, INK)
        c.rect(25, 14, 29, 15, INK)
        c.rect(25, 20, 29, 21, INK)
    elif name == "toolbar":
        c.rect(2, 4, 29, 27, PAPER)
        c.frame(2, 4, 29, 27, INK)
        c.rect(3, 5, 28, 10, BLUE)
        for x in (5, 12, 19):
            c.rect(x, 6, x + 4, 9, PAPER)
    elif name == "toolbarpos":
        c.rect(2, 4, 29, 27, PAPER)
        c.frame(2, 4, 29, 27, INK)
        c.rect(3, 5, 8, 26, BLUE)
        c.line(12, 16, 24, 16, ORANGE, 3)
        c.polygon([(27, 16), (21, 10), (21, 22)], ORANGE)
    elif name == "about":
        c.disc(16, 16, 14, BLUE)
        letter(c, "i", 11, 8, PAPER, 2)
    else:
        raise ValueError(name)
    return c


def hot(px):
    """The drawing with a warm outline round it, for the button under the mouse."""
    glow = (255, 190, 40)
    out = [row[:] for row in px]
    for y in range(SIZE):
        for x in range(SIZE):
            if px[y][x] != MASK:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < SIZE and 0 <= ny < SIZE and px[ny][nx] != MASK:
                    out[y][x] = glow
                    break
    return out


def grey(colour):
    if colour == MASK:
        return colour
    g = int(0.3 * colour[0] + 0.59 * colour[1] + 0.11 * colour[2])
    g = 140 + g * 90 // 255
    return (g, g, g)


def write_bmp(path, pixels):
    row_bytes = (SIZE * 3 + 3) & ~3
    data = bytearray()
    for y in range(SIZE - 1, -1, -1):
        row = bytearray()
        for r, g, b in pixels[y]:
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


NAMES = [
    "quit", "pagesetup", "print", "preview", "copy", "selectall", "find", "home", "back",
    "forward", "nextleaf", "prevleaf", "nextpage", "prevpage", "jumpleaf", "jumppage", "stop",
    "refresh", "dbsearch", "searchpage", "fulltext", "firstresult", "prevresult", "nextresult",
    "lastresult", "allrecords", "lastresults", "ftprev", "ftnext", "note", "highlight",
    "bookmark", "managenotes", "managebookmarks", "toolbar", "toolbarpos", "about",
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "samples", "demo",
                                                            "config")
    os.makedirs(out, exist_ok=True)
    for name in NAMES:
        px = draw(name).px
        write_bmp(os.path.join(out, name + "_e.bmp"), px)
        write_bmp(os.path.join(out, name + "_d.bmp"), [[grey(c) for c in row] for row in px])
        write_bmp(os.path.join(out, name + ".bmp"), hot(px))
    print("%d images written to %s" % (3 * len(NAMES), os.path.normpath(out)))


if __name__ == "__main__":
    main()
