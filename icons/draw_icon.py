#!/usr/bin/env python3
"""Draws the application icon: icon-32.rgba (compiled in), PNGs for the hicolor theme, and an SVG.

A rounded square with a vertical blue gradient carries a white window outline: a solid top
bar and right edge around a translucent body crossed by a thin translucent cross. Shapes are
defined on a 32-unit grid and sampled 4x4 per pixel, so every size looks the same.
"""
import os
import struct
import sys
import zlib

TOP = (101, 117, 240)
BOTTOM = (58, 67, 165)
WHITE = (255, 255, 255)
RADIUS = 6.0
# Window outline on the 32-unit grid: x from 7 to 25, y from 8 to 24.
LEFT, RIGHT, UPPER, LOWER = 7.0, 25.0, 8.0, 24.0
BAR = 3.0      # height of the solid top bar
EDGE = 2.0     # width of the solid right edge
LINE = 1.0     # width of the translucent outline and cross


def in_rounded_square(u, v):
    cx = min(max(u, RADIUS), 32 - RADIUS)
    cy = min(max(v, RADIUS), 32 - RADIUS)
    return (u - cx) ** 2 + (v - cy) ** 2 <= RADIUS ** 2


def colour_at(u, v):
    """Colour and coverage (0 or 1) at a point of the 32-unit grid."""
    if not in_rounded_square(u, v):
        return (0, 0, 0), 0.0
    t = v / 32
    rgb = tuple(a + (b - a) * t for a, b in zip(TOP, BOTTOM))
    if LEFT <= u < RIGHT and UPPER <= v < LOWER:
        mid_x = (LEFT + RIGHT - EDGE) / 2
        mid_y = (UPPER + BAR + LOWER) / 2
        if v < UPPER + BAR or u >= RIGHT - EDGE:
            alpha = 1.0
        elif u < LEFT + LINE or v >= LOWER - LINE:
            alpha = 0.85
        elif abs(u - mid_x) < LINE / 2 or abs(v - mid_y) < LINE / 2:
            alpha = 0.55
        else:
            alpha = 0.3
        rgb = tuple(c * (1 - alpha) + w * alpha for c, w in zip(rgb, WHITE))
    return rgb, 1.0


def rgba_bytes(size, samples=4):
    out = bytearray()
    scale = 32 / size
    for y in range(size):
        for x in range(size):
            acc = [0.0, 0.0, 0.0]
            cover = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples) * scale
                    v = (y + (sy + 0.5) / samples) * scale
                    rgb, a = colour_at(u, v)
                    cover += a
                    for i in range(3):
                        acc[i] += rgb[i] * a
            n = samples * samples
            if cover == 0:
                out += bytes(4)
            else:
                out += bytes(round(c / cover) for c in acc) + bytes([round(255 * cover / n)])
    return bytes(out)


def png_bytes(raw, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + raw[y * size * 4:(y + 1) * size * 4] for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def svg_text():
    mid_x = (LEFT + RIGHT - EDGE) / 2
    mid_y = (UPPER + BAR + LOWER) / 2
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <defs>
    <linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="rgb{TOP}"/>
      <stop offset="1" stop-color="rgb{BOTTOM}"/>
    </linearGradient>
  </defs>
  <rect width="32" height="32" rx="{RADIUS:g}" fill="url(#bg)"/>
  <rect x="{LEFT:g}" y="{UPPER:g}" width="{RIGHT - LEFT:g}" height="{LOWER - UPPER:g}" fill="#fff" fill-opacity="0.3"/>
  <rect x="{LEFT:g}" y="{UPPER:g}" width="{LINE:g}" height="{LOWER - UPPER:g}" fill="#fff" fill-opacity="0.85"/>
  <rect x="{LEFT:g}" y="{LOWER - LINE:g}" width="{RIGHT - LEFT:g}" height="{LINE:g}" fill="#fff" fill-opacity="0.85"/>
  <rect x="{mid_x - LINE / 2:g}" y="{UPPER:g}" width="{LINE:g}" height="{LOWER - UPPER:g}" fill="#fff" fill-opacity="0.55"/>
  <rect x="{LEFT:g}" y="{mid_y - LINE / 2:g}" width="{RIGHT - LEFT:g}" height="{LINE:g}" fill="#fff" fill-opacity="0.55"/>
  <rect x="{LEFT:g}" y="{UPPER:g}" width="{RIGHT - LEFT:g}" height="{BAR:g}" fill="#fff"/>
  <rect x="{RIGHT - EDGE:g}" y="{UPPER:g}" width="{EDGE:g}" height="{LOWER - UPPER:g}" fill="#fff"/>
</svg>
"""


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    here = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    raw32 = rgba_bytes(32)
    assert len(raw32) == 4096
    write(f"{here}/icon-32.rgba", raw32)
    for size in (32, 48, 128):
        write(f"{here}/hicolor/{size}x{size}/apps/com.zelto.pavrin.png", png_bytes(rgba_bytes(size), size))
    write(f"{here}/hicolor/scalable/apps/com.zelto.pavrin.svg", svg_text().encode())
