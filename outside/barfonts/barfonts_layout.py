"""The barcode fonts of the printer models, described.

One font per barcode type; the family name is the type's resource string.
Every font of a family shares one glyph layout (glyph ids are the glyph
handles the journal module's barcode renderer uses):

  0            .notdef
  1            the glyph of every character the family does not list (a box)
  2            an empty glyph
  3 .. 127     the glyphs an application types, by character (TYPED below);
               each draws its character and advances by the type's screen
               width, so that a typed run lies where the renderer looks for it
  128 ..       the bar glyphs (BARS below): the symbology's module pattern,
               ink from the origin across the whole advance, hanging from the
               baseline down to the type's bar height
  TEXT_BASE .. the human-readable glyphs (TEXT below), hanging from the
               baseline, narrower than the text advance

Module patterns are strings: '1' bar, '0' space, one character a module;
'n' and 'w' strings give narrow and wide elements, bar first, with the wide
element WIDE modules across.
"""

UNITS_PER_EM = 4096
WIDE = 2.5

FAMILIES = ["JAN8", "JAN13", "UPCA", "UPCE", "CODE39", "CODE128", "ITF", "NW7", "POSTAL"]

# type: (family name, family, has text line, screen width a, unit a, module divisor,
#        bar height as a fraction of the em, data bars shorter by this fraction)
TYPES = {
    300: ("ZORVA JAN8", "JAN8", True, 172, 103, 7, (1823, 2131), (43, 600)),
    301: ("ZORVA JAN8 S", "JAN8", True, 248, 149, 7, (1166, 1474), (163, 1474)),
    302: ("ZORVA JAN13", "JAN13", True, 120, 89, 7, (2286, 2591), (37, 600)),
    303: ("ZORVA JAN13 S", "JAN13", True, 200, 149, 7, (1166, 1474), (163, 1474)),
    304: ("ZORVA CODE39", "CODE39", False, 552, 412, 14.5, (12, 13), None),
    305: ("ZORVA CODE39 T", "CODE39", True, 404, 300, 14.5, (2, 3), None),
    306: ("ZORVA CODE39 C", "CODE39", False, 592, 412, 14.5, (12, 13), None),
    307: ("ZORVA CODE39 CT", "CODE39", True, 432, 300, 14.5, (2, 3), None),
    308: ("ZORVA CODE128", "CODE128", False, 234, 312, 11, (12, 13), None),
    309: ("ZORVA ITF", "ITF", False, 296, 228, 8, (12, 13), None),
    310: ("ZORVA ITF T", "ITF", True, 212, 164, 8, (2, 3), None),
    311: ("ZORVA ITF C", "ITF", False, 336, 228, 8, (12, 13), None),
    312: ("ZORVA ITF CT", "ITF", True, 240, 164, 8, (2, 3), None),
    313: ("ZORVA NW7", "NW7", False, 440, 312, 11, (12, 13), None),
    314: ("ZORVA NW7 T", "NW7", True, 320, 228, 11, (2, 3), None),
    315: ("ZORVA NW7 C", "NW7", False, 476, 312, 11, (12, 13), None),
    316: ("ZORVA NW7 CT", "NW7", True, 348, 228, 11, (2, 3), None),
    317: ("ZORVA POSTAL", "POSTAL", False, 1320, 1024, 6, (1, 1), None),
    318: ("ZORVA UPCA", "UPCA", True, 132, 89, 7, (2286, 2591), (37, 600)),
    319: ("ZORVA UPCE", "UPCE", True, 144, 89, 7, (2286, 2591), (37, 600)),
    320: ("ZORVA JAN8 2", "JAN8", True, 172, 103, 7, (1823, 2131), (43, 600)),
    321: ("ZORVA JAN13 2", "JAN13", True, 120, 89, 7, (2286, 2591), (37, 600)),
    322: ("ZORVA NW7 2", "NW7", False, 440, 312, 11, (12, 13), None),
    323: ("ZORVA NW7 T2", "NW7", True, 320, 228, 11, (2, 3), None),
    324: ("ZORVA NW7 C2", "NW7", False, 476, 312, 11, (12, 13), None),
    325: ("ZORVA NW7 CT2", "NW7", True, 348, 228, 11, (2, 3), None),
}

# The screen width of a typed character where it differs from the type's a.
WIDE_TYPED = {308: (lambda ch: 234 if ch.isdigit() else 468), 317: (lambda ch: 2640 if "A" <= ch <= "Z" else 1320)}

# The offset-table group of each type.
GROUPS = {300: 0, 320: 0, 302: 1, 318: 1, 319: 1, 321: 1, 301: 2, 303: 2}
for _t in range(304, 308):
    GROUPS[_t] = 3
GROUPS[308] = 4
for _t in range(309, 313):
    GROUPS[_t] = 5
for _t in list(range(313, 317)) + list(range(322, 326)):
    GROUPS[_t] = 6
GROUPS[317] = 7

DIGITS = "0123456789"
CAPITALS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def _run(first, chars):
    return {c: first + i for i, c in enumerate(chars)}


# The glyph an application types for a character, per family.
_digits_only = _run(3, DIGITS)
TYPED = {
    "JAN8": _digits_only,
    "JAN13": _digits_only,
    "UPCA": _digits_only,
    "UPCE": _digits_only,
    "ITF": _digits_only,
    "CODE39": {**_run(3, "_$%+-./"), **_run(10, DIGITS), **_run(20, CAPITALS)},
    "CODE128": _run(3, "".join(chr(c) for c in range(0x20, 0x7F))),
    "NW7": {**_run(3, "+,-./" + DIGITS + ":"), "$": 19, **_run(20, "ABCD")},
    "POSTAL": {**_run(3, DIGITS), "-": 13, **_run(14, CAPITALS)},
}

