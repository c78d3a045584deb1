#!/usr/bin/env python3
"""Draws the 32x32 RGBA application icon (icon-32.rgba) and a PNG of it for looking at.

A rounded square with a vertical blue gradient carries a white window outline: a solid top
bar and right edge around a translucent body crossed by a thin translucent cross.
"""
import struct
import sys
import zlib

SIZE = 32
TOP = (101, 117, 240)
BOTTOM = (58, 67, 165)


def inside_rounded(x, y, radius=6):
    cx = min(max(x + 0.5, radius), SIZE - radius)
    cy = min(max(y + 0.5, radius), SIZE - radius)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius ** 2


def blend(dst, rgb, alpha):
    return tuple(round(d * (1 - alpha) + c * alpha) for d, c in zip(dst, rgb))


def pixel(x, y):
    if not inside_rounded(x, y):
        return (0, 0, 0, 0)
    t = y / (SIZE - 1)
    rgb = tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM))
    white = (255, 255, 255)
    left, right, top, bottom = 7, 24, 8, 23
    if left <= x <= right and top <= y <= bottom:
        if y <= top + 2 or x >= right - 1:  # solid top bar and right edge
            rgb = white
        elif x == left or y == bottom:  # thin outline of the body
            rgb = blend(rgb, white, 0.85)
        elif x == (left + right) // 2 or y == (top + 3 + bottom) // 2:  # the cross
            rgb = blend(rgb, white, 0.55)
        else:  # translucent body
            rgb = blend(rgb, white, 0.3)
    return rgb + (255,)


def rgba_bytes():
    return bytes(c for y in range(SIZE) for x in range(SIZE) for c in pixel(x, y))


def png_bytes(raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + raw[y * SIZE * 4:(y + 1) * SIZE * 4] for y in range(SIZE))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    raw = rgba_bytes()
    assert len(raw) == 4096
    with open(f"{out}/icon-32.rgba", "wb") as f:
        f.write(raw)
    with open(f"{out}/icon-32.png", "wb") as f:
        f.write(png_bytes(raw))
