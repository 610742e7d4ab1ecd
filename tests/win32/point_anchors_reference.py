"""The reference for the point-anchor test (test_point_anchors.cpp): how
HarfBuzz, run natively, shapes every kind of point cluster of the text (the
list kelvar-point-clusters writes) in the four faces at 21 and 32 pixels.
The Win32 test program, which runs inside Wine, reads the file this writes;
it never runs hb-shape itself.

Each cluster is shaped as the reader's own Unicode text has it (what it
copies to the clipboard): a letter with its dagesh or dot as its
presentation form, which HarfBuzz keeps where the font has a glyph for it
and decomposes where a point follows it.

One line per face, size and cluster, tab-separated:
  face  pixels  name  reader-codes  glyphs  picture
name: the reader codes joined by "-";
reader-codes: the internal codes the reader stores for the cluster, in storage
order (hex); glyphs: HarfBuzz's glyphs in visual order, each as
"glyph,x,y,advance": origin right of the cluster's left edge and above the
baseline, and advance, all in 1/100 pixel; picture: what hb-view draws of
the cluster and of its bare letter, each on a line of its own, as
"picture()" below describes it, in pixels from the line's top left.

  point_anchors_reference.py --clusters LIST --out FILE
"""

import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

FACES = ["Frank Ruehl CLM", "David CLM", "Ezra SIL", "DejaVu Sans"]
PIXELS = [21, 32]


def read_clusters(path):
    """(name, reader codes, decomposed text, presentation-form text or None)
    for every kind of cluster kelvar-point-clusters listed."""
    out = []
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 4:
                continue
            codes = [int(c, 16) for c in fields[0].split()]
            units = [int(u, 16) for u in fields[1].split()]
            form = [int(u, 16) for u in fields[2].split()]
            out.append((fields[0].replace(" ", "-"), codes, units, form if form != units else None))
    if not out:
        sys.exit("point_anchors_reference: no clusters in %s" % path)
    return out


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


def read_png_grey(path):
    """The grey levels of an 8-bit PNG (hb-view's), as rows of bytes."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("point_anchors_reference: %s is no PNG" % path)
    pos, packed, width, height, bpp = 8, b"", 0, 0, 1
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace or colour not in (0, 2, 4, 6):
                sys.exit("point_anchors_reference: unexpected PNG format in %s" % path)
            bpp = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
        elif kind == b"IDAT":
            packed += body
    raw = zlib.decompress(packed)
    stride = width * bpp
    prev = bytearray(stride)
    rows = []
    at = 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[0::bpp]))
        prev = line
    return width, height, rows


MARGIN = 8
INK = 235  # as the test reads a DIB: any trace of ink


def render(path, pixels, texts):
    """render_lines() a hundred texts at a time (a picture's height is bounded)."""
    out = []
    for at in range(0, len(texts), 100):
        out += render_lines(path, pixels, texts[at:at + 100])
    return out


def render_lines(path, pixels, texts):
    """hb-view's picture of each text on a line of its own, an empty line
    between two (where the marks below one line and above the next may
    reach): for each, its ink pixels (x, y from its line's top left) and
    their ink (255 - grey)."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "text.txt")
        out = os.path.join(tmp, "out.png")
        with open(src, "w", encoding="utf-8") as f:
            f.write("\n\n".join("".join(chr(u) for u in t) for t in texts))
        subprocess.run(["hb-view", "--font-funcs=ot", "--font-size=%d" % pixels, "--direction=rtl",
                        "--margin=%d" % MARGIN, "--text-file=" + src, "-o", out, path], check=True)
        width, height, rows = read_png_grey(out)
    line = (height - 2 * MARGIN) / (2 * len(texts) - 1)
    out = []
    for i in range(len(texts)):
        top = max(0, MARGIN + round((2 * i - 0.5) * line))
        bottom = min(height, MARGIN + round((2 * i + 1.5) * line))
        ink = {}
        for y in range(top, bottom):
            for x, v in enumerate(rows[y]):
                if v < INK:
                    ink[(x, y - top)] = 255 - v
        out.append(ink)
    return out


def box(pixels):
    """x lo, x hi, y lo, y hi of a set of pixels; all 0 when empty."""
    if not pixels:
        return [0, 0, 0, 0]
    xs = [p[0] for p in pixels]
    ys = [p[1] for p in pixels]
    return [min(xs), max(xs), min(ys), max(ys)]


def picture(cluster, letter):
    """What the test compares in hb-view's picture of a cluster and of its
    bare letter: the letter's ink box; the box of the ink the cluster adds
    and that ink's sum, in pixels of full ink; the cluster's ink box; the
    letter's ink sum."""
    added = [p for p in cluster if p not in letter]
    coverage = sum(cluster[p] for p in added) / 255.0
    return box(letter) + box(added) + ["%.2f" % coverage] + box(cluster) + [
        "%.2f" % (sum(letter.values()) / 255.0)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--clusters", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    table = read_clusters(args.clusters)
    rows = []
    for face in FACES:
        path = font_file(face)
        for px in PIXELS:
            texts = [t[3] or t[2] for t in table]
            shaped = shape(path, px, texts)
            drawn = render(path, px, texts)
            bare = render(path, px, [t[2][:1] for t in table])
            for (name, codes, _, _), glyphs, cluster, letter in zip(table, shaped, drawn, bare):
                rows.append("\t".join([face, str(px), name, " ".join("%02X" % c for c in codes),
                                       ";".join("%d,%d,%d,%d" % g for g in glyphs),
                                       " ".join(str(v) for v in picture(cluster, letter))]))
    tmp = args.out + ".tmp"
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(tmp, "w") as f:
        f.write("\n".join(rows) + "\n")
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