# The human-readable alphabet of each family, from TEXT_BASE on; ' ' (and
# CODE39's '_', the font's space) draw nothing.
TEXT_BASE = {"ITF": 236}
TEXT = {
    "JAN8": " " + DIGITS,
    "JAN13": " " + DIGITS,
    "UPCA": " " + DIGITS,
    "UPCE": " " + DIGITS,
    "ITF": " " + DIGITS,
    "CODE39": " " + DIGITS + CAPITALS + "-._$/+%",
    "CODE128": "",
    "NW7": " " + DIGITS + "-$:/.+ABCD",
    "POSTAL": "",
}
BLANK_TEXT = " _"


def text_base(family):
    return TEXT_BASE.get(family, 176)


# ---- Bar patterns ---------------------------------------------------------------

# JAN/EAN left-hand odd parity; the right-hand set is the complement, the
# even-parity set the right-hand set reversed.
JAN_A = ["0001101", "0011001", "0010011", "0111101", "0100011",
         "0110001", "0101111", "0111011", "0110111", "0001011"]


def _complement(p):
    return "".join("1" if c == "0" else "0" for c in p)


def jan_bars():
    """Bar glyphs 128..162: the empty place of the first digit (with the
    quiet zone, eleven modules), the guards, sets A, B and C."""
    bars = [("0" * 11, False), ("101", False), ("01010", False), ("101", False), ("010101", False)]
    bars += [(p, True) for p in JAN_A]
    bars += [(_complement(p)[::-1], True) for p in JAN_A]
    bars += [(_complement(p), True) for p in JAN_A]
    return bars  # (pattern, is a data bar)


# Interleaved 2 of 5 digits, narrow and wide.
ITF = ["nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"]


def itf_bars():
    """128 start, 129 stop, 130 + pair value: bars of the first digit, spaces of the second."""
    bars = ["nnnn", "wnn"]
    for v in range(100):
        a, b = ITF[v // 10], ITF[v % 10]
        bars.append("".join(a[k] + b[k] for k in range(5)))
    return bars


def code39_bars():
    """128 start and stop, 129 + value (0..42). Five bars (two wide) and four
    spaces (one wide); the four symbol characters have narrow bars and three
    wide spaces. Each glyph ends in a narrow gap."""
    wide_spaces = ["wwwn", "wwnw", "wnww", "nwww"]
    out = []
    for v in [-1] + list(range(43)):
        bars, spaces = list("nnnnn"), list("nnnn")
        if v >= 39:
            spaces = list(wide_spaces[v - 39])
        else:
            k = 0 if v < 0 else v if v < 10 else (v % 10 + 1) % 10
            bars = list(ITF[k])
            spaces[0 if v < 0 or v >= 30 else 1 if v < 10 else 2 if v < 20 else 3] = "w"
        elems = ""
        for k in range(5):
            elems += bars[k] + (spaces[k] if k < 4 else "n")
        out.append(elems)
    return out


# NW-7 by value (digits, - $ : / . + and A to D): four bars and three spaces,
# wide where the pattern has a 1, then a narrow gap.
NW7 = ["0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001",
       "0100100", "0110000", "1001000", "0001100", "0011000", "1000101", "1010001",
       "1010100", "0010101", "0011010", "0101001", "0001011", "0001110"]


def nw7_bars():
    return ["".join("w" if c == "1" else "n" for c in p) + "n" for p in NW7]


# CODE128 by symbol value: bar and space widths in modules, bar first.
CODE128 = [
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"]


def code128_bars():
    out = []
    for p in CODE128:
        out.append("".join(("1" if k % 2 == 0 else "0") * int(c) for k, c in enumerate(p)))
    return out


# The postal customer code's four-state bars: L long, A ascender, D
# descender, T timing; each bar one module, each followed by a one-module gap.
# 128 start, 129 stop, 130 + value: digits 0..9, '-' 10, CC1..CC8 11..18.
POSTAL = ["LD", "DL",
          "LTT", "LLT", "LDA", "DLA", "LAD", "LTL", "DAL", "ALD", "ADL", "TLL",
          "TLT", "DAT", "DTA", "ADT", "TDA", "ATD", "TAD", "TTL", "LLL"]


def postal_bars():
    return POSTAL


def expand(elements):
    """An n/w element string (bar first) as a module pattern of floats: a list
    of (start, width) bars in modules, and the total advance in modules."""
    x, bars = 0.0, []
    for k, e in enumerate(elements):
        w = WIDE if e == "w" else 1.0
        if k % 2 == 0:
            bars.append((x, w))
        x += w
    return bars, x


def modules(pattern):
    """A '1'/'0' module string as bars (start, width) and its advance."""
    bars, k = [], 0
    while k < len(pattern):
        if pattern[k] == "1":
            j = k
            while j < len(pattern) and pattern[j] == "1":
                j += 1
            bars.append((float(k), float(j - k)))
            k = j
        else:
            k += 1
    return bars, float(len(pattern))


# ---- Human-readable characters: 5 x 7 cells, an outline of our own ---------------

GLYPHS_5X7 = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11100", "10010", "10001", "10001", "10001", "10010", "11100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    "$": ["00100", "01111", "10100", "01110", "00101", "11110", "00100"],
    "/": ["00001", "00001", "00010", "00100", "01000", "10000", "10000"],
    "+": ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
    "%": ["11000", "11001", "00010", "00100", "01000", "10011", "00011"],
    ":": ["00000", "01100", "01100", "00000", "01100", "01100", "00000"],
    "?": ["01110", "10001", "00001", "00010", "00100", "00000", "00100"],
}
# Typed characters without a shape of their own draw a box.
BOX_5X7 = ["11111", "10001", "10001", "10001", "10001", "10001", "11111"]
