"""Bookmarks: two chapters bookmarked from the Go menu (it has no key), a
restart finds the check mark on them and both at the top of the index; one
is removed after the "Remove Bookmark?" prompt; the list is stored whole."""

import time

import kelvar_e2e as k

BOOKMARK_BOX = r"^Bookmark$"


def menu_bookmark(r):
    """Go menu, Bookmark: the item's mnemonic, as a user types it."""
    s = r.mark()
    r.keys("alt+g")
    time.sleep(0.3)
    r.keys("b")
    return s


def mark_of(r, since, article, timeout=5):
    """The Bookmark item's check mark (1 or 0) last logged for article."""
    deadline = time.monotonic() + timeout
    prefix = "kelvar: bookmark mark %d " % article
    while time.monotonic() < deadline:
        found = [m for m in r.markers()[since:] if m.startswith(prefix)]
        if found:
            return int(found[-1].split()[-1])
        time.sleep(0.02)
    return None


def start(h, name):
    r = h.reader(name).start()
    if not r.wait_window() or not r.wait_ready(10):
        raise k.Failed("%s did not start" % name)
    r.activate()
    return r


def body(h):
    res = h.res
    h.fresh_registry(k.seeded_values(Lesson=5))

    r = start(h, "run1")
    res.equal("article 5 starts unmarked", mark_of(r, 0, 5), 0)
    res.equal("Bookmark marks article 5", mark_of(r, menu_bookmark(r), 5), 1)
    s = r.mark()
    r.keys("ctrl+n", "ctrl+n")
    res.equal("moving to 9 clears the mark", mark_of(r, s, 9), 0)
    res.equal("Bookmark marks article 9", mark_of(r, menu_bookmark(r), 9), 1)
    r.keys("alt+F4")
    res.equal("run 1 exit code", r.wait_exit(10), 0)
    values = h.wine.product_values() or {}
    res.equal("stored: 5, 9 and the 0 word", values.get("Bookmarks"), bytes([5, 0, 9, 0, 0, 0]))

    r = start(h, "run2")
    res.equal("after a restart the mark is on article 9", mark_of(r, 0, 9), 1)
    s = r.mark()
    r.keys("Left")
    res.equal("and on article 7 it is off", mark_of(r, s, 7), 0)
    s = r.mark()
    r.keys("Left")
    res.equal("and on article 5 it is on", mark_of(r, s, 5), 1)

    d = k.SectionDialog.open(r)
    img = d.shot("bookmarks-0-index")
    top = d.markers(img, 1)
    res.equal("the bookmark group first, open, then the six books",
              [kind for _, kind in top], ["open"] + ["closed"] * 6)
    pages = [y for y, kind in d.markers(img, 2) if kind == "page" and top and y < top[1][0]]
    res.equal("two bookmark lines in the group", len(pages), 2)
    # The second bookmark line opens chapter 9.
    s = r.mark()
    if pages:
        d.click_marker(2, pages[-1])
    res.check("a bookmark line closes the dialog", d.gone())
    res.equal("the bookmark line opens its chapter", r.wait_marker("kelvar: article", s, 5), "kelvar: article 9")

    # Remove 9 after the prompt (Yes is its default button).
    s = menu_bookmark(r)
    box = k.wait_window(BOOKMARK_BOX, 5)
    res.check("the removal asks first", box is not None)
    if box:
        k.screenshot(box, h.out_dir + "/bookmarks-1-prompt.png")
        k.activate(box)
        k.xdotool("key", "Return")
    res.equal("Yes removes the mark", mark_of(r, s, 9), 0)
    r.activate()
    r.keys("alt+F4")
    res.equal("run 2 exit code", r.wait_exit(10), 0)
    values = h.wine.product_values() or {}
    res.equal("stored: 5 alone", values.get("Bookmarks"), bytes([5, 0, 0, 0]))


if __name__ == "__main__":
    k.Harness("bookmarks").run(body)
