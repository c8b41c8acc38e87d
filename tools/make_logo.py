#!/usr/bin/env python3
"""Draws logo/logo.png: the demo's scene (a yellow star and an orange planet on its orbit over a
blue grid) under the name "Gravity Demo" in the program's own 8x16 font, scaled up.

    tools/make_logo.py [output.png]

Python 3 standard library only; the picture is the same on every run.
"""
import math
import os
import re
import struct
import sys
import zlib

WIDTH, HEIGHT = 512, 256
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Camera: behind and above the star, looking at it.
EYE = (0.0, 15.0, -47.0)
TARGET = (0.0, 0.0, 4.0)
FOCAL = 300.0
CENTRE = (256.0, 150.0)

GRID_STEP, GRID_HALF = 5.0, 50.0
ORBIT_RADIUS = 25.0
STAR_RADIUS, PLANET_RADIUS = 4.0, 2.0
PLANET_ANGLE = math.radians(232.0)  # measured from +x toward +z
TITLE, TITLE_SCALE, TITLE_TOP = "Gravity Demo", 3, 4


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(a):
    length = math.sqrt(dot(a, a))
    return (a[0] / length, a[1] / length, a[2] / length)


FORWARD = unit(sub(TARGET, EYE))
RIGHT = unit(cross((0.0, 1.0, 0.0), FORWARD))
UP = cross(FORWARD, RIGHT)


def project(p):
    d = sub(p, EYE)
    z = dot(d, FORWARD)
    return CENTRE[0] + FOCAL * dot(d, RIGHT) / z, CENTRE[1] - FOCAL * dot(d, UP) / z, z


def plane_point(px, py):
    """Where the ray through screen point (px, py) meets the plane y = 0, or None."""
    sx, sy = (px - CENTRE[0]) / FOCAL, (CENTRE[1] - py) / FOCAL
    ray = tuple(FORWARD[i] + sx * RIGHT[i] + sy * UP[i] for i in range(3))
    if ray[1] >= -1e-6:
        return None
    t = -EYE[1] / ray[1]
    return EYE[0] + t * ray[0], EYE[2] + t * ray[2], t


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def background(x, y):
    top, bottom = (2.0, 3.0, 12.0), (8.0, 14.0, 38.0)
    colour = mix(top, bottom, y / HEIGHT)
    # A sparse, fixed field of faint stars.
    h = (x * 73856093 ^ y * 19349663) & 0xFFFF
    if h < 9:
        colour = mix(colour, (200.0, 210.0, 255.0), 0.35 + h * 0.05)
    return colour


def grid_and_orbit(x, y):
    """Blue plane, grid lines and the orbit at pixel (x, y): colour to add."""
    hit = plane_point(x + 0.5, y + 0.5)
    if hit is None:
        return (0.0, 0.0, 0.0)
    gx, gz, dist = hit
    if abs(gx) > GRID_HALF or abs(gz) > GRID_HALF:
        return (0.0, 0.0, 0.0)
    # World units one pixel covers here, for lines one pixel wide at every distance.
    right, below = plane_point(x + 1.5, y + 0.5), plane_point(x + 0.5, y + 1.5)
    if right is None or below is None:
        return (0.0, 0.0, 0.0)
    footprint = max(math.hypot(right[0] - gx, right[1] - gz), math.hypot(below[0] - gx, below[1] - gz))
    fade = clamp(1.6 - dist / 70.0) * clamp((GRID_HALF - max(abs(gx), abs(gz))) / 6.0)
    colour = (6.0 * fade, 14.0 * fade, 55.0 * fade)  # the translucent plane itself

    def line(offset):
        return clamp(1.0 - abs(offset) / footprint)

    ox = gx - GRID_STEP * round(gx / GRID_STEP)
    oz = gz - GRID_STEP * round(gz / GRID_STEP)
    grid = max(line(ox), line(oz)) * fade
    colour = tuple(colour[i] + grid * (40.0, 95.0, 255.0)[i] * 0.75 for i in range(3))
    orbit = clamp(1.3 - abs(math.hypot(gx, gz) - ORBIT_RADIUS) / footprint) * clamp(fade + 0.3)
    colour = tuple(colour[i] + orbit * (255.0, 190.0, 120.0)[i] * 0.8 for i in range(3))
    return colour


