#!/usr/bin/env python3
"""Writes the PNG test images of tests/fixtures/png/ and their manifest, expected.txt.

    tools/make_png_fixtures.py [output-folder]

Every colour type at every bit depth it allows, with and without transparency, interlaced and
not, each row with another filter, from a pattern whose 8-bit RGBA result is worked out here
independently of any decoder; then images at and over the size limit and broken files.

expected.txt has one line per file:
    name width height fnv1a64-of-rgba [rgba-hex]   an image the loader must return (hex when small)
    name - - -                                     a file the loader must turn down
Python 3 standard library only; the output is the same on every run.
"""
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
W, H = 9, 7  # odd, and wider than 8 so that every interlace pass has pixels

GRAY, RGB, PALETTE, GRAY_ALPHA, RGBA = 0, 2, 3, 4, 6
CHANNELS = {GRAY: 1, RGB: 3, PALETTE: 1, GRAY_ALPHA: 2, RGBA: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def ihdr(width, height, depth, colour, interlace=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace))


SIGNATURE = b"\x89PNG\r\n\x1a\n"


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def filter_row(kind, row, prev, bpp):
    out = bytearray([kind])
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i] if prev else 0
        c = prev[i - bpp] if prev and i >= bpp else 0
        predictor = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
        out.append((x - predictor) & 0xFF)
    return bytes(out)


def pack(samples, depth):
    """One row of samples (already flattened over channels) as bytes."""
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def image_data(pixels, width, height, depth, channels, interlace):
    """The filtered scanlines: pixels[y][x] is a tuple of samples."""
    bpp = max(1, depth * channels // 8)
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    raw, filter_kind = bytearray(), 0
    for x0, y0, dx, dy in passes:
        xs, ys = range(x0, width, dx), range(y0, height, dy)
        if not xs or not ys:
            continue
        prev = None
        for y in ys:
            row = pack([s for x in xs for s in pixels[y][x]], depth)
            raw += filter_row(filter_kind % 5, row, prev, bpp)
            filter_kind += 1
            prev = row
    return bytes(raw)


def png(width, height, depth, colour, pixels, interlace=0, extra=b""):
    data = image_data(pixels, width, height, depth, CHANNELS[colour], interlace)
    return (SIGNATURE + ihdr(width, height, depth, colour, interlace) + extra +
            chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b""))


def scale(v, depth):
    """An integer sample of that depth as 8 bits, as a decoder must give it."""
    if depth == 16:
        return (v + 128) // 257  # the 16-bit patterns stay within 100 of a multiple of 257
    return v * 255 // ((1 << depth) - 1)


def sample(x, y, channel, depth):
    n = x + y * W + channel * 23
    if depth == 16:
        v8 = (n * 37 + 11) % 256
        return v8 * 257 + (n * 13 % 201) - 100 if 0 < v8 < 255 else v8 * 257
    return (n * 37 + 11) % (1 << depth)


def plain(colour, depth, transparent=False, interlace=False):
    """A pattern image in that format, and the RGBA a decoder must give for it."""
    channels = CHANNELS[colour]
    extra = b""
    if colour == PALETTE:
        entries = 1 << depth
        palette = [((i * 53) % 256, (i * 97 + 40) % 256, (255 - i * 31) % 256) for i in range(entries)]
        alphas = [(i * 71) % 256 for i in range(min(entries, 5))] if transparent else []
        extra = chunk(b"PLTE", b"".join(bytes(c) for c in palette))
        if alphas:
            extra += chunk(b"tRNS", bytes(alphas))
        pixels = [[(sample(x, y, 0, depth),) for x in range(W)] for y in range(H)]

        def rgba(px):
            i = px[0]
            return palette[i] + ((alphas[i] if i < len(alphas) else 255),)
    else:
        pixels = [[tuple(sample(x, y, c, depth) for c in range(channels)) for x in range(W)]
                  for y in range(H)]
        key = pixels[2][3]  # the colour made transparent by tRNS
        if transparent:
            if colour == GRAY:
                extra = chunk(b"tRNS", struct.pack(">H", key[0]))
            else:
                extra = chunk(b"tRNS", struct.pack(">HHH", *key))

        def rgba(px):
            s = [scale(v, depth) for v in px]
            if colour == GRAY:
                return (s[0], s[0], s[0], 0 if transparent and px == key else 255)
            if colour == GRAY_ALPHA:
                return (s[0], s[0], s[0], s[1])
            if colour == RGB:
                return (s[0], s[1], s[2], 0 if transparent and px == key else 255)
            return tuple(s)

    data = png(W, H, depth, colour, pixels, 1 if interlace else 0, extra)
    expected = b"".join(bytes(rgba(pixels[y][x])) for y in range(H) for x in range(W))
    return data, W, H, expected


