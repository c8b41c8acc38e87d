#!/usr/bin/env python3
"""Writes a Windows icon file from square RGBA PNG images: the sizes up to 128 pixels as DIB
entries (32-bit colour with an AND mask, which every Windows and Wine reads), 256 as the PNG
itself, as Windows keeps its large icons.
Usage: make_ico.py out.ico image.png...
"""
import struct
import sys
import zlib


def read_png(path):
    """The image's width, height, rows (RGBA, or RGB for an image without alpha) and file of an
    8-bit, non-interlaced PNG; the Wine tests read the logo with it too."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or not channels or interlace != 0:
        sys.exit(f"{path}: only 8-bit RGB or RGBA without interlace is read")
    raw, stride = zlib.decompress(idat), width * channels
    rows, prior = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = prior[i]
            corner = prior[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + guess) & 255
        rows.append(bytes(line))
        prior = line
    return width, height, rows, data


def dib_entry(width, height, rows):
    """BITMAPINFOHEADER, BGRA pixels bottom row first, then a 1-bit AND mask of zeros."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(
        bytes(b for i in range(0, len(row), 4) for b in (row[i + 2], row[i + 1], row[i], row[i + 3]))
        for row in reversed(rows))
    mask_stride = (width + 31) // 32 * 4
    return header + pixels + bytes(mask_stride * height)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    entries = []
    for path in sys.argv[2:]:
        width, height, rows, png = read_png(path)
        if len(rows[0]) != width * 4:
            sys.exit(f"{path}: an icon needs an alpha channel")
        body = png if width >= 256 else dib_entry(width, height, rows)
        entries.append((width, height, body))
    entries.sort(key=lambda entry: entry[0])
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for width, height, body in entries:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(body), offset)
        offset += len(body)
    out += b"".join(body for _, _, body in entries)
    with open(sys.argv[1], "wb") as file:
        file.write(out)


if __name__ == "__main__":
    main()