def sphere(x, y, centre, radius):
    """Coverage and unit normal (toward the viewer) of a sphere drawn as a disk."""
    sx, sy, z = project(centre)
    r = FOCAL * radius / z
    dx, dy = (x + 0.5 - sx) / r, (y + 0.5 - sy) / r
    d = math.hypot(dx, dy)
    coverage = clamp((1.0 - d) * r + 0.5)
    nz = math.sqrt(max(0.0, 1.0 - min(d, 1.0) ** 2))
    normal = (dx, -dy, nz)
    return coverage, normal, d, r


STAR = (0.0, 0.0, 0.0)
PLANET = (ORBIT_RADIUS * math.cos(PLANET_ANGLE), 0.0, ORBIT_RADIUS * math.sin(PLANET_ANGLE))


def star(x, y, colour):
    coverage, normal, d, r = sphere(x, y, STAR, STAR_RADIUS)
    # Glow around the star, added under its disk.
    glow = math.exp(-max(0.0, d - 0.8) * 1.6) * 0.9
    colour = tuple(colour[i] + glow * (255.0, 200.0, 40.0)[i] for i in range(3))
    if coverage > 0.0:
        core = mix((255.0, 235.0, 0.0), (255.0, 255.0, 215.0), normal[2] ** 3)
        colour = mix(colour, core, coverage)
    return colour


def planet(x, y, colour):
    coverage, normal, _, _ = sphere(x, y, PLANET, PLANET_RADIUS)
    if coverage <= 0.0:
        return colour
    # Lit by the star: its direction as the viewer sees it.
    px, py, _ = project(PLANET)
    sx, sy, _ = project(STAR)
    light = unit((sx - px, py - sy, 40.0))
    lambert = clamp(dot(normal, light))
    shade = 0.18 + 0.82 * lambert
    lit = (255.0 * shade, 128.0 * shade, 0.0)
    return mix(colour, lit, coverage)


def load_font():
    text = open(os.path.join(ROOT, "platform", "font8x16.cpp")).read()
    rows = re.findall(r"\{((?:0x[0-9a-fA-F]{2},\s*){15}0x[0-9a-fA-F]{2})\}", text)
    return [[int(v, 16) for v in row.split(",")] for row in rows]


def title_mask():
    """Per pixel: 1 inside a letter of the title, 0 outside."""
    font = load_font()
    scale = TITLE_SCALE
    width = len(TITLE) * 8 * scale
    left = (WIDTH - width) // 2
    mask = {}
    for i, ch in enumerate(TITLE):
        glyph = font[ord(ch) - 32]
        for row in range(16):
            for col in range(8):
                if glyph[row] & (0x80 >> col):
                    # One pixel wider than the scaled stroke, for a bolder face.
                    for yy in range(scale):
                        for xx in range(scale + 1):
                            mask[(left + (i * 8 + col) * scale + xx, TITLE_TOP + row * scale + yy)] = 1
    return mask


def title(x, y, colour, mask):
    shadow = (x - 2, y - 2) in mask
    if (x, y) in mask:
        t = clamp((y - TITLE_TOP - 6) / (12.0 * TITLE_SCALE))
        return mix((255.0, 250.0, 210.0), (255.0, 170.0, 30.0), t)
    if shadow:
        return mix(colour, (0.0, 0.0, 0.0), 0.8)
    return colour


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "logo", "logo.png")
    mask = title_mask()
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            colour = background(x, y)
            colour = tuple(colour[i] + v for i, v in enumerate(grid_and_orbit(x, y)))
            colour = star(x, y, colour)
            colour = planet(x, y, colour)
            colour = title(x, y, colour, mask)
            row += [int(clamp(c, 0.0, 255.0) + 0.5) for c in colour]
        rows.append(row)
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    with open(out, "wb") as f:
        f.write(png(WIDTH, HEIGHT, rows))


if __name__ == "__main__":
    main()
