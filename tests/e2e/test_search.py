"""The whole-text search as a user runs it: Alt+F3 opens the search dialog,
a word typed on Latin keys finds the chapter that holds it (its pair in the
panes, the hit in yellow, the location banner), F3 finds the next one, a
word found nowhere says "Not Found!" and leaves the dialog open with its
text selected, and the search string is stored at exit and comes back in the
box at the next start."""

import os
import re
import time
import unicodedata

import kelvar_e2e as k

SEED = k.seeded_values(Lesson=7, LastPosition=0, BottomSection=12, BottomSectionLastPosition=0,
                       FontName="DejaVu Sans", FontSize=12, Width=800, Height=600)

YELLOW = (255, 255, 0)
RED = (255, 0, 0)
BLUE = (0, 0, 255)

# The Latin key that gives each letter (the standard Israeli layout), as
# xdotool names it; letters alef .. tav in Unicode order.
KEYS = ["t", "c", "d", "s", "v", "u", "z", "j", "y", "h", "l", "f", "k", "o", "n", "i", "b", "x", "g",
        "semicolon", "p", "period", "m", "e", "r", "a", "comma"]

SEARCH_RE = re.compile(r"kelvar: search (-?\d+) article (\d+) at (\d+) in (\d+) us, painting (\d+) us")


# --------------------------------------------------------------- the text


def corpus_source(exe):
    """The sample's source folder that the native build writes."""
    env = os.environ.get("KELVAR_CORPUS_SRC")
    if env:
        return env
    return os.path.join(os.path.dirname(os.path.dirname(exe)), "native", "corpus-src")


def letters_only(text):
    """Record text as the search compares it: points and marks left out."""
    return "".join(c for c in unicodedata.normalize("NFD", text) if not unicodedata.combining(c))


def read_articles(folder):
    """{article: [record text without points]} from the source files."""
    articles = {}
    current = None
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt") or name == "index.txt":
            continue
        with open(os.path.join(folder, name), encoding="utf-8-sig") as f:
            for line in f:
                line = line.rstrip("\r\n")
                if line.startswith("@article "):
                    current = articles.setdefault(int(line.split()[1]), [])
                    continue
                if current is None or not line.strip() or line.lstrip().startswith("#"):
                    continue
                kind, _, text = line.partition(" ")
                if kind == "record":
                    text = text.split(" ", 2)[2] if text.count(" ") >= 2 else ""
                elif kind in ("empty", "rule"):
                    text = ""
                current.append(letters_only(text))
    return articles


def walk_order(start):
    return list(range(start + 1, 1051)) + list(range(1, start))


def first_article_with(articles, word, start):
    for n in walk_order(start):
        if any(word in rec for rec in articles.get(n, [])):
            return n
    return None


def choose_word(articles):
    """A word of five or more letters that chapter 7 and its commentary do
    not hold: the search from chapter 7 finds it in another chapter's pair."""
    home = articles.get(7, []) + articles.get(8, [])
    for n in (301, 455, 777, 919):
        for rec in articles.get(n, []):
            for w in rec.split():
                if len(w) >= 5 and all("\u05D0" <= c <= "\u05EA" for c in w) and \
                        not any(w in r for r in home):
                    return w
    return None


def keys_for(word):
    return [KEYS[ord(c) - 0x05D0] for c in word]


def stored_codes(word):
    """The search string for a word typed in reading order: display order."""
    return bytes(0x61 + ord(c) - 0x05D0 for c in reversed(word)) + b"\0"


# --------------------------------------------------------------- the screen


def other_window(r, before, timeout=5):
    """A new visible window titled like the reader (the dialog, a message box)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for w in k.window_ids(k.TITLE_RE):
            if w != r.wid and w not in before:
                return w
        time.sleep(0.03)
    return None


def toolbar_button(i):
    """Client coordinates of the middle of toolbar button i: 16 x 16 images
    on buttons 23 pixels apart below the toolbar's top divider."""
    return 11 + 23 * i, 14


def gone(wid, timeout=5):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if wid not in k.window_ids(k.TITLE_RE):
            return True
        time.sleep(0.03)
    return False


def wait_search(r, since, timeout=15):
    m = r.wait_marker("kelvar: search ", since, timeout)
    if not m:
        return None
    g = SEARCH_RE.match(m)
    return tuple(int(x) for x in g.groups()) if g else None


def banner_box(img, x, y_bottom, y_top):
    """The banner crossing column x above y_bottom: (left, top, right, bottom)
    of its outer red frame and the colours of the seven rows from its bottom
    edge up, or None."""
    for y in range(y_bottom, y_top, -1):
        if img.px(x, y) != RED:
            continue
        rows = [img.px(x, y - i) for i in range(7)]
        top = y - 5
        while top > y_top and img.px(x, top) != RED:
            top -= 1
        while top > y_top and img.px(x, top - 1) == RED:
            top -= 1
        left = right = x
        while left > 0 and img.px(left - 1, y) == RED:
            left -= 1
        while right + 1 < img.width and img.px(right + 1, y) == RED:
            right += 1
        return (left, top, right, y), rows
    return None, None


