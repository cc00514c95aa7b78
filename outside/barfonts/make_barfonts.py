#!/usr/bin/env python3
"""Builds the barcode fonts from barfonts_layout.py, and the journal module's
glyph tables from the same layout.

  make_barfonts.py --fonts FOLDER       one TrueType font per barcode type
  make_barfonts.py --tables FILE        the C++ glyph-handle, text-glyph and
                                        ink-offset tables
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import barfonts_layout as L  # noqa: E402

GLYPH_COUNT = 256
BAR_BASE = 128


def bar_patterns(family):
    """The family's bar glyphs from BAR_BASE on: (bars [(start, width)] in
    modules, advance in modules, data bar)."""
    out = []
    if family in ("JAN8", "JAN13", "UPCA", "UPCE"):
        for p, data in L.jan_bars():
            bars, adv = L.modules(p)
            out.append((bars, adv, data))
    elif family == "CODE128":
        for p in L.code128_bars():
            bars, adv = L.modules(p)
            out.append((bars, adv, False))
    elif family == "POSTAL":
        for p in L.postal_bars():
            out.append(([(2.0 * k, 1.0, kind) for k, kind in enumerate(p)], 2.0 * len(p), False))
    else:
        source = {"ITF": L.itf_bars, "CODE39": L.code39_bars, "NW7": L.nw7_bars}[family]()
        for e in source:
            bars, adv = L.expand(e)
            out.append((bars, adv, False))
    return out


def text_width_1024(t):
    """The human-readable glyph's width in 1/1024 em, and its height."""
    family = L.TYPES[t][1]
    ua = L.TYPES[t][4]
    gn, gd = L.TYPES[t][6]
    d = 1024.0 * (1 - gn / gd)  # the room under the bars
    if t in (300, 320, 301, 303):
        h = 0.9 * d  # the line starts beside the guards, under the shorter data bars
    elif family in ("JAN13", "UPCA", "UPCE"):
        h = 0.75 * d
    else:
        h = 0.72 * d
    w = min(0.8 * ua, h * 5 / 7)
    return w, h


# ---- The fonts ---------------------------------------------------------------------

def cells(pen, rows, x0, y_top, w, h):
    """Draws a 5 x 7 cell shape with its top-left at (x0, y_top), y up."""
    cw, ch = w / 5.0, h / 7.0
    for r, row in enumerate(rows):
        c = 0
        while c < 5:
            if row[c] == "1":
                e = c
                while e < 5 and row[e] == "1":
                    e += 1
                rect(pen, x0 + c * cw, y_top - (r + 1) * ch, x0 + e * cw, y_top - r * ch)
                c = e
            else:
                c += 1


