"""A second copy hands over to the running one and ends with exit code 0:
with another program in front it brings the first copy's window forward;
with the first copy in front it sends it command 119, which opens the Choose
Section dialog, and waits for the answer: it ends only once the dialog is
closed."""

import time

import kelvar_e2e as k

CHOOSE_SECTION = r"^Choose Section$"


def caption_active(wid):
    """Wine paints the caption of the active (foreground) window blue, any
    other grey (a covered one reads black)."""
    img = k.screenshot(wid)
    red, green, blue = img.px(img.width // 2, 10)
    return blue > red + 60


def body(h):
    res = h.res
    h.fresh_registry(k.seeded_values(Lesson=21))

    first = h.reader("first").start()
    if not first.wait_window() or not first.wait_ready(10):
        raise k.Failed("first copy did not start")
    first.activate()

    # Another program in front: the second copy brings the first forward.
    other = h.wine_gui("notepad", r"Notepad$")
    if other is None:
        raise k.Failed("notepad did not open")
    k.activate(other)
    res.check("notepad is in front before the second copy", k.focused_window() == other and
              k.above(other, first.wid) and not caption_active(first.wid))
    k.park_pointer()
    second = h.reader("second").start()
    code = second.wait_exit(15)
    res.equal("second copy ends with exit code 0", code, 0)
    res.check("second copy says it handed over",
              second.wait_marker("kelvar: handed over", timeout=1) is not None)
    time.sleep(0.3)
    res.equal("only one reader window", len(k.window_ids(k.TITLE_RE)), 1)
    res.check("first copy's window is raised above notepad", k.above(first.wid, other))
    res.check("first copy's window is active again", caption_active(first.wid))
    # X focus need not follow a foreground change made by another process
    # under Wine; the active caption is the Win32 fact.
    k.log("info: X focus on %s, first copy's window %s" % (k.focused_window(), first.wid))
    k.screenshot(first.wid, h.out_dir + "/first-brought-forward.png")
    res.check("first copy keeps running", first.alive())
    res.check("no Choose Section dialog opened",
              not k.window_ids(CHOOSE_SECTION))

    # The first copy in front: the second copy sends it command 119, which
    # opens the Choose Section dialog, and waits in SendMessageW until the
    # dialog is closed.
    first.activate()
    s = first.mark()
    third = h.reader("third").start()
    painted = first.wait_marker("kelvar: section painted", s, 15)
    res.check("command 119 from the second copy opens the Choose Section dialog", painted is not None)
    if painted:
        dialog = k.SectionDialog(first, painted)
        time.sleep(1.0)
        res.check("the second copy waits while the dialog is open", third.alive())
        k.screenshot(dialog.wid, h.out_dir + "/handed-over-dialog.png")
        k.activate(dialog.wid)
        k.xdotool("key", "Escape")
        res.check("Esc closes the dialog", dialog.gone())
    res.equal("second copy over the first ends with exit code 0", third.wait_exit(15), 0)
    res.check("the first copy received command 119",
              first.wait_marker("kelvar: command 119", s, 2) is not None)
    res.check("command 119 keeps article 21",
              not any(m.startswith("kelvar: article") for m in first.markers()[s:]))
    res.equal("still one reader window", len(k.window_ids(k.TITLE_RE)), 1)

    first.activate()
    first.keys("alt+F4")
    res.equal("first copy: exit code", first.wait_exit(10), 0)
    h.close_gui(other)


if __name__ == "__main__":
    k.Harness("single_instance").run(body)
