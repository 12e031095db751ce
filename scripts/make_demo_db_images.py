#!/usr/bin/env python3
"""Draws the demo database's pictures: one PNG per bird in samples/demo/library/images/db and the
placeholder picture samples/demo/config/dummy.gif. Standard library only."""
import math
import os
import struct
import sys
import zlib

REPO = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
BIRDS = {
    "redshank": ((200, 60, 40), (120, 100, 80)),
    "avocet": ((20, 20, 20), (250, 250, 250)),
    "egret": ((240, 200, 40), (255, 255, 255)),
    "brent": ((30, 30, 30), (90, 90, 100)),
    "curlew": ((140, 110, 70), (180, 150, 110)),
    "oystercatcher": ((240, 90, 20), (20, 20, 20)),
    "harrier": ((110, 70, 40), (200, 180, 150)),
    "shelduck": ((200, 40, 40), (240, 240, 240)),
    "dunlin": ((60, 60, 60), (170, 140, 110)),
    "lapwing": ((30, 90, 60), (240, 240, 240)),
}
SIZE = 96


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def bird(accent, body):
    sky = (202, 215, 255)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            px = sky if y < 64 else (120, 150, 90)
            if (x - 44) ** 2 / 900 + (y - 52) ** 2 / 324 <= 1:
                px = body
            if (x - 68) ** 2 + (y - 34) ** 2 <= 100:
                px = body
            if 76 <= x <= 92 and abs(y - 36 - (x - 76) * 0.15) <= 1.5:
                px = accent
            if 40 <= x <= 44 and 68 <= y <= 84 or 48 <= x <= 52 and 68 <= y <= 84:
                px = accent
            if (x - 70) ** 2 + (y - 31) ** 2 <= 4:
                px = (0, 0, 0)
            row.append(px)
        rows.append(row)
    return rows


def gif(path, width, height, pixel):
    """A GIF with a four-colour palette; the LZW stream sends a clear code before every two
    pixels, so every code stays three bits wide."""
    palette = bytes([202, 215, 255, 120, 120, 120, 255, 255, 255, 0, 0, 0])
    codes = []
    for y in range(height):
        for x in range(width):
            if len(codes) % 3 == 0:
                codes.append(4)
            codes.append(pixel(x, y))
    codes.append(5)
    bits, nbits, out = 0, 0, bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += 3
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    blocks = b"".join(bytes([len(out[i:i + 255])]) + bytes(out[i:i + 255]) for i in range(0, len(out), 255))
    data = (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0) + palette
            + b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x02" + blocks + b"\x00;")
    with open(path, "wb") as f:
        f.write(data)


def main():
    images = os.path.join(REPO, "samples", "demo", "library", "images", "db")
    os.makedirs(images, exist_ok=True)
    for name, (accent, body) in BIRDS.items():
        png(os.path.join(images, name + ".png"), bird(accent, body))
    def question(x, y):
        d = math.hypot(x - 24, y - 24)
        return 1 if 14 <= d <= 18 else (3 if abs(x - y) < 2 and d < 14 else 0)
    gif(os.path.join(REPO, "samples", "demo", "config", "dummy.gif"), 48, 48, question)


main()
