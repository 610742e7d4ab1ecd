"""A seeded registry: the window opens where it was, keys, wheel, clicks and
menus move the panes, the run's state is saved at exit and the next start
resumes there."""

import time

import kelvar_e2e as k

WHEEL_LINES = 3  # SPI_GETWHEELSCROLLLINES in a fresh prefix

# Following off (Flags bit 0x100): the panes move apart, each on its own.
SEED = k.seeded_values(Lesson=7, LastPosition=0, BottomSection=12, Flags=0xD1140040 | 0x100,
                       BottomSectionLastPosition=0, Top=40, Left=30, Width=800, Height=600)


def wait_paint(r, since, prefix="kelvar: painted", count=1, timeout=5):
    """Waits for count markers with prefix after since; returns the last."""
    deadline = time.monotonic() + timeout
    while True:
        found = [m for m in r.markers()[since:] if m.startswith(prefix)]
        if len(found) >= count or time.monotonic() > deadline or not r.alive():
            break
        time.sleep(0.01)
    if len(found) < count:
        k.log("info: waited %.1f s for %d x %r, saw %d" % (timeout, count, prefix, len(found)))
    return found[count - 1] if len(found) >= count else None


def step(r, keys, prefix="kelvar: painted"):
    """Sends keys that each repaint once and waits for all the repaints."""
    s = r.mark()
    r.keys(*keys)
    return wait_paint(r, s, prefix, len(keys))


def click_turn(r, cx, cy, name=None):
    """A plain click in a pane: its page turns (and is painted) once the
    double-click time is over; the settled picture after that."""
    s = r.mark()
    r.click(cx, cy)
    wait_paint(r, s, "kelvar: click turned")
    return r.shot(name)


def toolbar_button(i):
    """Client coordinates of the middle of toolbar button i: 16 x 16 images
    on buttons 23 pixels apart below the toolbar's top divider."""
    return 11 + 23 * i, 14