def check_hit_screen(res, img, lay, in_lower, what):
    upper, lower = lay.pane_boxes()
    x0, y0, x1, y1 = lower if in_lower else upper
    if in_lower:
        # The lower pane ends G / 2 + 1 above the client's bottom edge.
        y1 = lay.height - 10 // 2 - 1
    cx = (x0 + x1) // 2
    box, rows = banner_box(img, cx, y1, y1 - 80)
    res.check(what + ": the banner's frames, red, red, white, blue, blue, then yellow",
              rows is not None and rows[0] == RED and rows[1] == RED and rows[2] == k.WHITE and
              rows[3] == BLUE and rows[4] == BLUE and rows[5] in (YELLOW, RED), repr(rows))
    if not box:
        return
    bl, bt, br, bb = box
    res.check(what + ": the banner lies near the pane's bottom, centred",
              y1 - 6 <= bb <= y1 and abs((bl + br) // 2 - cx) <= 2, repr((box, y1, cx)))
    red_text = img.count(bl + 5, bt + 5, br - 5, bb - 5, lambda r, g, b: r > 150 and g < 90 and b < 90)
    res.check(what + ": the banner's heading in red", red_text > 30, "red pixels %d" % red_text)

    def outside(pred):
        n = img.count(x0, y0, x1, y1 + 1, pred)
        return n - img.count(bl, bt, br + 1, bb + 1, pred)
    yellow = outside(lambda r, g, b: (r, g, b) == YELLOW)
    blue = outside(lambda r, g, b: b > 150 and r < 90 and g < 90)
    res.check(what + ": the hit in yellow with blue letters", yellow > 60 and blue > 10,
              "yellow %d, blue %d" % (yellow, blue))


# --------------------------------------------------------------- the test


def body(h):
    res = h.res
    src = corpus_source(h.exe)
    if not os.path.isdir(src):
        raise k.Failed("no corpus source at %s" % src)
    articles = read_articles(src)
    word = choose_word(articles)
    if not word:
        raise k.Failed("no word to search for in the corpus source")
    want = first_article_with(articles, word, 7)
    absent = "\u05D6\u05D8\u05D6\u05D8\u05D6"  # zayin tet zayin tet zayin
    if first_article_with(articles, absent, 7) is not None or any(absent in rec for rec in articles[7]):
        raise k.Failed("the absent word occurs in the corpus")
    k.log("info: searching for %r (%d letters), first after chapter 7 in article %r" %
          (word, len(word), want))

    h.fresh_registry(SEED)
    r = h.reader("run1").start()
    if not r.wait_window() or not r.wait_ready(15):
        raise k.Failed("the reader did not start")
    r.activate()
    before_search = r.shot("search-0-start")
    lay = k.Layout(before_search)

    # With no search string yet, F3 and Shift+F3 ask for one: the dialog.
    # (No activation in between: two clicks on the caption would maximise
    # the window; the dialog gives the activation back as it closes.)
    for key in ("F3", "shift+F3"):
        r.keys(key)
        asked = other_window(r, [])
        res.check("%s without a search string opens the search dialog" % key, asked is not None)
        if asked:
            time.sleep(0.2)
            r.keys("Escape")
            gone(asked)
            time.sleep(0.2)

    # Alt+F3: the dialog. A word found nowhere first.
    m2 = m3 = None
    s = r.mark()
    r.keys("alt+F3")
    dlg = other_window(r, [])
    res.check("Alt+F3 opens the search dialog", dlg is not None)
    if not dlg:
        raise k.Failed("no search dialog")
    time.sleep(0.2)
    r.keys(*keys_for(absent))
    time.sleep(0.2)
    k.screenshot(dlg, h.out_dir + "/search-1-dialog-typed.png")
    r.keys("Return")
    box = other_window(r, [dlg])
    res.check('a word found nowhere shows "Not Found!"', box is not None)
    if box:
        time.sleep(0.2)
        k.screenshot(box, h.out_dir + "/search-2-not-found.png")
        r.keys("Return")
        res.check('the "Not Found!" box closes', gone(box))
    m = wait_search(r, s)
    res.check("the search reports nothing found", m is not None and m[0] == 0, repr(m))
    res.check("the dialog stays open after Not Found", dlg in k.window_ids(k.TITLE_RE))
    selected = k.screenshot(dlg, h.out_dir + "/search-3-dialog-selected.png")
    highlight = selected.count(0, 20, selected.width, selected.height // 2,
                               lambda r_, g, b: b > 150 and b - r_ > 80)
    res.check("its text is selected", highlight > 40, "selection pixels %d" % highlight)

    # The real word replaces the selected one.
    s = r.mark()
    r.keys(*keys_for(word))
    time.sleep(0.2)
    k.screenshot(dlg, h.out_dir + "/search-4-dialog-word.png")
    r.keys("Return")
    m = wait_search(r, s)
    res.check("the word is found", m is not None and m[0] == 1, repr(m))
    res.check("the dialog closes on a hit", gone(dlg))
    if m and m[0] == 1:
        res.equal("the hit is in the first article after chapter 7 that holds the word", m[1], want)
        time.sleep(0.3)
        img = r.shot("search-5-hit")
        in_lower = m[1] % 2 == 0
        check_hit_screen(res, img, k.Layout(img), in_lower, "first hit")
        res.check("the panes changed", img.data != before_search.data)

        # F3: the next hit, further on in reading order.
        s = r.mark()
        r.keys("F3")
        m2 = wait_search(r, s)
        res.check("F3 finds the next hit", m2 is not None and m2[0] == 1, repr(m2))
        if m2 and m2[0] == 1:
            order = walk_order(m[1])
            res.check("the next hit lies after the first", (m2[1], m2[2]) != (m[1], m[2]) and
                      (m2[1] == m[1] or m2[1] in order), repr((m, m2)))
            img2 = r.shot("search-6-again")
            check_hit_screen(res, img2, k.Layout(img2), m2[1] % 2 == 0, "F3")
            k.log("info: Search Again to repainted panes and banner: %d us (%d us of it painting)" %
                  (m2[3], m2[4]))
        # Ctrl+A and the sixth toolbar button are Search Again too.
        s = r.mark()
        r.keys("ctrl+a")
        m3 = wait_search(r, s)
        res.check("Ctrl+A searches again", m3 is not None and m3[0] == 1 and (m2 is None or m3[:3] != m2[:3]),
                  repr(m3))
        if m3:
            k.log("info: Ctrl+A search to repainted panes: %d us (%d us painting)" % (m3[3], m3[4]))
        s = r.mark()
        r.click(*toolbar_button(5))
        k.park_pointer()
        m4 = wait_search(r, s)
        res.check("the sixth toolbar button searches again", m4 is not None and m4[0] == 1 and
                  m3 is not None and m4[:3] != m3[:3], repr(m4))
        if m4:
            m3 = m4
        # Ctrl+W and the fifth toolbar button open the dialog; Esc closes it.
        for how, act in (("Ctrl+W", lambda: r.keys("ctrl+w")),
                         ("the fifth toolbar button", lambda: r.click(*toolbar_button(4)))):
            act()
            d = other_window(r, [])
            res.check(how + " opens the search dialog", d is not None)
            if d:
                time.sleep(0.2)
                r.keys("Escape")
                res.check(how + ": Esc closes the dialog", gone(d))
            k.park_pointer()
            r.activate()

    last = [x for x in (m, m2, m3) if x and x[0] == 1] if m and m[0] == 1 else []
    r.activate()
    r.keys("ctrl+q")
    res.equal("run1 exits", r.wait_exit(10), 0)
    v = h.wine.product_values() or {}
    res.equal("the search string is stored at exit", v.get("SearchString"), stored_codes(word))
    if last:
        # The pair of the last hit: its chapter is the current article.
        res.equal("the chapter of the last hit is the current article", v.get("Lesson"),
                  last[-1][1] - (last[-1][1] % 2 == 0))

    # The next start: Enter repeats the stored search at once, and the dialog
    # shows the stored word (Enter in it finds it again).
    r2 = h.reader("run2").start()
    if not r2.wait_window() or not r2.wait_ready(15):
        raise k.Failed("the reader did not start again")
    r2.activate()
    s = r2.mark()
    r2.keys("Return")
    m = wait_search(r2, s)
    res.check("run2: Enter repeats the stored search", m is not None and m[0] == 1, repr(m))
    s = r2.mark()
    r2.keys("alt+F3")
    dlg2 = other_window(r2, [])
    res.check("run2: the dialog opens", dlg2 is not None)
    if dlg2:
        time.sleep(0.3)
        shown = k.screenshot(dlg2, h.out_dir + "/search-7-dialog-next-start.png")
        ink = shown.count(0, 20, shown.width, shown.height // 2, k.is_dark)
        res.check("run2: the box is not empty", ink > 50, "dark pixels %d" % ink)
        r2.keys("Return")
        m = wait_search(r2, s)
        res.check("run2: the stored word in the box is found", m is not None and m[0] == 1, repr(m))
    r2.activate()
    r2.keys("ctrl+q")
    res.equal("run2 exits", r2.wait_exit(10), 0)


if __name__ == "__main__":
    k.Harness("search").run(body)
