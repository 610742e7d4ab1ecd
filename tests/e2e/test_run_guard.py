"""Stored values that once ended or spoiled every run, all at once: both
starts paint text in both panes on screen and the first heals the registry.
A run that ends before its first paint is noticed at the next start, which
falls back to the default font and says so once."""

import time

import kelvar_e2e as k

WARNING_BOX = r"^Warning$"
FONT_DIALOG = r"^Choose Font$"
SCREEN_W, SCREEN_H = 1280, 1024


def on_screen(res, r, what):
    x, y, w, ht = r.geometry()
    res.check(what + ": the window lies on the screen",
              0 <= x < SCREEN_W - 100 and 0 <= y < SCREEN_H - 100 and x + w <= SCREEN_W + 8 and
              y + ht <= SCREEN_H + 8, repr((x, y, w, ht)))


def worst_values(h):
    res = h.res
    seed = k.seeded_values(FontName="DejaVu Sans", FontSize=1, Left=-100000, Width=0x7FFFFFFF,
                           Lesson=2, BottomSection=99, Flags=0)
    h.fresh_registry(seed)
    # A gutter that would leave the panes no room: the default, at every start.
    h.wine.reg_import({"SurroundingGutter": 100000}, key=k.MAKER_KEY)
    for run in ("first", "second"):
        r = h.reader("worst-" + run).start()
        if not r.wait_window():
            raise k.Failed("%s start: no main window (exit code %r)" % (run, r.proc.poll()))
        res.check(run + " start finished", r.wait_ready(10) is not None)
        res.check(run + " start: still running", r.alive(), "exit code %r" % (r.proc.poll(),))
        res.check(run + " start: no warning", not k.window_ids(WARNING_BOX))
        res.check(run + " start shows chapter 1", "kelvar: article 1" in r.markers())
        time.sleep(0.3)
        on_screen(res, r, run + " start")
        k.check_layout(res, k.Layout(r.shot("worst-" + run)), run + " start")
        r.activate()
        r.keys("alt+F4")
        res.equal(run + " start ends with 0", r.wait_exit(10), 0)
        v = h.wine.product_values() or {}
        res.equal(run + ": FontSize healed", v.get("FontSize"), 0)
        res.equal(run + ": Lesson healed to the chapter", v.get("Lesson"), 1)
        res.equal(run + ": BottomSection healed", v.get("BottomSection"), 12)
        res.equal(run + ": Flags bars restored, the rest kept", v.get("Flags"), 0x40)
        res.check(run + ": Width healed", 200 <= (v.get("Width") or 0) <= SCREEN_W, repr(v.get("Width")))
        res.check(run + ": Left healed", 0 <= (v.get("Left") or -1) < SCREEN_W, repr(v.get("Left")))
        res.equal(run + ": the run is marked ended", v.get("Running"), 0)


def planted_failure(h):
    res = h.res
    h.fresh_registry(k.seeded_values(FontName="Frank Ruehl CLM", FontSize=20))
    r = h.reader("planted").start(KELVAR_PLANTED_FAILURE="before-first-paint")
    res.equal("the planted failure ends the run before its first paint", r.wait_exit(20), 3)
    res.check("nothing was painted", not any(m.startswith("kelvar: painted") for m in r.markers()))

    r = h.reader("after-failure").start()
    box = k.wait_window(WARNING_BOX, 15, r)
    res.check("the next start says it falls back", box is not None)
    if box:
        k.screenshot(box, h.out_dir + "/unfinished-run.png")
        k.activate(box)
        k.xdotool("key", "Return")
        res.check("the message closes", k.window_gone(WARNING_BOX, 5))
    # The default font values: no face, so the font dialog asks for one.
    dlg = k.wait_window(FONT_DIALOG, 10, r)
    res.check("the font dialog asks for a face again", dlg is not None)
    if dlg:
        k.activate(dlg)
        k.xdotool("key", "Escape")
        k.window_gone(FONT_DIALOG, 5)
    if not r.wait_window():
        raise k.Failed("no main window after the message")
    res.check("that start finished", r.wait_ready(10) is not None)
    r.activate()
    r.keys("alt+F4")
    res.equal("it ends with 0", r.wait_exit(10), 0)
    v = h.wine.product_values() or {}
    res.equal("FontSize written back as the default", v.get("FontSize"), 0)

    # Said once: the start after a clean run has no message.
    r = h.reader("clean-again").start()
    if not r.wait_window():
        raise k.Failed("no main window after a clean run")
    dlg = k.wait_window(FONT_DIALOG, 10, r)
    res.check("no message after a clean run", not k.window_ids(WARNING_BOX))
    if dlg:
        k.activate(dlg)
        k.xdotool("key", "Escape")
        k.window_gone(FONT_DIALOG, 5)
    r.wait_ready(10)
    r.activate()
    r.keys("alt+F4")
    res.equal("the clean start ends with 0", r.wait_exit(10), 0)


def body(h):
    worst_values(h)
    planted_failure(h)


if __name__ == "__main__":
    k.Harness("run_guard").run(body)