def menu_shot(r, key, name):
    """Opens a menu with its Alt key, shoots its popup window and closes it."""
    before = set(k.window_ids_of_class("kelvar.exe"))
    r.keys(key)
    popup = None
    deadline = time.monotonic() + 3
    while popup is None and time.monotonic() < deadline:
        new = [w for w in k.window_ids_of_class("kelvar.exe") if w not in before and w != r.wid]
        popup = new[0] if new else None
        time.sleep(0.03)
    img = None
    if popup:
        time.sleep(0.1)
        img = k.screenshot(popup, "%s/%s.png" % (r.h.out_dir, name))
    r.keys("Escape", "Escape")
    time.sleep(0.2)
    return img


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

    # Next Article, then Right and Left: 9, 11, 9.
    res.check("Ctrl+N shows article 9", step(r, ["ctrl+n"], "kelvar: article") == "kelvar: article 9")
    shot9 = r.shot("nav-1-article9")
    res.check("Ctrl+N repaints both panes", shot9.data != shot0.data)
    res.equal("Right shows article 11", step(r, ["Right"], "kelvar: article"), "kelvar: article 11")
    res.equal("Left shows article 9", step(r, ["Left"], "kelvar: article"), "kelvar: article 9")
    res.check("Right then Left paints the same pair again", r.shot().data == shot9.data)

    # The toolbar's third button is Next Article, its first Previous Article.
    for button, want in ((2, "kelvar: article 11"), (0, "kelvar: article 9")):
        s = r.mark()
        r.click(*toolbar_button(button))
        res.equal("toolbar button %d" % (button + 1), wait_paint(r, s, "kelvar: article"), want)
    k.park_pointer()  # a button under the pointer is drawn raised
    time.sleep(0.2)
    rt = r.shot("nav-1-toolbar-round-trip")
    res.check("after the toolbar round trip the same pair shows", rt.data == shot9.data)

    # Resting on a button shows its tip: a small window of its own below the
    # pointer, with the name and key in dark text.
    before_tip = set(k.window_ids(""))
    bx, by = r.to_screen(*toolbar_button(2))
    k.xdotool("mousemove", bx - 2, by)
    k.xdotool("mousemove", bx, by)
    tip = None
    deadline = time.monotonic() + 4
    while tip is None and time.monotonic() < deadline:
        time.sleep(0.1)
        for wid in set(k.window_ids("")) - before_tip:
            tx, ty, tw, th = k.window_geometry(wid)
            if th < 40 and tw > 30 and ty > by:
                tip = (tx, ty, tw, th)
    res.check("resting on a toolbar button shows its tip below the pointer", tip is not None)
    if tip:
        gx, gy, _, _ = r.geometry()
        k.screenshot_root_crop(gx, gy, max(300, tip[0] + tip[2] - gx), tip[1] + tip[3] - gy + 4,
                               h.out_dir + "/nav-1-toolbar-tip.png")
        tip_img = k.Image.from_ppm(k.run_quiet(["import", "-window", "root", "-crop",
                                                "%dx%d+%d+%d" % (tip[2], tip[3], tip[0], tip[1]),
                                                "-depth", "8", "ppm:-"])[1])
        ink = tip_img.count(0, 0, tip_img.width, tip_img.height, k.is_dark)
        res.check("the tip holds text", ink > 20, "%d dark pixels" % ink)
    k.park_pointer()
    deadline = time.monotonic() + 3  # the tip goes with the pointer
    while set(k.window_ids("")) - before_tip and time.monotonic() < deadline:
        time.sleep(0.1)

    ux0, uy0, ux1, uy1 = upper
    lx0, ly0, lx1, ly1 = lower

    # Down: the upper pane moves up by one row.
    step(r, ["Down"])
    shot_down = r.shot("nav-2-down")
    # Only whole lines are painted, so the line that comes into view at the
    # bottom has no counterpart: compare most of the rows, not all.
    row = k.vertical_shift(shot9, shot_down, ux0, ux1, uy0, uy1, 80, share=0.85)
    res.check("Down scrolls the upper pane by one row", row is not None and row > 5, "shift %r" % row)
    res.check("Down leaves the lower pane", shot_down.region(lx0, ly0, lx1, ly1) ==
              shot9.region(lx0, ly0, lx1, ly1))

    # Page Down: the last row painted comes to the top, so the picture
    # moves up by most of the pane. Home goes back to row 0.
    step(r, ["Next"])
    shot_page = r.shot("nav-3-pagedown")
    page_shift = k.vertical_shift(shot_down, shot_page, ux0, ux1, uy0, uy1, uy1 - uy0,
                                    min_overlap=8, share=0.8)
    res.check("Page Down brings the last painted row to the top",
              page_shift is not None and page_shift > (uy1 - uy0) // 2,
              "shift %r of a %d pixel pane" % (page_shift, uy1 - uy0))
    bx0, bx1 = shot_page.width - k.SCROLL_W, shot_page.width
    res.check("Page Down moves the upper scroll bar's thumb",
              shot_page.region(bx0, uy0, bx1, uy1) != shot_down.region(bx0, uy0, bx1, uy1))
    res.check("and leaves the lower scroll bar",
              shot_page.region(bx0, ly0, bx1, ly1) == shot_down.region(bx0, ly0, bx1, ly1))
    step(r, ["Home"])
    res.check("Home goes back to the first row", r.shot().data == shot9.data)
    step(r, ["Down"])

    # Clicks: below the middle of the upper pane pages forward as Page Down
    # does; above it pages back, down to row 0.
    res.check("a click below the middle of the upper pane pages forward like Page Down",
              click_turn(r, (ux0 + ux1) // 2, uy1 - 10, "nav-4-click").data == shot_page.data)
    back = click_turn(r, (ux0 + ux1) // 2, uy0 + 10)
    res.check("a click above the middle pages back", back.data != shot_page.data)
    res.check("clicking back again reaches the first row",
              click_turn(r, (ux0 + ux1) // 2, uy0 + 10).data == shot9.data)
    step(r, ["Down"])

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
    lshift = k.vertical_shift(before, shot_wheel, lx0, lx1, ly0, ly1, 200, share=0.85)
    res.check("wheel and Down over the lower pane scroll it",
              lshift is not None and lshift > 5, "shift %r" % lshift)
    res.check("the upper pane stays", shot_wheel.region(ux0, uy0, ux1, uy1) ==
              before.region(ux0, uy0, ux1, uy1))
    k.park_pointer()

    # Bottom menu: 1/4 Screen moves the band down and the radio mark.
    r.activate()
    bottom_half = menu_shot(r, "alt+b", "nav-6-bottom-menu-before")
    s = r.mark()
    r.keys("alt+b", "4")
    m = wait_paint(r, s, "kelvar: command")
    res.equal("Bottom > 1/4 Screen runs command 414", m, "kelvar: command 414")
    shot_q = r.shot("nav-6-bottom-quarter")
    lay_q = k.Layout(shot_q)
    res.check("1/4 Screen moves the band down", (lay_q.band_top or 0) > (lay.band_top or 0))
    k.check_layout(res, lay_q, "1/4 Screen", code=14)
    bottom_quarter = menu_shot(r, "alt+b", "nav-6-bottom-menu-after")
    res.check("the Bottom menu's radio mark moves", bottom_half is not None and
              bottom_quarter is not None and bottom_half.data != bottom_quarter.data)

    # Minimal gives the upper pane all the height: the band sits G + 1 rows
    # above the client bottom. Then back to 1/4.
    s = r.mark()
    r.keys("alt+b", "m")
    res.equal("Bottom > Minimal runs command 401", wait_paint(r, s, "kelvar: command"),
              "kelvar: command 401")
    lay_m = k.Layout(r.shot("nav-6-bottom-minimal"))
    res.equal("Minimal: band just above the bottom gutter", lay_m.band_top, lay_m.height - 10 - 1)
    if lay_m.band_top:
        below = lay_m.img.count(0, lay_m.band_top + 2, lay_m.img.width, lay_m.img.height,
                                lambda r_, g, b: (r_, g, b) != k.WHITE)
        res.equal("Minimal: nothing of the lower pane or its bar below the band", below, 0)
    um, _ = lay_m.pane_boxes()
    if um:
        dark = lay_m.img.count(um[0], um[1], um[2], um[3], k.is_dark)
        res.check("Minimal: the upper pane shows more text", dark > lay_q.img.count(
            um[0], um[1], um[2], lay_q.band_top - 2, k.is_dark))
    s = r.mark()
    r.keys("alt+b", "4")
    wait_paint(r, s, "kelvar: command")
    res.check("back to 1/4 Screen paints the same picture", r.shot().data == shot_q.data)

    # Reverse: the File menu's check mark comes on and both panes are
    # repainted, the upper one erased. (In Unicode mode each glyph is drawn
    # from its own code, so the mirrored units do not show in the panes.)
    menu_off = menu_shot(r, "alt+f", "nav-7-file-menu-before")
    s = r.mark()
    r.keys("alt+f", "v")
    m = wait_paint(r, s, "kelvar: command")
    res.equal("File > Reverse runs command 122", m, "kelvar: command 122")
    res.check("Reverse repaints both panes, erasing the upper one",
              "kelvar: painted 0x1FF" in r.markers()[s:], repr(r.markers()[s:]))
    menu_on = menu_shot(r, "alt+f", "nav-7-file-menu-after")
    res.check("the Reverse item's check mark changes", menu_off is not None and
              menu_on is not None and menu_off.data != menu_on.data)
    shot_rev = r.shot("nav-7-reverse")
    lay_r = k.Layout(shot_rev)
    res.equal("Reverse keeps the band", lay_r.band_top, lay_q.band_top)
    k.check_layout(res, lay_r, "Reverse", code=14)

    geo = r.geometry()
    s = r.mark()
    r.keys("alt+f", "x")
    res.check("File > Exit destroys the window", r.wait_marker("kelvar: quit", s, 5) is not None)
    res.equal("exit code after Exit", r.wait_exit(10), 0)

    v = h.wine.product_values() or {}
    expect = {
        # Two notches down, Down, a notch up: a notch moves Wine's default
        # WHEEL_LINES rows.
        "Lesson": 9, "LastPosition": 1, "BottomSectionLastPosition": WHEEL_LINES + 1,
        "Flags": 0xD1140840 | 0x100, "BottomSection": 14,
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


if __name__ == "__main__":
    k.Harness("navigation").run(body)
