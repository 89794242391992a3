#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets: the kinds of request the tests
send, one small stream per file.  Protocol seeds start with the environment
byte of protocol_target.h (1 BATCH, 2 laserjet, 4 one file, 8 landscape,
64 svg).

The protocol seeds ps_session* are not made here: they are the request
stream of a vxhost run script that sends the PostScript settings ("z" "p")
before its printgraphs, captured from descriptor 15, behind environment bytes
0, 4, 8 and 64.

A few protocol seeds come a second time as <name>_failing, with the
allocation-failure bit (16) and the number of the allocation that fails, so
that the fuzzer mutates streams in which memory runs out.

Usage: make_seeds.py OUTDIR   (writes OUTDIR/<target>/<name>)"""
import os
import struct
import sys


def i(*v):
    return struct.pack("=%di" % len(v), *v)


def r(*v):
    return struct.pack("=%df" % len(v), *v)


def s(text):
    b = text.encode()
    return i(len(b)) + b


INIT = b"M" + i(4) + r(0, 1, 24, -470)
XS, YS = [0.1, 0.5, 0.9, 0.2], [0.1, 0.8, 0.3, 0.6]
SQUARE = r(*XS) + r(*YS)
OPTS_PS = "-1 -1 0 -1 -1 0 0 0 postscript '' out.ps '' letter"
OPTS_LJ = "1 -1 0 150 1 0 8500 11000 laserjet '' out.lj '' A4"
OPTS_TPL = "0 1 0 -1 -1 0 0 0 postscript '' '' plotXXXXXX ''"
OPTS_PDF = "1 -1 0 -1 -1 0 0 0 pdf '' out.pdf '' ''"
APPEND_ON = b"zp" + b"l" + b"a" + i(1)
OPTS_SVG = "-1 -1 0 -1 -1 0 0 0 '' '' out.svg '' ''"
# The page region a page-drawing printgraph needs ("z" "p" "r").
REGION = b"zpr" + r(18, 18, 594, 774)

DRAW = (b"L" + i(4) + SQUARE + b"P" + i(4) + SQUARE + b"G" + i(4) + SQUARE
        + b"S" + i(2) + r(0.1, 0.2) + r(0.1, 0.9) + r(0.9, 0.8) + r(0.9, 0.1)
        + b"T" + i(5) + r(0.5, 0.5, 0.5) + b"Hello")
DIFF = b"D" + i(6) + r(14, 2, 10, 3, 21, 1.5)
IMAGE = (b"i" + i(3) + r(0.1, 0.5, 0.9) + i(2) + r(0.1, 0.9) + i(6)
         + r(1, 2, 3, 4, 5, -1) + r(0, 6, -1))
BRUSH = (b"b" + i(2, 2) + r(1, 2, 3, 4) + i(0, 0) + i(2) + i(1) + b"a" + i(1) + b"b"
         + i(2) + i(1) + b"c" + i(1) + b"d" + i(0, 1))
SPIN = (b"r" + i(2, 2) + r(1, 2, 3, 4) + i(2) + i(1) + b"a" + i(1) + b"b" + b"x" + i(1, 0))
MENU_ITEMS = [b"Title\0", b"One\0", b"Two\0"]
MENU = (b"zm" + i(len(MENU_ITEMS), sum(map(len, MENU_ITEMS)))
        + i(*map(len, MENU_ITEMS)) + b"".join(MENU_ITEMS))

PROTOCOL = {
    "empty": (0, b""),
    "init": (0, b"I" + b"I"),
    "init_params": (0, INIT + b"M"),
    "draw": (0, INIT + DRAW + b"W"),
    "draw_batch": (1, INIT + DRAW + b"Q" + i(3)),
    "diff_eject": (0, INIT + DIFF + DRAW + b"E" + DRAW + b"X"),
    "redraw": (0, INIT + DRAW + DIFF + b"d"),
    "printgraph_ps": (0, INIT + DRAW + b"s" + s(OPTS_PS)),
    "printgraph_lj": (2, INIT + DRAW + IMAGE + b"s" + s(OPTS_LJ)),
    "printgraph_onefile": (6, INIT + DRAW + b"s" + s(OPTS_LJ) + b"E" + DRAW + b"s" + s(OPTS_LJ)),
    "printgraph_template": (8, INIT + DRAW + b"s" + s(OPTS_TPL)),
    "printgraph_pdf": (0, INIT + DRAW + IMAGE + DIFF + DRAW + b"s" + s(OPTS_PDF)),
    "printgraph_pdf_append": (0, INIT + APPEND_ON + DRAW + b"s" + s(OPTS_PDF) + b"E" + DRAW
                              + b"s" + s(OPTS_PDF)),
    "printgraph_svg": (64, INIT + REGION + DIFF + DRAW + IMAGE + b"s" + s(OPTS_SVG) + b"s" + s(OPTS_SVG)),
    "defer": (0, INIT + b"C" + i(0) + s("plot.def") + DRAW + DIFF + b"E" + DRAW + b"X"),
    "defer_asking": (0, INIT + b"C" + i(1) + s("ask.def") + DRAW + b"E" + b"X"),
    "image_colour": (0, INIT + IMAGE + b"c" + i(2) + i(1, 2) + i(3, 4) + i(5, 6) + i(7, 8)),
    "input": (0, INIT + b"qw" + b"qi" + b"qx" + b"Q" + i(2) + b"mt" + b"mg" + b"mx"),
    "hook": (0, INIT + b"h" + i(1, 2, 7, 8, 1, 9)),
    "brush_spin": (0, INIT + BRUSH + SPIN),
    "menu": (0, INIT + MENU),
    "extended": (0, INIT + b"zl" + i(3) + b"abc" + b"F" + b"W"),
    "ps_params": (0, INIT + b"zp" + b"o" + s("out.ps")),
    "negative_count": (0, INIT + b"L" + i(-5) + b"W"),
    "short_body": (0, INIT + b"L" + i(100) + r(0.5)),
}

# Seeds served again with one allocation failing, by its number (two bytes
# after the first, least significant first), about halfway through.
FAIL_BIT = 16
FAILING = {"draw": 16, "redraw": 30, "printgraph_ps": 30, "printgraph_lj": 50, "printgraph_svg": 40,
           "printgraph_pdf": 40, "defer": 40, "brush_spin": 40, "menu": 8, "image_colour": 15}

PARSERS = {
    "pparms": {
        "ps": OPTS_PS.encode(), "lj": OPTS_LJ.encode(), "template": OPTS_TPL.encode(),
        "quoted": b"1 -1 0 300 -1 0 8500 0 lase \"lpr -P x\" 'my file' \"\" A4",
        "short": b"1 2 3",
    },
    "decode": {
        "fields": b"\x03Lines 4\n  0.1 0.5, 0.9 2139095143\n\"quoted \\\"text\\\"\" 'two\nlines'\nEoF\n",
        "strict": b"\x01abc \"unterminated\n",
    },
    "deferred_reader": {
        "records": (b"Lines\n 2\n 0.1 0.2\n 0.3 0.4\nText\n 0.5 0.5 0.5\n 5 \"Hello\"\n"
                    b"Diff\n 2\n 14 2\nEject\nEoF\n"),
    },
    "deferred_check": {
        "records": (b"par 150\n 8 1\n 9 2.5\ndiff 2\n 8 2\nlines 2\n 0.1 0.2\n 0.5  0\n"
                    b"text 0.5 0.25 0.5 5\nabc\nsegs 1\n  0 1e6 1.5e-5 -0.001\neject\n"),
        "cut": b"lines 2\n 0.1 0.2\n 0.5  0\npoints 3\n 1 -2.5\n 0.2",
        "marker": b"eject\nEoF\n 0.5 0.625\n 0.25  0\nEoF\n",
        "foreign": b"lines 2\n 0.1 0.2\n 0.5  0\nlines 3\n 0.1 0.2\nlines 1\n 0 0\n",
    },
    "preview_regis": {
        "draw": b"\x1bP1pS(E)W(I3)P[100,100]V[200,200][300,100]T'hi'\x1b\\",
        "ansi": b"\x1b[2J\x1b[H text \x1bPpP[0,0]C[+50]\x1b\\",
        "colours": (b"\x1bPpS(M1(L20)2(AH120L60S100)3(R))S(I2)S(E)W(I1)P[10,10]V[20,20]W(I(G))W(C)V[400,300]"
                    b"W(R)W(P2)V[0,0]W(E)V[50,50]S(A[0,479][767,0])W(I7)T'x'\x1b\\"),
    },
    "preview_pcl": {
        "page": (b"\x03\x1bE\x1b&l2A\x1b&l0O\x1b*t75R\x1b*p100x100Y\x1b*r0A\x1b*b2W\xff\x0f"
                 b"\x1b*rB\x1b*c30a20b10g2P\x0c\x1bE"),
    },
}


def main():
    out = sys.argv[1]
    protocol = dict(PROTOCOL)
    for name, at in FAILING.items():
        env, stream = PROTOCOL[name]
        protocol[name + "_failing"] = (env | FAIL_BIT, struct.pack("<H", at) + stream)
    for target, seeds in [("protocol", protocol)] + list(PARSERS.items()):
        d = os.path.join(out, target)
        os.makedirs(d, exist_ok=True)
        for name, value in seeds.items():
            data = bytes([value[0]]) + value[1] if target == "protocol" else value
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
