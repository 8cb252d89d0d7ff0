#!/usr/bin/env python3
"""Draws INTRO.BMP, the start-up notice's picture: a recordable disc over a night-blue
gradient with a fan of light, stored as an 8-bit palettised Windows BMP (40-byte header,
256-entry colour table, bottom-up rows). Usage: make_intro_bmp.py OUTPUT"""

import math
import struct
import sys

WIDTH, HEIGHT = 176, 288

# Palette: a 6 x 7 x 6 colour cube (252 entries) and four greys.
LEVELS_R = [0, 51, 102, 153, 204, 255]
LEVELS_G = [0, 42, 85, 128, 170, 212, 255]
LEVELS_B = [0, 51, 102, 153, 204, 255]
PALETTE = [(r, g, b) for r in LEVELS_R for g in LEVELS_G for b in LEVELS_B]
PALETTE += [(32, 32, 32), (96, 96, 96), (160, 160, 160), (224, 224, 224)]
assert len(PALETTE) == 256

BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def quantise(value, levels, threshold):
    step = levels[1] - levels[0]
    v = value + (threshold - 0.5) * step
    index = int(round(v / step))
    return max(0, min(len(levels) - 1, index))


def palette_index(rgb, x, y):
    t = (BAYER[y % 4][x % 4] + 0.5) / 16.0
    r = quantise(rgb[0], LEVELS_R, t)
    g = quantise(rgb[1], LEVELS_G, t)
    b = quantise(rgb[2], LEVELS_B, t)
    return (r * len(LEVELS_G) + g) * len(LEVELS_B) + b


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def hue(h):
    """A soft rainbow colour for the disc's sheen, h in [0, 1)."""
    r = 0.5 + 0.5 * math.cos(2 * math.pi * (h + 0.0))
    g = 0.5 + 0.5 * math.cos(2 * math.pi * (h + 0.33))
    b = 0.5 + 0.5 * math.cos(2 * math.pi * (h + 0.67))
    return (255 * r, 255 * g, 255 * b)


def pixel(x, y):
    # Background: night blue at the top to teal at the bottom, with a fan of light.
    t = y / (HEIGHT - 1)
    colour = mix((12, 24, 70), (20, 110, 130), t)
    cx, cy = WIDTH / 2, 112
    dx, dy = x - cx, y - cy
    angle = math.atan2(dy, dx)
    ray = max(0.0, math.cos(angle * 9)) ** 6 * max(0.0, 1 - math.hypot(dx, dy) / 260)
    colour = mix(colour, (120, 170, 230), 0.35 * ray)

    # The disc.
    radius = 72
    d = math.hypot(dx, dy)
    if d <= radius:
        if d < 9:
            return mix(colour, (230, 235, 245), 0.15)  # the hole shows the background
        if d < 26:
            face = (214, 220, 232) if d > 11 else (150, 156, 172)
        else:
            base = mix((226, 230, 240), (160, 178, 210), (d - 26) / (radius - 26))
            sheen = hue((angle / (2 * math.pi)) * 2 + d / 90)
            strength = 0.45 * (max(0.0, math.cos(angle * 2 - 0.8)) ** 2)
            face = mix(base, sheen, strength)
        if radius - d < 1.5:
            face = (90, 100, 130)
        return face

    # A second, smaller disc below, half hidden by the frame of a case.
    cx2, cy2 = WIDTH / 2, 238
    d2 = math.hypot(x - cx2, y - cy2)
    if 40 < y < 282 and abs(x - cx2) < 62 and y > 196:
        edge = abs(x - cx2) > 59 or y > 279 or y < 199
        if edge:
            return (200, 210, 225)
        if d2 < 48 and d2 > 6:
            return mix((180, 192, 214), hue(math.atan2(y - cy2, x - cx2) / math.pi), 0.25)
        return mix(colour, (40, 60, 90), 0.5)
    return colour


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    row_bytes = (WIDTH + 3) & ~3
    rows = []
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up
        row = bytearray(palette_index(pixel(x, y), x, y) for x in range(WIDTH))
        row += b"\0" * (row_bytes - WIDTH)
        rows.append(bytes(row))
    pixels = b"".join(rows)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    with open(sys.argv[1], "wb") as out:
        out.write(file_header + info + table + pixels)


if __name__ == "__main__":
    main()
