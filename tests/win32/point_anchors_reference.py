"""The reference for the point-anchor test (test_point_anchors.cpp): how
HarfBuzz, run natively, shapes a table of letter-and-point pairs in the four
faces at 21 and 32 pixels. The Win32 test program, which runs inside Wine,
reads the file this writes; it never runs hb-shape itself.

A letter the reader stores with its dagesh or dot in one code (a
presentation form) is shaped from its canonical decomposition, as the reader
shapes it, unless the decomposed letter would not keep the advance of the
font's own precomposed glyph: then the reader keeps that glyph, and the
reference is HarfBuzz's shaping of the presentation form.

One line per face, size and pair, tab-separated:
  face  pixels  name  reader-codes  glyphs
reader-codes: the internal codes the reader stores for the pair, in storage
order (hex); glyphs: HarfBuzz's glyphs in visual order, each as
"glyph,x,y,advance": origin right of the cluster's left edge and above the
baseline, and advance, all in 1/100 pixel.

  point_anchors_reference.py --out FILE
"""

import argparse
import json
import os
import subprocess
import sys

FACES = ["Frank Ruehl CLM", "David CLM", "Ezra SIL", "DejaVu Sans"]
PIXELS = [21, 32]

# Letters: name, reader code, Unicode letter, reader code with a dagesh and
# its presentation form.
LETTERS = [
    ("resh", 0x79, 0x05E8, 0x14, 0xFB48),
    ("dalet", 0x64, 0x05D3, 0x47, 0xFB33),
    ("mem", 0x6F, 0x05DE, 0x50, 0xFB3E),
    ("yod", 0x6A, 0x05D9, 0x4C, 0xFB39),
    ("vav", 0x66, 0x05D5, 0x49, 0xFB35),
    ("bet", 0x62, 0x05D1, 0x45, 0xFB31),
    ("shin", 0x7A, 0x05E9, 0x56, 0xFB49),
    ("final-kaf", 0x6B, 0x05DA, 0x4D, 0xFB3A),
]
# Points: name, reader code, Unicode point.
POINTS = [
    ("sheva", 0x1B, 0x05B0),
    ("patah", 0x17, 0x05B7),
    ("qamats", 0x16, 0x05B8),
    ("holam", 0x1F, 0x05B9),
    ("hiriq", 0x15, 0x05B4),
    ("segol", 0x19, 0x05B6),
]
# Codes that carry their point themselves.
PAIR_CODES = {
    ("qamats", "final-kaf"): [0x10],
    ("sheva", "final-kaf"): [0x12],
    ("holam", "vav"): [0x58],
}


def pairs():
    """(name, reader codes, Unicode text in logical order, the presentation
    form's text when the reader stores one)."""
    out = []
    for lname, lcode, letter, dagesh, form in LETTERS:
        for pname, pcode, point in POINTS:
            codes = PAIR_CODES.get((pname, lname), [pcode, lcode])
            out.append(("%s-%s" % (pname, lname), codes, [letter, point], None))
        out.append(("dagesh-%s" % lname, [dagesh], [letter, 0x05BC], [form]))
    out += [
        ("shin-dot-shin", [0x41], [0x05E9, 0x05C1], [0xFB2A]),
        ("sin-dot-shin", [0x42], [0x05E9, 0x05C2], [0xFB2B]),
        ("holam-lamed", [0x5A], [0x05DC, 0x05B9], None),
        ("holam-vav-apart", [0x1F, 0x66], [0x05D5, 0x05B9], None),
        ("patah-bet-dagesh", [0x17, 0x45], [0x05D1, 0x05BC, 0x05B7], [0xFB31, 0x05B7]),
        ("qamats-shin-dot", [0x16, 0x41], [0x05E9, 0x05C1, 0x05B8], [0xFB2A, 0x05B8]),
    ]
    return out


def advance_px(glyphs):
    return round(sum(g[3] for g in glyphs) / 100.0)


def font_file(face):
    r = subprocess.run(["fc-match", "-f", "%{file}", face + ":slant=0:weight=80"], stdout=subprocess.PIPE,
                       check=True)
    path = r.stdout.decode()
    r = subprocess.run(["fc-match", "-f", "%{family}", face + ":slant=0:weight=80"], stdout=subprocess.PIPE,
                       check=True)
    if face not in r.stdout.decode().split(","):
        sys.exit("point_anchors_reference: no font file for %r (fontconfig offers %r)" % (face, path))
    return path


def shape(path, pixels, texts):
    """hb-shape's glyphs for each text, at pixels per em, in 1/100 pixel."""
    text = "\n".join("".join(chr(u) for u in t) for t in texts) + "\n"
    r = subprocess.run(["hb-shape", "--font-funcs=ot", "--font-size=%d" % (pixels * 100), "--direction=rtl",
                        "--output-format=json", "--no-glyph-names", path],
                       input=text.encode("utf-8"), stdout=subprocess.PIPE, check=True)
    lines = r.stdout.decode().splitlines()
    if len(lines) != len(texts):
        sys.exit("point_anchors_reference: hb-shape gave %d lines for %d texts" % (len(lines), len(texts)))
    out = []
    for line in lines:
        pen = 0
        glyphs = []
        for g in json.loads(line):
            glyphs.append((g["g"], pen + g["dx"], g["dy"], g["ax"]))
            pen += g["ax"]
        out.append(glyphs)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    table = pairs()
    rows = []
    for face in FACES:
        path = font_file(face)
        for px in PIXELS:
            decomposed = shape(path, px, [t[2] for t in table])
            forms = shape(path, px, [t[3] or t[2] for t in table])
            letters = shape(path, px, [t[3][:1] if t[3] else t[2][:1] for t in table])
            for (name, codes, _, form), glyphs, formed, letter in zip(table, decomposed, forms, letters):
                # The reader keeps the presentation form when its decomposed
                # letter would not keep the form's advance.
                if form and advance_px(glyphs) != advance_px(letter):
                    glyphs = formed
                rows.append("\t".join([face, str(px), name, " ".join("%02X" % c for c in codes),
                                       ";".join("%d,%d,%d,%d" % g for g in glyphs)]))
    tmp = args.out + ".tmp"
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(tmp, "w") as f:
        f.write("\n".join(rows) + "\n")
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
