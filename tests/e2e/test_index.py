"""Ctrl+D opens the Choose Section dialog at 3/4 of the main window with the
current chapter revealed; a book and a section are opened, a chapter of
another book is clicked: the panes move there and "Lesson" holds it at exit.
Enter and Esc leave the reader where it was."""

import time

import kelvar_e2e as k

GUTTER = 10


def is_blue(r, g, b):
    return b > 150 and r < 80 and g < 80


def blue_words(img, marker_top, right):
    """The two words of a two-word blue title on the line whose marker starts
    at marker_top, left of x = right: (left, right) of the columns with blue
    ink on either side of the widest gap, which is the space. Empty when
    there is no clear space (half again as wide as any gap between letters)."""
    top, bottom = max(0, marker_top - 8), min(img.height, marker_top + 17)
    cols = [x for x in range(0, right) if img.count(x, top, x + 1, bottom, is_blue) > 0]
    gaps = sorted(((b - a, i) for i, (a, b) in enumerate(zip(cols, cols[1:]))), reverse=True)
    if len(gaps) < 2 or 2 * gaps[0][0] < 3 * max(2, gaps[1][0]):
        return []
    i = gaps[0][1]
    return [(cols[0], cols[i]), (cols[i + 1], cols[-1])]


def body(h):
    res = h.res
    records = k.corpus_index(h.exe)
    books = [i for i, r in enumerate(records) if r[2] == 1]
    # Book 2, its first section and that section's first chapter.
    book2 = books[1]
    section = next(i for i in range(book2 + 1, len(records)) if records[i][2] == 2)
    target = k.chapter_of(records[section + 1])
    sections_of_book2 = sum(1 for r in records[book2 + 1:books[2]] if r[2] == 2)

    h.fresh_registry(k.seeded_values(Lesson=1, Top=40, Left=30, Width=800, Height=600))
    r = h.reader("index").start()
    if not r.wait_window() or not r.wait_ready(10):
        raise k.Failed("the reader did not start")
    r.activate()

    d = k.SectionDialog.open(r)
    k.log("info: command 119 to the dialog's first paint: %d us (inside the reader)" % d.paint_us)
    # 3/4 of the main window's size less three gutters, 1/8 of it in.
    mx, my, mw, mh = r.geometry()
    w, hh = mw - 3 * GUTTER, mh - 3 * GUTTER
    res.equal("dialog placed at 3/4 of the main window", k.window_geometry(d.wid),
              (mx + w // 8, my + hh // 8, w * 3 // 4, hh * 3 // 4))
    img = d.shot("index-0-open")
    # The path to the current chapter is revealed open, as its markers say.
    res.equal("six books, the first revealed open",
              [kind for _, kind in d.markers(img, 1)], ["open"] + ["closed"] * 5)
    res.equal("the first section, revealed open", [kind for _, kind in d.markers(img, 2)], ["open"])
    res.equal("chapters 1 and 3", [kind for _, kind in d.markers(img, 3)], ["page", "page"])
    # The book titles are blue, and drawn glyph by glyph from the right: the
    # first book's short first word (three letters) stands right of its long
    # second one. Drawn as one run, the platform would mirror the title.
    blue = img.count(0, 0, img.width, img.height, is_blue)
    res.check("book titles drawn blue", blue > 100, "%d blue pixels" % blue)
    words = blue_words(img, d.markers(img, 1)[0][0], d.right - k.INDENT_PX + 2)
    k.log("info: the first book's words, left to right: %r" % words)
    res.check("the first book's title reads right to left, unmirrored",
              len(words) == 2 and words[1][1] - words[1][0] < words[0][1] - words[0][0], repr(words))

    # Open book 2, then its first section, then pick that section's first chapter.
    top2 = d.markers(img, 1)[1][0]
    d.click_marker(1, top2)
    time.sleep(0.2)
    img = d.shot("index-1-book2")
    res.equal("book 2 is open", d.markers(img, 1)[1], (top2, "open"))
    level2 = [y for y, kind in d.markers(img, 2) if y > top2]
    res.equal("book 2's sections shown", len(level2), sections_of_book2)
    if not level2:
        raise k.Failed("no section under book 2")
    d.click_marker(2, level2[0])
    time.sleep(0.2)
    img = d.shot("index-2-section")
    chapters = [y for y, kind in d.markers(img, 3) if y > level2[0]]
    if not chapters:
        raise k.Failed("no chapter under the opened section")
    s = r.mark()
    d.click_marker(3, chapters[0])
    res.check("a chapter click closes the dialog", d.gone())
    res.equal("the panes move to the chapter clicked", r.wait_marker("kelvar: article", s, 5),
              "kelvar: article %d" % target)
    r.shot("index-3-moved")

    # Enter keeps the current article; Esc cancels: no move either way.
    for key in ("Return", "Escape"):
        d = k.SectionDialog.open(r)
        s = r.mark()
        r.keys(key)
        res.check("%s closes the dialog" % key, d.gone())
        res.check("%s moves nowhere" % key,
                  r.wait_marker("kelvar: command 119", s, 5) is not None and
                  not any(m.startswith("kelvar: article") for m in r.markers()[s:]))

    r.activate()
    r.keys("alt+F4")
    res.equal("exit code", r.wait_exit(10), 0)
    values = h.wine.product_values() or {}
    res.equal("Lesson holds the chapter picked", values.get("Lesson"), target)


if __name__ == "__main__":
    k.Harness("index").run(body)
