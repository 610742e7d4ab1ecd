"""The commentary follows the text, and Back and Forward: each page of the
upper pane brings up the first comment on its top paragraph (checked against
the generator's side file of which paragraph each quoted line quotes), a click
on a quoted line brings its paragraph to the top, Alt+Left and Alt+Right (and
the mouse's back and forward buttons) go back and forward over an index jump
to the same rows (and back over a search hit), and the Go menu's item turns following off, is remembered
across a restart and then leaves the lower pane where it was."""

import os
import time

import kelvar_e2e as k
from test_navigation import menu_shot

CHAPTER = 7
TINT = (200, 230, 255)  # kColourMarkTint
FOLLOW_BIT = 0x100      # Flags: set while following is off
# Search Again looks for alef (code 0x61), found almost anywhere.
SEED = k.seeded_values(Lesson=CHAPTER, LastPosition=0, BottomSectionLastPosition=0, SearchString=b"a\0")


def quoted_lines(exe, commentary):
    """[(lemma record, chapter record)] of the side file for one commentary."""
    path = os.path.join(os.path.dirname(os.path.abspath(exe)), "..", "native", "corpus-src",
                        "quoted-lines.tsv")
    if not os.path.isfile(path):
        return None
    out = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) == 4 and not line.startswith("#") and int(words[0]) == commentary:
                out.append((int(words[1]), int(words[2])))
    return out


def expected_lemma(quoted, paragraph):
    """The first quoted line of the paragraph, or of the nearest quoted one
    before it; None when none is at or before it."""
    before = [(chapter, lemma) for lemma, chapter in quoted if chapter <= paragraph]
    if not before:
        return None
    nearest = max(chapter for chapter, _ in before)
    return min(lemma for chapter, lemma in before if chapter == nearest)


class Tops:
    """"kelvar: tops A upper R O ROW lower R O ROW at X Y"."""

    def __init__(self, marker):
        p = marker.split()
        self.article = int(p[2])
        self.upper_record, self.upper_offset, self.upper_row = int(p[4]), int(p[5]), int(p[6])
        self.lower_record, self.lower_offset, self.lower_row = int(p[8]), int(p[9]), int(p[10])
        self.lower_x, self.lower_y = int(p[12]), int(p[13])

    def rows(self):
        return (self.article, self.upper_row, self.lower_row)

    def __repr__(self):
        return "article %d upper record %d row %d, lower record %d row %d" % (
            self.article, self.upper_record, self.upper_row, self.lower_record, self.lower_row)


def after(r, since, prefix="kelvar: painted", timeout=5):
    """Waits for prefix after since, then the last tops marker before it."""
    if not r.wait_marker(prefix, since, timeout):
        raise k.Failed("no %r" % prefix)
    found = [m for m in r.markers()[since:] if m.startswith("kelvar: tops")]
    if not found:
        raise k.Failed("no tops marker with %r" % prefix)
    return Tops(found[-1])


def tinted(img, box):
    x0, y0, x1, y1 = box
    return img.count(x0, y0, x1, y1, lambda r, g, b: (r, g, b) == TINT)


def flags_of(h):
    return (h.wine.product_values() or {}).get("Flags")


def paint_ms(r, since):
    """The durations of the repaints after since, from "clock painted F T D"."""
    return [float(m.split()[5]) for m in r.markers()[since:] if m.startswith("kelvar: clock painted")]


