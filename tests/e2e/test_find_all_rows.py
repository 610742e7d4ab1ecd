"""A Find All row draws its hit exactly as the pane draws it: every letter,
every point on the font's anchors. The hit's ink in the list's yellow box is
compared pixel for pixel with its ink in the pane after Enter on that row."""

import time

import kelvar_e2e as k
import test_find_all as fa
import test_search as ts

YELLOW = ts.YELLOW


def yellow_boxes(img, x0, y0, x1, y1):
    """The yellow boxes in the area, top to bottom: (left, top, right, bottom),
    one per run of rows holding yellow."""
    boxes, top = [], None
    for y in range(y0, y1 + 1):
        xs = [x for x in range(x0, x1) if y < y1 and img.px(x, y) == YELLOW]
        if xs and top is None:
            top, left, right = y, min(xs), max(xs)
        elif xs:
            left, right = min(left, min(xs)), max(right, max(xs))
        elif top is not None:
            boxes.append((left, top, right + 1, y))
            top = None
    return boxes


def ink(img, box):
    """The pixels that are not yellow inside box, cut to their own bounds."""
    x0, y0, x1, y1 = box
    rows = [[img.px(x, y) if img.px(x, y) != YELLOW else None for x in range(x0, x1)]
            for y in range(y0, y1)]
    rows = [r for r in rows if any(p is not None for p in r)]
    if not rows:
        return []
    cols = [i for i in range(len(rows[0])) if any(r[i] is not None for r in rows)]
    return [tuple(r[cols[0]:cols[-1] + 1]) for r in rows]


def body(h):
    res = h.res
    articles = ts.read_articles(ts.corpus_source(h.exe))
    word, want = fa.choose(articles)
    if not word:
        raise k.Failed("no suitable word in the sample source")
    h.fresh_registry(dict(ts.SEED, SearchString=ts.stored_codes(word)))
    r = h.reader("rows").start()
    if not r.wait_window() or r.wait_ready(15) is None:
        raise k.Failed("the reader did not start")
    r.activate()
    r.keys("shift+F3")
    lst = k.wait_window(fa.LIST_RE, 20, r)
    if not lst:
        raise k.Failed("no list")
    k.xdotool("windowmove", lst, 700, 560)
    time.sleep(0.5)
    # The first row whose hit is in a chapter paragraph: the list shows the
    # plain style, so the pane's paragraph must be plain too.
    row = None
    n = 0
    for a in sorted(articles):
        for rec in articles[a]:
            for _ in range(rec.count(word)):
                if row is None and a % 2 == 1 and n < 8:
                    row = n
                n += 1
    if row is None:
        raise k.Failed("no hit in a chapter among the first rows")
    x, y, w, ht = k.window_geometry(lst)
    listed = k.Image.from_ppm(k.run_quiet(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, ht, x, y),
                                           "-depth", "8", "ppm:-"])[1])
    k.save_png(listed, h.out_dir + "/list.png")
    boxes = yellow_boxes(listed, 0, 0, listed.width - 20, listed.height)
    res.check("a yellow hit in each shown row", len(boxes) > row, "%d boxes" % len(boxes))
    if len(boxes) <= row:
        return
    in_list = ink(listed, boxes[row])

    k.activate(lst)
    s = r.mark()
    k.xdotool("key", "--delay", 40, *(["Down"] * row + ["Return"]))
    shown = r.wait_marker("kelvar: find all shows %d " % row, s, 10)
    res.check("Enter shows the row's hit", shown is not None and "not shown" not in shown, repr(shown))
    k.xdotool("windowmove", lst, 900, 700)
    time.sleep(0.5)
    shot = r.shot("pane")
    lay = k.Layout(shot)
    if lay.band_top is None or lay.toolbar_h is None:
        raise k.Failed("no pane layout in the shot")
    upper, _ = lay.pane_boxes()
    pane_boxes = yellow_boxes(shot, upper[0], upper[1], upper[2], upper[3])
    res.check("the hit is yellow at the top of the upper pane", bool(pane_boxes))
    if not pane_boxes:
        return
    in_pane = ink(shot, pane_boxes[0])
    res.check("the row's hit has ink", len(in_list) > 3)
    res.check("the row draws the hit exactly as the pane does (letters and points)", in_list == in_pane,
              "list %dx%d, pane %dx%d" % (len(in_list[0]) if in_list else 0, len(in_list),
                                         len(in_pane[0]) if in_pane else 0, len(in_pane)))
    # Find All again with the list open: the same rows in the same font.
    k.xdotool("windowmove", lst, 700, 560)
    r.activate()
    s = r.mark()
    r.keys("shift+F3")
    res.check("Find All again repaints the list", r.wait_marker("kelvar: find all %d painted" % want, s, 20)
              is not None)
    time.sleep(0.5)
    again = k.Image.from_ppm(k.run_quiet(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, ht, 700, 560),
                                          "-depth", "8", "ppm:-"])[1])
    k.save_png(again, h.out_dir + "/list-again.png")
    res.check("the second list is drawn as the first (the pane's font size kept)",
              again.data == listed.data)
    k.activate(lst)
    k.xdotool("key", "Escape")
    r.activate()
    r.keys("alt+F4")
    res.equal("the reader ends with 0", r.wait_exit(10), 0)


if __name__ == "__main__":
    k.Harness("find_all_rows").run(body)