def rect(pen, x0, y0, x1, y1):
    x0, y0, x1, y1 = (int(round(v)) for v in (x0, y0, x1, y1))
    if x1 <= x0 or y1 <= y0:
        return
    # Clockwise, as TrueType fills.
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def build_font(t, path):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib.tables import ttProgram

    name, family, has_text, screen_a, unit_a, divisor, (gn, gd), short = L.TYPES[t]
    upm = L.UNITS_PER_EM
    unit = unit_a * upm / 1024.0 if t != 317 else float(upm)
    module = unit / divisor
    bar_h = upm * gn / gd
    short_h = upm * short[0] / short[1] if short else 0.0

    names = [".notdef", "unlisted", "empty"] + ["g%d" % i for i in range(3, GLYPH_COUNT)]
    glyphs, advances = {}, {}

    def put(i, draw, adv):
        pen = TTGlyphPen(None)
        draw(pen)
        glyphs[names[i]] = pen.glyph()
        advances[names[i]] = (int(round(adv)), 0)

    nothing = lambda pen: None  # noqa: E731
    for i in range(GLYPH_COUNT):
        put(i, nothing, 0)
    typed_h = upm * 0.6
    box_adv = screen_a * upm / 1024.0

    def typed_shape(rows, adv):
        w = min(0.8 * adv, typed_h * 5 / 7)
        return lambda pen: cells(pen, rows, (adv - w) / 2, typed_h, w, typed_h)

    put(1, typed_shape(L.BOX_5X7, box_adv), box_adv)
    put(2, nothing, box_adv)
    for ch, gid in L.TYPED[family].items():
        a = L.WIDE_TYPED[t](ch) if t in L.WIDE_TYPED else screen_a
        adv = a * upm / 1024.0
        rows = L.GLYPHS_5X7.get(ch)
        if ch in L.BLANK_TEXT:
            put(gid, nothing, adv)
        else:
            put(gid, typed_shape(rows or L.BOX_5X7, adv), adv)

    for k, (bars, adv_modules, data) in enumerate(bar_patterns(family)):
        gid = BAR_BASE + k

        def draw(pen, bars=bars, data=data):
            for b in bars:
                x0, wm = b[0] * module, b[1] * module
                if family == "POSTAL":
                    kind = b[2]
                    top, bottom = {"L": (0, 1), "A": (0, 2 / 3.0), "D": (1 / 3.0, 1),
                                   "T": (1 / 3.0, 2 / 3.0)}[kind]
                    rect(pen, x0, -bar_h * bottom, x0 + wm, -bar_h * top)
                else:
                    h = bar_h - short_h if data else bar_h
                    rect(pen, x0, -h, x0 + wm, 0)
        put(gid, draw, adv_modules * module)

    if has_text:
        w_1024, h_1024 = text_width_1024(t)
        w, h = w_1024 * upm / 1024.0, h_1024 * upm / 1024.0
        for k, ch in enumerate(L.TEXT[family]):
            gid = L.text_base(family) + k
            rows = L.GLYPHS_5X7.get(ch)
            if ch in L.BLANK_TEXT or rows is None:
                put(gid, nothing, w)
            else:
                put(gid, lambda pen, rows=rows: cells(pen, rows, 0, 0, w, h), w)

    # A one-instruction program (on the box, a glyph with an outline) keeps
    # the rasteriser's own hinter, which does nothing here, rather than an
    # automatic one that would move the bar edges.
    prog = ttProgram.Program()
    prog.fromBytecode(b"\xb0\x00\x21")  # PUSHB[0] 0, POP
    glyphs["unlisted"].program = prog

    fb = FontBuilder(upm, isTTF=True)
    fb.setupGlyphOrder(names)
    cmap = {}
    for c in range(0x20, 0x7F):
        cmap[c] = names[L.TYPED[family].get(chr(c), 1)]
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    # The left side bearing is each outline's own left edge, which the
    # rasteriser lines up with the origin plus the bearing.
    glyf = fb.font["glyf"]
    for n in names:
        g = glyf[n]
        g.recalcBounds(glyf)
        advances[n] = (advances[n][0], getattr(g, "xMin", 0) if g.numberOfContours else 0)
    fb.setupHorizontalMetrics(advances)
    descent = int(upm * 1.1)
    fb.setupHorizontalHeader(ascent=int(upm * 0.8), descent=-descent)
    fb.setupNameTable({"familyName": name, "styleName": "Regular",
                       "uniqueFontIdentifier": name + " Regular",
                       "fullName": name, "psName": name.replace(" ", "-"),
                       "version": "Version 1.0"})
    fb.setupOS2(sTypoAscender=int(upm * 0.8), sTypoDescender=-descent, sTypoLineGap=0,
                usWinAscent=int(upm * 0.8), usWinDescent=descent,
                achVendID="ZORV", ulCodePageRange1=1, usDefaultChar=0x20)
    fb.setupPost(keepGlyphNames=False)
    fb.setupMaxp()
    fb.font["maxp"].maxSizeOfInstructions = len(prog.getBytecode())
    fb.font["head"].flags |= 1 << 3  # integer pixel sizes
    fb.save(path)


def font_file(t):
    return L.TYPES[t][0].lower().replace(" ", "_") + ".ttf"


# ---- The tables ----------------------------------------------------------------------

