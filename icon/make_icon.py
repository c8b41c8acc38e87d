#!/usr/bin/env python3
"""Draws the window icon: a yellow star with an orange planet on a tilted orbit ring, on a
transparent background. Writes icon-16.png, icon-32.png and icon-48.png (8-bit RGBA) beside this
script. Standard library only, so it runs anywhere Python 3 does."""

import math
import os
import struct
import zlib

SIZES = (16, 32, 48)
SUPERSAMPLE = 8  # samples per pixel side, for smooth edges at every size

STAR = (255, 220, 40)
STAR_CORE = (255, 250, 200)
PLANET = (255, 128, 0)
RING = (120, 170, 255)

# Geometry in unit coordinates: (0, 0) top left, (1, 1) bottom right.
CENTRE = (0.5, 0.5)
STAR_RADIUS = 0.22
RING_RX, RING_RY, RING_TILT = 0.44, 0.17, math.radians(-25)
RING_WIDTH = 0.045
PLANET_ANGLE = math.radians(35)  # where on the ring the planet sits, in front of the star
PLANET_RADIUS = 0.1


def ring_point(angle):
    x, y = RING_RX * math.cos(angle), RING_RY * math.sin(angle)
    c, s = math.cos(RING_TILT), math.sin(RING_TILT)
    return CENTRE[0] + x * c - y * s, CENTRE[1] + x * s + y * c


def ring_distance(px, py):
    """Approximate distance from (px, py) to the ellipse, good enough for a thin stroke."""
    dx, dy = px - CENTRE[0], py - CENTRE[1]
    c, s = math.cos(-RING_TILT), math.sin(-RING_TILT)
    x, y = dx * c - dy * s, dx * s + dy * c
    f = math.hypot(x / RING_RX, y / RING_RY)
    if f == 0.0:
        return RING_RX
    gx, gy = 2 * x / RING_RX**2, 2 * y / RING_RY**2
    return abs(f * f - 1) / (math.hypot(gx, gy) or 1.0) * 0.5 * (1 + 1 / f)


def sample(px, py):
    """Colour and coverage (r, g, b, a) of one sample; later layers cover earlier ones."""
    colour = None
    # Back half of the ring (upper part of the tilted ellipse) lies behind the star.
    in_front = (py - CENTRE[1]) * math.cos(RING_TILT) - (px - CENTRE[0]) * math.sin(RING_TILT) > 0
    on_ring = ring_distance(px, py) < RING_WIDTH / 2
    if on_ring and not in_front:
        colour = RING
    r = math.hypot(px - CENTRE[0], py - CENTRE[1])
    if r < STAR_RADIUS:
        t = r / STAR_RADIUS
        colour = tuple(round(a + (b - a) * t) for a, b in zip(STAR_CORE, STAR))
    if on_ring and in_front:
        colour = RING
    qx, qy = ring_point(PLANET_ANGLE)
    d = math.hypot(px - qx, py - qy)
    if d < PLANET_RADIUS:
        shade = 1.0 - 0.35 * max(0.0, (px - qx + py - qy) / (2 * PLANET_RADIUS))
        colour = tuple(round(ch * shade) for ch in PLANET)
    return colour


def render(size):
    rows = []
    n = SUPERSAMPLE
    for y in range(size):
        row = bytearray()
        for x in range(size):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    c = sample((x + (sx + 0.5) / n) / size, (y + (sy + 0.5) / n) / size)
                    if c is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits:
                row += bytes(round(a / hits) for a in acc) + bytes([round(255 * hits / n**2)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for size in SIZES:
        with open(os.path.join(folder, f"icon-{size}.png"), "wb") as f:
            f.write(png(size, render(size)))


if __name__ == "__main__":
    main()
