#!/usr/bin/env python3
"""Draws the demo publication's splash picture (config/ezsplash.ezh) and the picture of the
progress window (config/pwimg.ezh) as 24-bit BMP files: a salt marsh at dusk, sky, water and
reeds; and the note marker (config/note.gif). Deterministic, standard library only.

    python3 src/ui/tools/make_demo_pictures.py samples/demo/config
"""
import math
import struct
import sys
from pathlib import Path


def bmp(width, height, pixel):
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - width * 3)
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def marsh(width, height, seed):
    horizon = int(height * 0.55)
    sky_top, sky_low = (38, 52, 96), (238, 160, 96)
    water_hi, water_lo = (120, 110, 130), (40, 58, 80)
    reed = (52, 60, 34)
    sun_x, sun_y, sun_r = width * 0.68, horizon - height * 0.08, height * 0.11

    def reed_height(x):
        v = math.sin(x * 0.9 + seed) * 0.5 + math.sin(x * 0.23 + seed * 2) * 0.5
        return height * (0.16 + 0.10 * v) if (x * 7 + seed) % 5 else 0

    def pixel(x, y):
        if height - y < reed_height(x):
            return reed
        if y < horizon:
            c = mix(sky_top, sky_low, y / horizon)
            d = math.hypot(x - sun_x, y - sun_y)
            if d < sun_r:
                return mix((255, 226, 150), c, (d / sun_r) ** 4)
            return c
        c = mix(water_hi, water_lo, (y - horizon) / (height - horizon))
        if int(y * 1.7 + math.sin(x * 0.05) * 3) % 9 == 0:  # ripples
            c = mix(c, (230, 170, 110), 0.35)
        return c

    return pixel


def gif(width, height, palette, index):
    """A GIF of up to 8 colours; index(x, y) gives a pixel's palette entry (0 transparent).
    The LZW stream never grows its code size: a clear code comes before the table fills."""
    palette = (list(palette) + [(0, 0, 0)] * 8)[:8]
    clear, end, size = 8, 9, 4
    codes, run = [], 0
    for y in range(height):
        for x in range(width):
            if run == 0:
                codes.append(clear)
            codes.append(index(x, y))
            run = (run + 1) % 5
    codes.append(end)
    bits, nbits, data = 0, 0, bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF2, 0, 0))
    for r, g, b in palette:
        out += bytes((r, g, b))
    out += b"\x21\xF9\x04\x01\x00\x00\x00\x00"  # colour 0 is transparent
    out += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0) + bytes((3,))
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out += bytes((len(chunk),)) + chunk
    return bytes(out + b"\x00\x3B")


def note(x, y):
    """A yellow note with a folded corner and three ruled lines, 32 x 32."""
    if not (3 <= x <= 28 and 2 <= y <= 29):
        return 0
    if x + (29 - y) > 49:  # cut corner
        return 0
    if x in (3, 28) or y in (2, 29) or x + (29 - y) == 49:
        return 2  # outline
    if x >= 21 and (29 - y) >= 21 and x + (29 - y) < 49 and (x == 21 or (29 - y) == 21):
        return 2  # fold
    if y in (9, 14, 19, 24) and 7 <= x <= 24:
        return 3  # lines
    return 1


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "samples/demo/config")
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "ezsplash.ezh").write_bytes(bmp(480, 300, marsh(480, 300, 3)))
    # 2000 x 800 twips at 15 twips per pixel.
    (folder / "pwimg.ezh").write_bytes(bmp(133, 53, marsh(133, 53, 5)))
    # The note marker drawn beside annotated elements.
    (folder / "note.gif").write_bytes(
        gif(32, 32, [(255, 255, 255), (255, 236, 120), (150, 110, 20), (120, 140, 200)], note))


if __name__ == "__main__":
    main()
