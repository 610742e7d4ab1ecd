"""Selecting with the mouse, as a user does, under Wine in Xvfb:

- a drag from the first word of a paragraph to the middle of the next, then
  Ctrl+C: the clipboard's plain text is that paragraph as the corpus source
  writes it, a line break, and the start of the next one; the RTF beside it
  comes out of LibreOffice as the same letters, right to left;
- the selection is drawn on the lines it covers (a screenshot is kept);
- Copy Without Points (Ctrl+Shift+C) gives the same letters and no point;
- a right click opens the pane menu and turns no page; Shift+F10 and the
  menu key open it too;
- a double click selects a word and turns no page;
- a plain click, with click-to-scroll on, still turns a page.

The drag's repaints are timed in the reader ("clock selection painted") and
reported; speed is judged by the benchmarks."""

import os
import re
import shutil
import time
import unicodedata

import kelvar_e2e as k
from test_clipboard_rtf import convert

SEED = k.seeded_values(Lesson=7, FontName="DejaVu Sans", FontAsciiBase=1488)
PARAGRAPH_GAP = 8  # pixels; a 12-point line is about twice that


def nfd(text):
    return unicodedata.normalize("NFD", text)


def line_bands(img, box):
    """(top, bottom, left, right) of each run of rows with dark pixels in box."""
    x0, y0, x1, y1 = box
    bands, start = [], None
    for y in range(y0, y1):
        row = img.row(y, x0, x1)
        xs = [x0 + i // 3 for i in range(0, len(row), 3) if k.is_dark(row[i], row[i + 1], row[i + 2])]
        if xs and start is None:
            start, left, right = y, min(xs), max(xs)
        elif xs:
            left, right = min(left, min(xs)), max(right, max(xs))
        elif start is not None:
            bands.append((start, y, left, right))
            start = None
    return bands


def paragraphs(bands):
    """Bands grouped into paragraphs: the blank row after a paragraph leaves
    a gap of a line's height, the lines of one are a few pixels apart (their
    points may even touch)."""
    if not bands:
        return []
    groups = [[bands[0]]]
    for band in bands[1:]:
        if band[0] - groups[-1][-1][1] > PARAGRAPH_GAP:
            groups.append([band])
        else:
            groups[-1].append(band)
    return groups


def highlighted(r, g, b):
    """The system's highlight: a saturated blue, unlike the text and the hit's yellow."""
    return b > 100 and b > r + 60 and b > g + 20


def clipboard_text():
    raw = k.xclip_target("UTF8_STRING")
    return raw.decode("utf-8", "replace") if raw is not None else None


def drag(r, start, end, steps=12):
    sx, sy = r.to_screen(*start)
    ex, ey = r.to_screen(*end)
    k.xdotool("mousemove", sx, sy, "mousedown", 1)
    for i in range(1, steps + 1):
        k.xdotool("mousemove", sx + (ex - sx) * i // steps, sy + (ey - sy) * i // steps)
        time.sleep(0.03)
    k.xdotool("mouseup", 1)


def body(h):
    res = h.res
    for tool in ("xclip", "soffice", "pdftotext"):
        if not shutil.which(tool):
            raise k.Failed("%s is not installed (scripts/install-deps installs it)" % tool)
    source = k.corpus_source_article(h.exe, 7)
    if source is None:
        raise k.Failed("no corpus source for article 7 beside the native tree")
    texts = [nfd(text.strip()) for _, text in source]

    h.fresh_registry(SEED)
    r = h.reader("reader").start()
    if not r.wait_window() or not r.wait_ready(15):
        raise k.Failed("the reader did not start")
    r.activate()
    shot = r.shot(name="sel-0-start")
    upper, _ = k.Layout(shot).pane_boxes()
    if upper is None:
        raise k.Failed("no panes in the screenshot")
    groups = paragraphs(line_bands(shot, upper))
    res.check("the upper pane shows a heading and two paragraphs, the first on two lines or more",
              len(groups) >= 3 and len(groups[1]) >= 2, "%d paragraphs" % len(groups))
    if len(groups) < 3:
        return
    first, second = groups[1], groups[2]
    t, b, _, right = first[0]
    start = (right - 2, (t + b) // 2)
    t2, b2, left2, right2 = second[0]
    end = ((left2 + right2) // 2, (t2 + b2) // 2)

    s = r.mark()
    drag(r, start, end)
    m = r.wait_marker("kelvar: selection ", since=s, timeout=5)
    res.check("the drag made a selection", m is not None, repr(m))
    painted = [float(x.split()[-1]) for x in r.markers()[s:] if x.startswith("kelvar: clock selection painted")]
    if painted:
        k.log("info: %d repaints while dragging, slowest %.2f ms, median %.2f ms (in the reader)" %
              (len(painted), max(painted), sorted(painted)[len(painted) // 2]))
    res.check("the drag repainted the selection as it grew", len(painted) >= 2, "%d repaints" % len(painted))
    img = r.shot(name="sel-1-two-lines")
    rows = [y for y in range(upper[1], upper[3]) if img.count(upper[0], y, upper[2], y + 1, highlighted) > 5]
    lines_lit = sum(1 for top, bottom, _, _ in first + [second[0]] if any(top <= y < bottom for y in rows))
    res.check("the selection is drawn on every line it covers", lines_lit == len(first) + 1,
              "%d of %d lines" % (lines_lit, len(first) + 1))
    ht, hb = groups[0][0][0], groups[0][-1][1]
    res.check("the drag turned no page: the heading is where it was",
              img.region(upper[0], ht, upper[2], hb) == shot.region(upper[0], ht, upper[2], hb))

    s = r.mark()
    r.keys("ctrl+c")
    m = r.wait_marker("kelvar: copied", since=s, timeout=10)
    res.check("Ctrl+C copies", m is not None and m.startswith("kelvar: copied 0 "), repr(m))
    text = clipboard_text()
    pieces = re.split(r"\r?\n", text or "")
    where = -1
    res.check("the plain text is two paragraphs", len(pieces) == 2, repr(pieces[:3]))
    if len(pieces) == 2:
        got1, got2 = nfd(pieces[0]), nfd(pieces[1])
        where = texts.index(got1) if got1 in texts else -1
        res.check("the first is a paragraph of the source, whole, in reading order, no space around it",
                  where >= 0 and got1 == got1.strip(), repr(pieces[0][:30]))
        following = texts[where + 1] if 0 <= where < len(texts) - 1 else ""
        res.check("the second is the start of the next paragraph, up to the middle",
                  got2 and following.startswith(got2) and len(got2) < len(following),
                  "%d of %d characters" % (len(got2), len(following)))
    rtf = k.xclip_target("text/rtf")
    res.check("the RTF is offered beside it", rtf is not None and rtf.startswith(b"{\\rtf1"),
              repr(rtf[:30] if rtf else rtf))
    if rtf:
        pdf = convert(h, rtf, "selection")
        res.check("LibreOffice converts the selection's RTF", pdf is not None)
        if pdf:
            got = k.pdf_rtl_letters(pdf)
            res.check("it reads right to left as the selection's letters", got == k.hebrew_letters(text or ""),
                      "%d letters, want %d" % (len(got), len(k.hebrew_letters(text or ""))))

    s = r.mark()
    r.keys("ctrl+shift+c")
    m = r.wait_marker("kelvar: copied", since=s, timeout=10)
    plain = clipboard_text() or ""
    res.check("Copy Without Points copies", m is not None and m.startswith("kelvar: copied 0 "), repr(m))
    marks = [c for c in plain if "\u0591" <= c <= "\u05c7"]
    res.check("no point, dagesh or dot is left", plain and not marks, "%d marks" % len(marks))
    res.check("and every letter is", k.hebrew_letters(plain) == k.hebrew_letters(text or ""))

    # Select Paragraph from the menu a right click opens, then Copy.
    s = r.mark()
    r.click(end[0], end[1], button=3)
    if r.wait_marker("kelvar: pane menu", since=s, timeout=5):
        time.sleep(0.3)
        r.keys("p")
        m = r.wait_marker("kelvar: selection ", since=s, timeout=5)
        res.check("Select Paragraph on the pane menu selects", m is not None, repr(m))
        s = r.mark()
        r.keys("ctrl+c")
        r.wait_marker("kelvar: copied", since=s, timeout=10)
        whole = nfd(clipboard_text() or "")
        res.check("and Copy takes that paragraph whole", whole in texts and texts.index(whole) == where + 1,
                  repr(whole[:30]))

    # A right click: the pane menu, and no page turned.
    before = r.shot()
    s = r.mark()
    r.click(end[0], end[1], button=3)
    m = r.wait_marker("kelvar: pane menu", since=s, timeout=5)
    res.check("a right click opens the pane menu", m is not None, repr(m))
    time.sleep(0.5)
    menu = r.shot()
    res.check("the menu shows", menu.data != before.data)
    g = r.geometry()
    k.screenshot_root_crop(g[0], g[1], g[2], g[3], os.path.join(h.out_dir, "sel-2-menu.png"))
    r.keys("Escape")
    time.sleep(0.3)
    for key in ("shift+F10", "Menu"):
        s = r.mark()
        r.keys(key)
        m = r.wait_marker("kelvar: pane menu", since=s, timeout=5)
        res.check("%s opens the pane menu" % key, m is not None, repr(m))
        time.sleep(0.3)
        r.keys("Escape")
        time.sleep(0.3)
    r.keys("Escape")
    s = r.mark()
    time.sleep(1.0)
    cleared = r.shot(name="sel-3-cleared")
    res.check("the right click turned no page, and Esc cleared the selection",
              cleared.region(upper[0], t, upper[2], b) == shot.region(upper[0], t, upper[2], b),
              "the first paragraph's line differs from the start")

    # A double click selects a word, and turns no page.
    sx, sy = r.to_screen(*end)
    s = r.mark()
    k.xdotool("mousemove", sx, sy, "click", "--repeat", 2, "--delay", 80, 1)
    m = r.wait_marker("kelvar: selected 2 clicks", since=s, timeout=5)
    res.check("a double click selects a word", m is not None, repr(m))
    time.sleep(1.5)
    res.check("and turns no page", not any(x.startswith("kelvar: click turned") for x in r.markers()[s:]))
    r.keys("Escape")
    time.sleep(0.5)

    # A plain click below the middle still turns a page.
    before = r.shot()
    s = r.mark()
    r.click((upper[0] + upper[2]) // 2, upper[3] - 10)
    m = r.wait_marker("kelvar: click turned", since=s, timeout=5)
    res.check("a plain click turns a page with click-to-scroll on", m is not None, repr(m))
    after = r.settled_shot(before, name="sel-4-click")
    res.check("the pane moved", after.region(*upper) != before.region(*upper))


if __name__ == "__main__":
    k.Harness("selection").run(body)
