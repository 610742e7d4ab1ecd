"""F1 inside one of the reader's modal dialogs opens no About over it, and
the main window stays disabled until the dialog is gone; the run then ends
cleanly."""

import time

import kelvar_e2e as k

DIALOGS = (
    ("Search", "ctrl+w", k.TITLE_RE),
    ("Choose Section", "ctrl+d", k.SECTION_RE),
    ("Choose Font", "ctrl+f", r"^Choose Font$"),
)
NEXT_BUTTON = (11 + 23 * 2, 14)  # the toolbar's Next Article button, client coordinates


def new_window(title_re, known, r, timeout=5):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for w in k.window_ids(title_re):
            if w != r.wid and w not in known:
                return w
        time.sleep(0.03)
    return None


def body(h):
    res = h.res
    h.fresh_registry(k.seeded_values())
    r = h.reader("modal-help").start()
    if not r.wait_window():
        raise k.Failed("no main window (exit code %r)" % (r.proc.poll(),))
    if not r.wait_ready(10):
        raise k.Failed("start-up did not finish")
    for name, key, title_re in DIALOGS:
        r.activate()
        before = set(k.window_ids(k.TITLE_RE)) | set(k.window_ids(title_re))
        r.keys(key)
        dlg = new_window(title_re, before, r)
        if not dlg:
            res.check(name + ": the dialog opens", False)
            continue
        time.sleep(0.3)
        k.activate(dlg)
        s = r.mark()
        k.xdotool("key", "F1")
        refused = r.wait_marker("kelvar: help refused", s, 3)
        res.check(name + ": F1 reaches the reader and is refused", refused is not None)
        about = new_window(k.TITLE_RE, before | {dlg}, r, 1)
        res.check(name + ": no About over the dialog", about is None)
        if about:
            k.screenshot(about, h.out_dir + "/%s-about.png" % name.replace(" ", "-"))
            k.activate(about)
            k.xdotool("key", "Escape")
            time.sleep(0.3)
        # The main window takes no input while the dialog runs.
        s = r.mark()
        r.click(*NEXT_BUTTON)
        moved = r.wait_marker("kelvar: command", s, 1)
        res.check(name + ": the main window stays disabled", moved is None, repr(moved))
        res.check(name + ": the dialog is still open", dlg in k.window_ids(title_re))
        k.activate(dlg)
        k.xdotool("key", "Escape")
        deadline = time.monotonic() + 5
        while dlg in k.window_ids(title_re) and time.monotonic() < deadline:
            time.sleep(0.03)
        r.wait_marker("kelvar: command", s, 3)
    r.activate()
    r.keys("alt+F4")
    res.equal("the run ends cleanly", r.wait_exit(10), 0)
    v = h.wine.product_values() or {}
    res.equal("and saved", v.get("Running"), 0)


if __name__ == "__main__":
    k.Harness("modal_help").run(body)
