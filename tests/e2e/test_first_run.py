"""First runs on an empty registry: the font dialog opens while no face is
stored, Cancel keeps it coming back, OK stores the face and it stops."""

import time

import kelvar_e2e as k

FONT_DIALOG = r"^Choose Font$"


def start_and_wait(h, name):
    r = h.reader(name).start()
    if not r.wait_window():
        raise k.Failed("%s: no main window (exit code %r)" % (name, r.proc.poll()))
    return r


def close_and_check(h, r, what):
    r.activate()
    r.keys("alt+F4")
    code = r.wait_exit(10)
    h.res.equal(what + ": exit code after closing", code, 0)


def body(h):
    res = h.res
    h.fresh_registry()

    # 1. Empty registry: the window, then the font dialog; cancel it.
    r = start_and_wait(h, "run1")
    dlg = k.wait_window(FONT_DIALOG, 10, r)
    res.check("run1: font dialog opens with no FontName stored", dlg is not None)
    if dlg:
        k.screenshot(dlg, h.out_dir + "/run1-font-dialog.png")
        k.activate(dlg)
        k.xdotool("key", "Escape")
        res.check("run1: Escape closes the font dialog", k.window_gone(FONT_DIALOG, 5))
    res.check("run1: start-up finished", r.wait_ready(10) is not None)
    # The dialog's font change repaints each pane erased to white.
    lay = k.Layout(r.shot("run1-main"))
    k.check_layout(res, lay, "run1 after Cancel", lower_bg=(k.WHITE, k.LOWER_FILL))
    close_and_check(h, r, "run1")
    v = h.wine.product_values() or {}
    res.check("run1: FontName not written after Cancel", "FontName" not in v, repr(v.get("FontName")))
    for name, want in (("Lesson", 1), ("LastPosition", 0), ("Flags", 0xD1140040),
                       ("BottomSection", 12), ("BottomSectionLastPosition", 0),
                       ("FontAsciiBase", 1488), ("showCmd", 1)):
        res.equal("run1: %s written with its default" % name, v.get(name), want)
    res.check("run1: FontSize 0 is not written", "FontSize" not in v, repr(v.get("FontSize")))
    for name in ("Top", "Left", "Width", "Height"):
        res.check("run1: placement %s written" % name, isinstance(v.get(name), int), repr(v.get(name)))

    # 2. Still no face: the dialog again; accept it this time.
    r = start_and_wait(h, "run2")
    dlg = k.wait_window(FONT_DIALOG, 10, r)
    res.check("run2: font dialog opens again after Cancel", dlg is not None)
    if dlg:
        k.activate(dlg)
        # No face is selected at first; E picks the first face starting with
        # E in the focused face list.
        k.xdotool("key", "--delay", 40, "E")
        # Then the first size of the size list: 10.
        k.xdotool("key", "--delay", 40, "Tab", "Home")
        time.sleep(0.2)
        k.screenshot(dlg, h.out_dir + "/run2-font-dialog-picked.png")
        k.xdotool("key", "Return")
        res.check("run2: Enter closes the font dialog", k.window_gone(FONT_DIALOG, 5))
    r.wait_ready(10)
    lay = k.Layout(r.shot("run2-main"))
    k.check_layout(res, lay, "run2 after OK", lower_bg=(k.WHITE, k.LOWER_FILL))
    geo = r.geometry()
    # Zoom in, then Ctrl+0: back to the size the first run's dialog chose.
    r.activate()
    for key in ("ctrl+equal", "ctrl+0"):
        s = r.mark()
        r.keys(key)
        r.wait_marker("kelvar: painted", s, 5)
    time.sleep(0.6)  # the next activation's click must not make a double click on the caption
    close_and_check(h, r, "run2")
    v = h.wine.product_values() or {}
    res.equal("run2: Ctrl+0 gives the size chosen in the first run's dialog", v.get("FontSize"), 10)
    face = v.get("FontName")
    res.check("run2: OK stores the face picked", isinstance(face, str) and face.startswith("E")
              and len(face) <= 31, repr(face))
    res.equal("run2: a Hebrew face keeps the Unicode mapping", v.get("FontAsciiBase"), 1488)
    # The saved placement is the window as it was on screen.
    res.equal("run2: saved Left/Top/Width/Height match the window",
              (v.get("Left"), v.get("Top"), v.get("Width"), v.get("Height")), geo)

    # 3. A face is stored: no dialog, and the window comes back where it was.
    r = start_and_wait(h, "run3")
    res.check("run3: start-up finished", r.wait_ready(10) is not None)
    time.sleep(0.5)
    res.check("run3: no font dialog once a face is stored", not k.window_ids(FONT_DIALOG))
    res.equal("run3: window restored to the saved placement", r.geometry(), geo)
    lay = k.Layout(r.shot("run3-main"))
    k.check_layout(res, lay, "run3")

    # Maximised: the panes are laid out for the whole screen; closing stores
    # the restored rectangle and showCmd 3, and the next start is maximised.
    r.activate()
    s = r.mark()
    r.keys("alt+space", "x")
    res.check("run3: maximising lays the panes out again",
              r.wait_marker("kelvar: layout", s, 5) is not None)
    time.sleep(0.3)
    max_geo = r.geometry()
    lay = k.Layout(r.shot("run3-maximised"))
    k.check_layout(res, lay, "run3 maximised")
    close_and_check(h, r, "run3")
    v3 = h.wine.product_values() or {}
    res.equal("run3: FontName kept", v3.get("FontName"), face)
    res.equal("run3: maximised window saves showCmd 3", v3.get("showCmd"), 3)
    res.equal("run3: and its restored rectangle",
              (v3.get("Left"), v3.get("Top"), v3.get("Width"), v3.get("Height")), geo)

    r = start_and_wait(h, "run4")
    r.wait_ready(10)
    time.sleep(0.2)
    res.equal("run4: starts maximised again", r.geometry(), max_geo)
    close_and_check(h, r, "run4")


if __name__ == "__main__":
    k.Harness("first_run").run(body)
