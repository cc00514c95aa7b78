#!/usr/bin/env python3
"""Writes the road benchmark's documents: the same pages as a page description
for the print command (.zvd) and as PostScript for Ghostscript (.ps).

Each page holds 200 lines, 50 grey rectangles, 20 filled and stroked Bezier
paths, and a triangle clip with 30 thick lines in it. Coordinates are device
pixels at 600 dpi on an A4 page (4960 x 7016); the PostScript side scales
them to points, so both sides draw the same figures.

usage: make_docs.py PAGES OUT_PREFIX   (writes OUT_PREFIX.zvd and OUT_PREFIX.ps)
"""
import random
import sys

W, H = 4960, 7016


def page_figures(seed):
    r = random.Random(seed)
    lines = [(r.randrange(100, W - 100), r.randrange(100, H - 100),
              r.randrange(100, W - 100), r.randrange(100, H - 100)) for _ in range(200)]
    rects = []
    for _ in range(50):
        x, y = r.randrange(100, W - 700), r.randrange(100, H - 700)
        rects.append((x, y, x + r.randrange(50, 600), y + r.randrange(50, 600),
                      r.randrange(0x40, 0xE0)))
    curves = []
    for _ in range(20):
        x, y = r.randrange(300, W - 900), r.randrange(300, H - 900)
        curves.append((x, y, x + 600, y - 200, x + 200, y + 800, x + 700, y + 600))
    tri = (1000, 4000, 4000, 4200, 2200, 6600)
    thick = [(r.randrange(600, 4400), r.randrange(3800, 6800),
              r.randrange(600, 4400), r.randrange(3800, 6800)) for _ in range(30)]
    return lines, rects, curves, tri, thick


def zvd_page(f):
    lines, rects, curves, tri, thick = f
    out = ["page", "  pen black 0"]
    out += ["  line %d %d %d %d" % l for l in lines]
    out.append("  pen none")
    for x0, y0, x1, y1, g in rects:
        out.append("  brush solid #%02X%02X%02X" % (g, g, g))
        out.append("  rect %d %d %d %d" % (x0, y0, x1, y1))
    out += ["  pen black 6", "  brush solid #A0A0A0"]
    for x, y, a, b, c, d, e, g in curves:
        out += ["  path", "    moveto %d %d" % (x, y),
                "    bezierto %d %d %d %d %d %d" % (a, b, c, d, e, g),
                "    close", "  strokefill"]
    out += ["  path", "    moveto %d %d" % tri[0:2], "    lineto %d %d %d %d" % tri[2:6],
            "    close", "  clip", "  pen black 24"]
    out += ["  line %d %d %d %d" % l for l in thick]
    out += ["  clip none", "end-page"]
    return "\n".join(out) + "\n"


def ps_page(f):
    lines, rects, curves, tri, thick = f
    # Device pixels to points, y upwards.
    out = ["%%Page: p p", "gsave 0.12 0.12 scale 1 -1 scale 0 -7016 translate",
           "0 setgray 0 setlinewidth"]
    out += ["%d %d moveto %d %d lineto stroke" % l for l in lines]
    for x0, y0, x1, y1, g in rects:
        out.append("%.4f setgray %d %d %d %d rectfill" % (g / 255.0, x0, y0, x1 - x0, y1 - y0))
    out.append("6 setlinewidth")
    for x, y, a, b, c, d, e, g in curves:
        out.append("newpath %d %d moveto %d %d %d %d %d %d curveto closepath "
                   "gsave 0.6275 setgray fill grestore 0 setgray stroke"
                   % (x, y, a, b, c, d, e, g))
    out.append("gsave newpath %d %d moveto %d %d lineto %d %d lineto closepath clip newpath"
               % tri)
    out.append("24 setlinewidth 0 setgray")
    out += ["%d %d moveto %d %d lineto stroke" % l for l in thick]
    out += ["grestore", "grestore showpage"]
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    pages, prefix = int(sys.argv[1]), sys.argv[2]
    figures = [page_figures(i) for i in range(min(pages, 10))]
    with open(prefix + ".zvd", "w") as z:
        z.write("document road benchmark\n")
        for i in range(pages):
            z.write(zvd_page(figures[i % len(figures)]))
        z.write("end-document\n")
    with open(prefix + ".ps", "w") as p:
        p.write("%%!PS-Adobe-3.0\n%%%%Pages: %d\n<< /PageSize [595.2 841.92] >> setpagedevice\n"
                % pages)
        for i in range(pages):
            p.write(ps_page(figures[i % len(figures)]))
        p.write("%%EOF\n")


if __name__ == "__main__":
    main()