def uniform_gray1(width, height):
    """A 1-bit image of alternating columns, for the size limit."""
    pixels = [[(x & 1,) for x in range(width)] for y in range(height)]
    data = png(width, height, 1, GRAY, pixels)
    expected = b"".join(bytes([255 * (x & 1)] * 3 + [255]) for y in range(height) for x in range(width))
    return data, expected


def fnv1a64(data):
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "tests", "fixtures", "png")
    os.makedirs(out, exist_ok=True)
    good, bad = [], []

    formats = [(GRAY, [1, 2, 4, 8, 16]), (RGB, [8, 16]), (PALETTE, [1, 2, 4, 8]),
               (GRAY_ALPHA, [8, 16]), (RGBA, [8, 16])]
    names = {GRAY: "gray", RGB: "rgb", PALETTE: "palette", GRAY_ALPHA: "gray-alpha", RGBA: "rgba"}
    for colour, depths in formats:
        for depth in depths:
            good.append((f"{names[colour]}-{depth}.png",) + plain(colour, depth))
            good.append((f"{names[colour]}-{depth}-interlaced.png",) +
                        plain(colour, depth, interlace=True))
            if colour in (GRAY, RGB, PALETTE):
                good.append((f"{names[colour]}-{depth}-trns.png",) + plain(colour, depth, True))

    one = png(1, 1, 8, RGBA, [[(10, 200, 30, 128)]])
    good.append(("1x1.png", one, 1, 1, bytes([10, 200, 30, 128])))
    for name, (w, h) in [("limit-wide.png", (8192, 1)), ("limit-tall.png", (1, 8192))]:
        data, expected = uniform_gray1(w, h)
        good.append((name, data, w, h, expected))
    for name, (w, h) in [("over-limit-wide.png", (8193, 1)), ("over-limit-tall.png", (1, 8193))]:
        bad.append((name, uniform_gray1(w, h)[0]))

    base, _, _, base_rgba = plain(RGBA, 8)
    # Complete pixels without the closing chunk still make a picture.
    good.append(("no-iend.png", base[:-12], W, H, base_rgba))
    # An ancillary chunk with a wrong checksum is skipped.
    text = chunk(b"tEXt", b"Comment\x00fixture")
    good.append(("bad-crc-text.png", base[:33] + text[:-1] + bytes([text[-1] ^ 0xFF]) + base[33:], W, H, base_rgba))

    idat = base.index(b"IDAT") - 4
    bad += [
        ("empty.png", b""),
        ("signature.png", b"\x89PNX" + base[4:]),
        ("signature-only.png", SIGNATURE),
        ("truncated-header.png", base[:20]),
        ("truncated.png", base[:idat + 8 + 40]),
        ("bad-crc-header.png", base[:29] + bytes([base[29] ^ 0xFF]) + base[30:]),
        ("zero-width.png", SIGNATURE + ihdr(0, 5, 8, RGBA) + base[33:]),
        ("bad-depth.png", SIGNATURE + ihdr(W, H, 4, RGB) + base[33:]),
        ("no-idat.png", base[:33] + chunk(b"IEND", b"")),
        ("bad-zlib.png", base[:33] + chunk(b"IDAT", b"\x78\x9c" + b"\xff" * 40) + chunk(b"IEND", b"")),
        ("short-data.png", base[:33] + chunk(b"IDAT", zlib.compress(b"\x00" * 20)) + chunk(b"IEND", b"")),
        # Declares 8192 x 8192 RGBA (256 MB) and carries a few bytes.
        ("huge-declared.png", SIGNATURE + ihdr(8192, 8192, 8, RGBA) +
         chunk(b"IDAT", zlib.compress(b"\x00" * 1000)) + chunk(b"IEND", b"")),
        # Declares the limit in both directions with data enough for one line.
        ("huge-declared-gray1.png", SIGNATURE + ihdr(8192, 8192, 1, GRAY) +
         chunk(b"IDAT", zlib.compress(b"\x00" * 1025)) + chunk(b"IEND", b"")),
        ("palette-missing.png", SIGNATURE + ihdr(W, H, 8, PALETTE) + base[33:]),
        # An ancillary chunk that declares 2 GB and carries eight bytes.
        ("huge-chunk.png", base[:33] + struct.pack(">I", 0x7FFFFFFF) + b"pCAL" + b"\x00" * 8),
    ]

    lines = []
    for name, data, w, h, expected in good:
        assert len(expected) == w * h * 4, name
        line = f"{name} {w} {h} {fnv1a64(expected):016x}"
        if w * h <= 256:
            line += " " + expected.hex()
        lines.append(line)
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    for name, data in bad:
        lines.append(f"{name} - - -")
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    with open(os.path.join(out, "expected.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
