#!/usr/bin/env python3
"""Makes the sample document's pictures: small PNG files written with zlib.

photo.png    24-bit colour: a sky, a sun, hills and a lake, with noise
scan.png     1-bit: a scanned-looking page of lines of "words", speckled
shade.png    8-bit grey: a soft round shade
badge.png    4-bit palette: a striped badge in a few colours
"""
import math
import os
import random
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, depth, colour_type, rows, palette=None):
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    raw = b"".join(b"\x00" + r for r in rows)
    out += chunk(b"IDAT", zlib.compress(raw, 9))
    out += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


def pack(bits, depth):
    per = 8 // depth
    out = bytearray()
    for i in range(0, len(bits), per):
        v = 0
        for k in range(per):
            v <<= depth
            if i + k < len(bits):
                v |= bits[i + k]
        out.append(v)
    return bytes(out)


def photo(w, h, rnd):
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            t = y / h
            r, g, b = 90 + 120 * t, 150 + 70 * t, 235 - 30 * t  # sky
            d = math.hypot(x - 0.72 * w, y - 0.25 * h)
            if d < 0.09 * w:
                r, g, b = 255, 230, 120  # the sun
            elif d < 0.14 * w:
                k = (d - 0.09 * w) / (0.05 * w)
                r, g, b = r + (255 - r) * (1 - k), g + (220 - g) * (1 - k), b * k + 160 * (1 - k)
            hill = 0.55 * h + 0.08 * h * math.sin(x / w * 7.0) + 0.04 * h * math.sin(x / w * 17.0)
            if y > hill:
                k = (y - hill) / h
                r, g, b = 60 - 40 * k, 120 - 50 * k, 50 - 20 * k
            if y > 0.8 * h:
                k = (y - 0.8 * h) / (0.2 * h)
                r, g, b = 40 + 30 * k, 80 + 40 * k, 140 + 60 * k  # the lake
            n = rnd.uniform(-10, 10)
            row += bytes(max(0, min(255, int(v + n))) for v in (r, g, b))
        rows.append(bytes(row))
    return rows


def scan(w, h, rnd):
    page = [[0] * w for _ in range(h)]  # 1: paper
    for y in range(h):
        for x in range(w):
            page[y][x] = 1
    line_h, top = 14, 10
    while top + 8 < h - 8:
        x = 12 + rnd.randrange(0, 6)
        while x < w - 20:
            word = rnd.randrange(10, 40)
            for yy in range(top, top + 7):
                for xx in range(x, min(x + word, w - 12)):
                    if rnd.random() < 0.85:
                        page[yy][xx] = 0
            x += word + rnd.randrange(5, 9)
        top += line_h
    for _ in range(w * h // 150):  # speckles of the scanner
        page[rnd.randrange(h)][rnd.randrange(w)] ^= 1
    return [pack(r, 1) for r in page]


def shade(w, h):
    rows = []
    for y in range(h):
        rows.append(bytes(int(255 * min(1.0, math.hypot(x - w / 2, y - h / 2) / (w / 2)))
                          for x in range(w)))
    return rows


def badge(w, h):
    palette = [(255, 255, 255), (200, 30, 30), (30, 90, 200), (250, 200, 0), (20, 20, 20)]
    rows = []
    for y in range(h):
        bits = []
        for x in range(w):
            d = math.hypot(x - w / 2, y - h / 2)
            if d > w / 2 - 1:
                bits.append(0)
            elif d > w / 2 - 4:
                bits.append(4)
            else:
                bits.append(1 + ((x + y) // 6) % 3)
        rows.append(pack(bits, 4))
    return rows, palette


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    rnd = random.Random(14)
    write_png(os.path.join(here, "photo.png"), 160, 120, 8, 2, photo(160, 120, rnd))
    write_png(os.path.join(here, "scan.png"), 240, 160, 1, 0, scan(240, 160, rnd))
    write_png(os.path.join(here, "shade.png"), 64, 64, 8, 0, shade(64, 64))
    rows, palette = badge(48, 48)
    write_png(os.path.join(here, "badge.png"), 48, 48, 4, 3, rows, palette)


if __name__ == "__main__":
    main()