def tables_text():
    fams = ["NONE"] + L.FAMILIES
    char_glyph = []
    text_glyph = []
    for f in fams:
        row = [1] * 256
        trow = [0] * 256
        if f != "NONE":
            for ch, gid in L.TYPED[f].items():
                row[ord(ch)] = gid
            for k, ch in enumerate(L.TEXT[f]):
                trow[ord(ch)] = L.text_base(f) + k
        char_glyph.append(row)
        text_glyph.append(trow)
    group_family = {0: "JAN8", 1: "JAN13", 2: "JAN8", 3: "CODE39", 4: "CODE128", 5: "ITF",
                    6: "NW7", 7: "POSTAL"}
    front = [[0] * 256 for _ in range(8)]
    back = [[0] * 256 for _ in range(8)]
    for g in range(8):
        fam = group_family[g]
        # Bar glyphs carry their ink from the origin across the advance: no
        # front offset, the back offset the whole advance in modules.
        for k, (_, adv, _) in enumerate(bar_patterns(fam)):
            back[g][BAR_BASE + k - 1] = int(round(adv))
        # Text glyphs are narrower than their advance and are centred in it:
        # the offsets are in the text base width b, the advance of a character.
        text_types = [t for t, v in L.TYPES.items() if L.GROUPS[t] == g and v[2]]
        if text_types:
            t = text_types[0]
            b = L.TYPES[t][4]
            w, _ = text_width_1024(t)
            for k, ch in enumerate(L.TEXT[fam]):
                gid = L.text_base(fam) + k
                front[g][gid - 1] = int(round((b - w) / 2))
                back[g][gid - 1] = int(round((b + w) / 2))

    def table(name, ctype, rows, label):
        s = "const %s %s[%d][256] = {\n" % (ctype, name, len(rows))
        for i, row in enumerate(rows):
            s += "    // %s\n    {\n" % label(i)
            for k in range(0, 256, 16):
                s += "        " + ", ".join(str(v) for v in row[k:k + 16]) + ",\n"
            s += "    },\n"
        return s + "};\n"

    out = ("// Generated by outside/barfonts/make_barfonts.py from the barcode fonts'\n"
           "// layout (outside/barfonts/barfonts_layout.py): the same description builds\n"
           "// the fonts, so the tables and the fonts' glyphs agree. Do not edit; run\n"
           "//   outside/barfonts/make_barfonts.py --tables journal/barcode_tables.cpp\n"
           "// clang-format off\n"
           "#include \"barcode.h\"\n\n"
           "// The glyph an application types for each character code, per family\n"
           "// (BARFAMILY order); 1 for a character the family does not list.\n")
    out += table("g_abBarCharGlyph", "BYTE", char_glyph, lambda i: fams[i])
    out += ("\n// The human-readable glyph of each character of a text line, per family;\n"
            "// 0 for a character the line never holds.\n")
    out += table("g_abBarTextGlyph", "BYTE", text_glyph, lambda i: fams[i])
    out += ("\n// The ink offsets inside each glyph's advance, by glyph handle - 1, per\n"
            "// group: from the front (escapements 0 and 2700) and from the back (900\n"
            "// and 1800). Bars count in modules, text in the text base width.\n")
    out += table("wBarFrontOffset", "WORD", front, lambda i: "group %d" % i)
    out += "\n" + table("wBarBackOffset", "WORD", back, lambda i: "group %d" % i)
    out += "// clang-format on\n"
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--fonts")
    ap.add_argument("--tables")
    ap.add_argument("--check-tables", help="fail when FILE differs from the tables")
    a = ap.parse_args()
    if a.fonts:
        os.makedirs(a.fonts, exist_ok=True)
        for t in sorted(L.TYPES):
            build_font(t, os.path.join(a.fonts, font_file(t)))
    if a.tables:
        with open(a.tables, "w") as f:
            f.write(tables_text())
    if a.check_tables:
        with open(a.check_tables) as f:
            if f.read() != tables_text():
                sys.stderr.write("%s is out of date: run make_barfonts.py --tables %s\n"
                                 % (a.check_tables, a.check_tables))
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