def median(values):
    v = sorted(values)
    return v[len(v) // 2] if v else None


def page_and_follow(h, r, quoted, res):
    """Three pages of the upper pane, the lower one following each."""
    follow_us = []
    painting = []
    for page in range(1, 4):
        s = r.mark()
        r.keys("Next")
        t = after(r, s)
        follow_us += [int(m.split()[3]) for m in r.markers()[s:] if m.startswith("kelvar: follow in")]
        painting += paint_ms(r, s)
        want = expected_lemma(quoted, t.upper_record)
        k.log("info: page %d: %r, the side file's first comment %r" % (page, t, want))
        res.equal("page %d: the lower pane's top comment is the first on the upper pane's top paragraph"
                  % page, t.lower_record, want)
        if page == 1:
            img = r.shot("follow-1-quoted-line-tinted")
            _, lower = k.Layout(img).pane_boxes()
            res.check("the quoted line on top of the lower pane is tinted",
                      lower is not None and tinted(img, (lower[0], t.lower_y, lower[2], t.lower_y + 30)) > 200)
    res.check("the lower pane followed the upper one", bool(follow_us))
    k.log("info: following took %r us; the pages repainted in %r ms" % (follow_us, painting))
    return t, painting


def click_quoted_line(h, r, quoted, tops, res):
    """The lower pane scrolled on its own to a quoted line of another
    paragraph; a click on it brings that paragraph up, words tinted."""
    lemmas = dict(quoted)
    # The wheel makes the lower pane current and moves it alone.
    s = r.mark()
    r.click(tops.lower_x, tops.lower_y + 20, 5)
    t = after(r, s)
    res.equal("the lower pane's own scrolling leaves the upper pane", t.upper_row, tops.upper_row)
    for _ in range(60):
        if t.lower_record in lemmas and lemmas[t.lower_record] != t.upper_record:
            break
        s = r.mark()
        r.keys("Down")
        t = after(r, s)
    target = lemmas.get(t.lower_record)
    if target is None or target == t.upper_record:
        raise k.Failed("no quoted line of another paragraph came to the lower pane's top")
    res.equal("the upper pane stays while the lower one scrolls", t.upper_row, tops.upper_row)
    s = r.mark()
    r.click(t.lower_x, t.lower_y + 6)
    clicked = after(r, s, "kelvar: quoted line followed")
    k.log("info: clicked commentary record %d quoting chapter record %d: %r" % (t.lower_record, target, clicked))
    res.equal("a click on the quoted line brings its paragraph to the top of the upper pane",
              clicked.upper_record, target)
    res.equal("the clicked line stays in the lower pane", clicked.lower_row, t.lower_row)
    img = r.shot("follow-2-quoted-words-tinted")
    upper, _ = k.Layout(img).pane_boxes()
    res.check("the quoted words in the upper pane are tinted", upper is not None and tinted(img, upper) > 100)
    return clicked


def back_and_forward(h, r, before, res):
    """An index jump, then Alt+Left, Alt+Right and the mouse's buttons."""
    d = k.SectionDialog.open(r)
    s = r.mark()
    r.keys("Down", "Return")
    res.check("the index dialog closed", d.gone())
    jumped = after(r, s, "kelvar: article")
    res.check("the index jumped to another chapter", jumped.article != before.article, repr(jumped))
    r.activate()
    s = r.mark()
    r.keys("alt+Left")
    back = after(r, s, "kelvar: back 1")
    res.equal("Alt+Left returns to the chapter and rows the jump left", back.rows(), before.rows())
    s = r.mark()
    r.keys("alt+Right")
    ahead = after(r, s, "kelvar: forward 1")
    res.equal("Alt+Right goes forward again", ahead.rows(), jumped.rows())
    s = r.mark()
    r.keys("alt+Right")
    res.check("nothing further ahead", r.wait_marker("kelvar: forward 0", s, 5) is not None)
    # X's buttons 8 and 9 are the mouse's back and forward buttons.
    s = r.mark()
    r.click(before.lower_x, before.lower_y + 20, 8)
    res.equal("the mouse's back button goes back", after(r, s, "kelvar: back 1").rows(), before.rows())
    s = r.mark()
    r.click(before.lower_x, before.lower_y + 20, 9)
    res.equal("the mouse's forward button goes forward", after(r, s, "kelvar: forward 1").rows(),
              jumped.rows())
    # A search hit is a jump too: Search Again until one moves the panes.
    was = jumped
    for _ in range(12):
        s = r.mark()
        r.keys("F3")
        hit = after(r, s, "kelvar: search 1")
        if hit.rows() != was.rows():
            break
        was = hit
    k.log("info: a search hit moved the panes from %r to %r" % (was, hit))
    res.check("a search hit moved the panes", hit.rows() != was.rows())
    s = r.mark()
    r.keys("alt+Left")
    res.equal("Alt+Left returns to where the search hit was found from", after(r, s, "kelvar: back 1").rows(),
              was.rows())


def toggle(r, want):
    s = r.mark()
    r.keys("alt+g", "c")
    return r.wait_marker("kelvar: follow mark %d" % want, s, 5) is not None


def body(h):
    res = h.res
    quoted = quoted_lines(h.exe, CHAPTER + 1)
    if not quoted:
        raise k.Failed("no side file of quoted lines beside the sample corpus")
    h.fresh_registry(SEED)
    r = h.reader("follow").start()
    if not r.wait_window() or not r.wait_ready():
        raise k.Failed("the reader did not start")
    r.activate()
    res.check("following is on at the first start", r.wait_marker("kelvar: follow mark 1", 0, 5) is not None)
    res.check("the Go menu opens", menu_shot(r, "alt+g", "follow-0-go-menu") is not None)
    r.activate()

    tops, painting_on = page_and_follow(h, r, quoted, res)
    clicked = click_quoted_line(h, r, quoted, tops, res)
    back_and_forward(h, r, clicked, res)

    res.check("the Go menu's item turns following off", toggle(r, 0))
    r.activate()
    r.keys("alt+F4")
    res.equal("exit code", r.wait_exit(10), 0)
    flags = flags_of(h)
    res.check("Flags holds following off", flags is not None and flags & FOLLOW_BIT, "Flags %r" % flags)

    r = h.reader("follow-off").start()
    if not r.wait_window() or not r.wait_ready():
        raise k.Failed("the reader did not start again")
    r.activate()
    res.check("following is off after the restart", r.wait_marker("kelvar: follow mark 0", 0, 5) is not None)
    # The wheel makes the upper pane current; it and a page leave the lower pane.
    first = None
    painting_off = []
    for keys in (None, "Next", "Next", "Next"):
        s = r.mark()
        if keys is None:
            r.click(tops.lower_x, tops.lower_y - 60, 5)
        else:
            r.keys(keys)
        t = after(r, s)
        if keys:
            painting_off += paint_ms(r, s)
        first = first or t
        res.equal("with following off the lower pane stays (%s)" % (keys or "wheel"),
                  (t.lower_record, t.lower_row), (first.lower_record, first.lower_row))
    res.check("the upper pane moved", t.upper_row > first.upper_row, "%r / %r" % (first, t))
    # What following adds to a page's repaint: the lower pane's move and paint.
    added = median(painting_on) - median(painting_off)
    # A figure, not a check: speed is judged from it and from the benchmark.
    k.log("TIMING following adds %.2f ms to a page's repaint: %.2f ms following, %.2f ms not (%r / %r)"
          % (added, median(painting_on), median(painting_off), painting_on, painting_off))
    img = r.shot("follow-3-off")
    res.equal("nothing is tinted with following off", tinted(img, (0, 0, img.width, img.height)), 0)
    res.check("the Go menu's item turns following on again", toggle(r, 1))
    r.activate()
    r.keys("alt+F4")
    res.equal("exit code", r.wait_exit(10), 0)
    flags = flags_of(h)
    res.check("Flags holds following on", flags is not None and not flags & FOLLOW_BIT, "Flags %r" % flags)


if __name__ == "__main__":
    k.Harness("follow").run(body)
