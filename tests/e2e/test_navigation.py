"""A seeded registry: the window opens where it was, keys, wheel, clicks and
menus move the panes, the run's state is saved at exit and the next start
resumes there."""

import time

import kelvar_e2e as k

SEED = k.seeded_values(Lesson=7, LastPosition=0, BottomSection=12,
                       BottomSectionLastPosition=0, Top=40, Left=30, Width=800, Height=600)


def wait_paint(r, since, prefix="kelvar: painted", timeout=5):
    m = r.wait_marker(prefix, since, timeout)
    time.sleep(0.05)  # the scroll bars update after the paint marker
    return m


def step(r, keys, prefix="kelvar: painted"):
    s = r.mark()
    r.keys(*keys)
    return wait_paint(r, s, prefix)


def body(h):
    res = h.res
    h.fresh_registry(SEED)

    r = h.reader("run1").start()
    if not r.wait_window():
        raise k.Failed("no main window (exit code %r)" % r.proc.poll())
    if not r.wait_ready(10):
        raise k.Failed("start-up did not finish")
    res.check("starts at the stored article 7", "kelvar: article 7" in r.markers(), repr(r.markers()))
    res.equal("window at the stored placement", r.geometry(), (30, 40, 800, 600))
    res.check("no font dialog with a stored face", not k.window_ids(r"^Choose Font$"))
    r.activate()
    shot0 = r.shot("nav-0-start")
    lay = k.Layout(shot0)
    k.check_layout(res, lay, "start")
    upper, lower = lay.pane_boxes()
    if upper is None:
        raise k.Failed("no pane layout in the first screenshot")
    cw, ch = shot0.width, shot0.height
    tbs = [tb for tb in range(10, 60) if k.expected_band(ch, tb, 12) == lay.band_top]
    res.check("band where the 1/2 split puts it", bool(tbs), "band %r" % lay.band_top)

    # Next Article, then Right and Left: 9, 11, 9.
    res.check("Ctrl+N shows article 9", step(r, ["ctrl+n"], "kelvar: article") == "kelvar: article 9")
    shot9 = r.shot("nav-1-article9")
    res.check("Ctrl+N repaints both panes", shot9.data != shot0.data)
    res.equal("Right shows article 11", step(r, ["Right"], "kelvar: article"), "kelvar: article 11")
    res.equal("Left shows article 9", step(r, ["Left"], "kelvar: article"), "kelvar: article 9")
    res.check("Right then Left paints the same pair again", r.shot().data == shot9.data)

    ux0, uy0, ux1, uy1 = upper
    lx0, ly0, lx1, ly1 = lower

    # Down: the upper pane moves up by one row.
    step(r, ["Down"])
    shot_down = r.shot("nav-2-down")
    row = k.vertical_shift(shot9, shot_down, ux0, ux1, uy0, uy1, 80)
    res.check("Down scrolls the upper pane by one row", row is not None and row > 5, "shift %r" % row)
    res.check("Down leaves the lower pane", shot_down.region(lx0, ly0, lx1, ly1) ==
              shot9.region(lx0, ly0, lx1, ly1))

    # Page Down: a page is the rows painted last minus one.
    step(r, ["Next"])
    shot_page = r.shot("nav-3-pagedown")
    page = k.vertical_shift(shot_down, shot_page, ux0, ux1, uy0, uy1, uy1 - uy0 - 20)
    rows_per_page = None
    if row and page:
        rows_per_page = page // row
        painted = (uy1 - uy0 + row - 1) // row
        res.check("Page Down moves the painted rows minus one",
                  page % row == 0 and rows_per_page in (painted - 1, painted - 2),
                  "shift %r, row %r, painted about %r" % (page, row, painted))
    else:
        res.check("Page Down scrolls the upper pane", False, "shift %r row %r" % (page, row))

    # A click in the lower half of the upper pane pages forward, in the
    # upper half back: back where it was.
    s = r.mark()
    r.click((ux0 + ux1) // 2, uy1 - 10)
    wait_paint(r, s, "kelvar: painted", 1)
    time.sleep(0.2)
    shot_click = r.shot("nav-4-click")
    fwd = k.vertical_shift(shot_page, shot_click, ux0, ux1, uy0, uy1, uy1 - uy0 - 20)
    res.check("click below the middle of the upper pane pages forward",
              fwd is not None and fwd == page, "shift %r, page %r" % (fwd, page))
    r.click((ux0 + ux1) // 2, uy0 + 10)
    time.sleep(0.3)
    res.check("click above the middle pages back", r.shot().data == shot_page.data)

    # The wheel over the lower pane scrolls it and makes it current: Down
    # then moves the lower pane, not the upper one.
    before = r.shot()
    sx, sy = r.to_screen((lx0 + lx1) // 2, (ly0 + ly1) // 2)
    k.xdotool("mousemove", sx, sy)
    for _ in range(2):
        s = r.mark()
        k.xdotool("click", 5)
        wait_paint(r, s)
    step(r, ["Down"])
    s = r.mark()
    k.xdotool("click", 4)
    wait_paint(r, s)
    shot_wheel = r.shot("nav-5-wheel")
    lshift = k.vertical_shift(before, shot_wheel, lx0, lx1, ly0, ly1, 200)
    res.check("wheel and Down over the lower pane move it two rows",
              lshift is not None and row is not None and lshift == 2 * row,
              "shift %r, row %r" % (lshift, row))
    res.check("the upper pane stays", shot_wheel.region(ux0, uy0, ux1, uy1) ==
              before.region(ux0, uy0, ux1, uy1))
    k.park_pointer()

    # Bottom menu: 1/4 Screen moves the band down.
    r.activate()
    m = step(r, ["alt+b", "4"], "kelvar: command")
    res.equal("Bottom > 1/4 Screen runs command 414", m, "kelvar: command 414")
    shot_q = r.shot("nav-6-bottom-quarter")
    lay_q = k.Layout(shot_q)
    want = sorted({k.expected_band(ch, tb, 14) for tb in tbs})
    res.check("band moves to the 1/4 split", lay_q.band_top in want,
              "band %r, want one of %r" % (lay_q.band_top, want))
    k.check_layout(res, lay_q, "1/4 Screen")

    # Reverse mirrors the lines and leaves the layout.
    m = step(r, ["alt+f", "v"], "kelvar: command")
    res.equal("File > Reverse runs command 122", m, "kelvar: command 122")
    shot_rev = r.shot("nav-7-reverse")
    lay_r = k.Layout(shot_rev)
    res.equal("Reverse keeps the band", lay_r.band_top, lay_q.band_top)
    uq, _ = lay_q.pane_boxes()
    res.check("Reverse redraws the upper pane differently",
              shot_rev.region(*_xy(uq)) != shot_q.region(*_xy(uq)))
    k.check_layout(res, lay_r, "Reverse")

    geo = r.geometry()
    s = r.mark()
    r.keys("alt+f", "x")
    res.check("File > Exit destroys the window", r.wait_marker("kelvar: quit", s, 5) is not None)
    res.equal("exit code after Exit", r.wait_exit(10), 0)

    v = h.wine.product_values() or {}
    want_rows = (1 + rows_per_page) if rows_per_page is not None else None
    expect = {
        "Lesson": 9, "LastPosition": want_rows, "BottomSectionLastPosition": 2,
        "Flags": 0xD1140840, "BottomSection": 14,
        "Left": geo[0], "Top": geo[1], "Width": geo[2], "Height": geo[3], "showCmd": 1,
        "FontName": SEED["FontName"], "FontSize": SEED["FontSize"], "FontAsciiBase": 1488,
    }
    for name, want in expect.items():
        res.equal("saved %s" % name, v.get(name), want)

    # The next start resumes exactly where the run ended.
    r2 = h.reader("run2").start()
    if not r2.wait_window() or not r2.wait_ready(10):
        raise k.Failed("second start: no window")
    res.check("second start loads article 9", "kelvar: article 9" in r2.markers())
    res.equal("second start: same placement", r2.geometry(), geo)
    r2.activate()
    shot_resume = r2.shot("nav-8-resumed")
    res.check("second start paints what the first run showed last",
              shot_resume.data == shot_rev.data)
    r2.keys("alt+F4")
    res.equal("second start: exit code", r2.wait_exit(10), 0)
    v2 = h.wine.product_values() or {}
    res.check("second start saves the same state", v2 == v,
              "changed: %r" % {n: (v.get(n), v2.get(n)) for n in set(v) | set(v2)
                               if v.get(n) != v2.get(n)})


def _xy(box):
    return box[0], box[1], box[2], box[3]


if __name__ == "__main__":
    k.Harness("navigation").run(body)
