"""Find All and zoom as a reader uses them: Shift+F3 lists every hit of the
stored search string (as many rows as the source text holds the word), Enter
on the third row shows that hit highlighted with the banner, Esc closes the
list; Ctrl with the wheel, "+", "-" and 0 zoom, and the size is stored at
exit."""

import re
import time

import kelvar_e2e as k
import test_search as ts

LIST_RE = r"^Find All - [0-9]+ hits?$"
FOUND_RE = re.compile(r"kelvar: find all (\d+) painted in (\d+) us")


def count_in(articles, word):
    """Hits the way the search moves on: non-overlapping, in reading order."""
    return sum(rec.count(word) for recs in articles.values() for rec in recs)


def nth_hit_article(articles, word, n):
    """The article of the n-th hit (from 0) in reading order from chapter 1."""
    for a in sorted(articles):
        for rec in articles[a]:
            c = rec.count(word)
            if n < c:
                return a
            n -= c
    return None


def choose(articles):
    """A word of four or more letters found between 5 and 60 times."""
    seen = set()
    for n in (11, 101, 333, 707):
        for rec in articles.get(n, []):
            for w in rec.split():
                if len(w) < 4 or w in seen or not all("\u05D0" <= c <= "\u05EA" for c in w):
                    continue
                seen.add(w)
                c = count_in(articles, w)
                if 5 <= c <= 60:
                    return w, c
    return None, 0


def body(h):
    res = h.res
    articles = ts.read_articles(ts.corpus_source(h.exe))
    word, want = choose(articles)
    if not word:
        raise k.Failed("no suitable word in the sample source")
    h.fresh_registry(dict(ts.SEED, SearchString=ts.stored_codes(word)))
    r = h.reader("find_all").start()
    if not r.wait_window() or r.wait_ready(15) is None:
        raise k.Failed("the reader did not start")
    r.activate()

    s = r.mark()
    r.keys("shift+F3")
    painted = r.wait_marker("kelvar: find all", s, 20)
    lst = k.wait_window(LIST_RE, 10, r)
    res.check("Shift+F3 opens the list of every hit", lst is not None)
    if not lst:
        return
    title = k.run_quiet(["xdotool", "getwindowname", str(lst)])[1].decode("utf-8", "replace").strip()
    res.equal("the title counts the hits the source holds", title,
              "Find All - %d hit%s" % (want, "" if want == 1 else "s"))
    m = None
    time.sleep(0.3)
    # The list is a window of its own above the reader: taken from the screen.
    k.screenshot_root_crop(*k.window_geometry(lst), h.out_dir + "/find-all-list.png")
    for line in r.markers()[s:]:
        m = FOUND_RE.search(line) or m
    if m:
        k.log("TIMING Find All: Shift+F3 to the painted list %d us for %s rows" % (int(m.group(2)), m.group(1)))

    # The third row, then Enter: its hit in yellow with the banner.
    s = r.mark()
    k.xdotool("key", "--delay", 40, "Down", "Down", "Return")
    shown = r.wait_marker("kelvar: find all shows 2 ", s, 10)
    res.check("Enter shows the third row's hit", shown is not None and "not shown" not in shown, repr(shown))
    third = nth_hit_article(articles, word, 2)
    res.check("in the article the source holds it", shown is not None and (" article %d " % third) in shown,
              "%r, want article %r" % (shown, third))
    # Out of the way of the panes for the picture.
    k.xdotool("windowmove", lst, 860, 600)
    time.sleep(0.4)
    shot = r.shot("find-all-third-hit")
    # The banner is yellow inside too: only the yellow outside it is the hit.
    lay = k.Layout(shot)
    is_yellow = lambda r_, g, b: (r_, g, b) == ts.YELLOW
    yellow = 0
    banners = 0
    for in_lower, pane in zip((False, True), lay.pane_boxes()):
        if pane is None:
            continue
        x0, y0, x1, y1 = pane
        if in_lower:
            y1 = lay.height - 10 // 2 - 1  # the lower pane ends G / 2 + 1 above the bottom
        outside = shot.count(x0, y0, x1, y1 + 1, is_yellow)
        box, _ = ts.banner_box(shot, (x0 + x1) // 2, y1, y1 - 80)
        if box:
            banners += 1
            bl, bt, br, bb = box
            outside -= shot.count(bl, bt, br + 1, bb + 1, is_yellow)
        yellow += outside
    res.equal("one banner, over the hit's pane", banners, 1)
    res.check("the hit is highlighted in yellow outside the banner", yellow > 20, "%d yellow pixels" % yellow)
    res.check("the list stays open for the next pick", bool(k.window_ids(LIST_RE)))
    k.activate(lst)
    k.xdotool("key", "Escape")
    res.check("Esc closes the list", k.window_gone(LIST_RE, 5))

    # Zoom: two notches up with Ctrl over the upper pane.
    r.activate()
    s = r.mark()
    x, y = r.to_screen(200, 120)
    k.xdotool("mousemove", x, y, "keydown", "ctrl", "click", 4, "click", 4, "keyup", "ctrl")
    res.check("Ctrl+wheel zooms", r.wait_marker("kelvar: zoom 16", s, 5) is not None)
    r.shot("zoomed")
    # The keys: Ctrl with "-" a step down, 0 the chosen size, "+" and "="
    # a step up each.
    for key, size in (("ctrl+minus", 14), ("ctrl+0", 12), ("ctrl+plus", 14), ("ctrl+equal", 16)):
        s = r.mark()
        r.keys(key)
        res.check("%s zooms to %d" % (key, size), r.wait_marker("kelvar: zoom %d" % size, s, 5) is not None)
    r.keys("alt+F4")
    res.equal("the reader ends with 0", r.wait_exit(10), 0)
    v = h.wine.product_values() or {}
    res.equal("the zoomed size is stored as FontSize", v.get("FontSize"), 16)
    res.check("the list's place is stored", isinstance(v.get("FindAllWidth"), int), repr(v.get("FindAllWidth")))


if __name__ == "__main__":
    k.Harness("find_all").run(body)
