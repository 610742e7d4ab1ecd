"""Stored values written by something else that the reader cannot use: the
worst of them at once. The reader comes up usable and in front, Alt+F4 ends
it, and what it writes back can be used at the next start."""

import time

import kelvar_e2e as k

ERROR_BOX = r"^Error$"


def body(h):
    res = h.res
    # A number past the last article, closed at once: what is saved must be
    # a chapter though the run moved nowhere.
    h.fresh_registry(k.seeded_values(Lesson=2000))
    r = h.reader("past-the-end").start()
    box = k.wait_window(ERROR_BOX, 15, r)
    if box:
        k.activate(box)
        k.xdotool("key", "Return")
        k.window_gone(ERROR_BOX, 5)
    if not r.wait_window() or r.wait_ready(10) is None:
        raise k.Failed("no main window after the warning (exit code %r)" % (r.proc.poll(),))
    r.activate()
    r.keys("alt+F4")
    res.equal("closed at once, it ends with 0", r.wait_exit(10), 0)
    res.equal("a number past the end is saved as the first chapter", (h.wine.product_values() or {}).get("Lesson"),
              1)

    seed = k.seeded_values(FontSize=1000, Lesson=2000, showCmd=6, Width=800)
    del seed["Height"]
    h.fresh_registry(seed)

    r = h.reader("hostile").start()
    # Article 2000 names no chapter: the warning comes first, as it should.
    box = k.wait_window(ERROR_BOX, 15, r)
    res.check("a number past the last article still warns", box is not None)
    if box:
        k.screenshot(box, h.out_dir + "/resource-not-found.png")
        k.activate(box)
        k.xdotool("key", "Return")
        res.check("the warning closes", k.window_gone(ERROR_BOX, 5))
    if not r.wait_window():
        raise k.Failed("no main window (exit code %r)" % (r.proc.poll(),))
    res.check("start-up finished", r.wait_ready(10) is not None)
    time.sleep(0.3)
    x, y, w, ht = r.geometry()
    res.check("the window is a usable size, not a bar", w >= 200 and ht >= 150, repr((w, ht)))
    # Keys reach it without a click: it is in front with the focus. From
    # the number past the end, Next Article wraps to chapter 1.
    s = r.mark()
    r.keys("ctrl+n")
    res.check("keys reach the reader without a click", r.wait_marker("kelvar: article 1", s, 5) is not None)
    time.sleep(0.3)
    # FontSize 1000 was dropped: the face's own size shows text again.
    lay = k.Layout(r.shot("hostile-main"))
    k.check_layout(res, lay, "after the repair")

    r.keys("alt+F4")
    res.equal("Alt+F4 ends the reader", r.wait_exit(10), 0)
    v = h.wine.product_values() or {}
    res.equal("FontSize written back as the face's default", v.get("FontSize"), 0)
    res.equal("Lesson written back as the chapter shown", v.get("Lesson"), 1)  # after Ctrl+N
    res.equal("showCmd written back normal", v.get("showCmd"), 1)
    res.check("Width and Height written back usable",
              (v.get("Width") or 0) >= 200 and (v.get("Height") or 0) >= 150,
              repr((v.get("Width"), v.get("Height"))))

    # The next start uses what was written back: no warning, same window.
    r = h.reader("healed").start()
    if not r.wait_window():
        raise k.Failed("no main window at the second start")
    res.check("second start finished", r.wait_ready(10) is not None)
    time.sleep(0.3)
    res.check("no warning at the second start", not k.window_ids(ERROR_BOX))
    r.activate()
    r.keys("alt+F4")
    res.equal("second start ends with 0", r.wait_exit(10), 0)


if __name__ == "__main__":
    k.Harness("hostile_settings").run(body)
