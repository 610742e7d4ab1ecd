"""How fast the reader paints, timed inside the process (the performance
counter markers, "kelvar: clock ...") and, beside it, from outside as a user
would see it (key sent to repaint marker seen, process start to first paint
marker seen), the way the start-up timing test has always measured:

- Ctrl+N to repainted panes;
- the first paint after start-up;
- one full repaint of a maximised window;
- a zoom step (Ctrl+plus or Ctrl+minus) of the longest pair in a maximised
  window, key to the end of its repaint.

Figures only, no limits: speed is judged by the benchmarks, not by timed tests."""

import os
import statistics
import time

import kelvar_e2e as k

RUNS = 3
NEXT_PRESSES = 8
VK_N = 0x4E
VK_OEM_PLUS = 0xBB
VK_OEM_MINUS = 0xBD
# The longest chapter of the sample, shown with the commentary that follows it.
LONGEST_PAIR = 137
ZOOM_ROUNDS = 4


def clock(marker, what):
    """(fields after "kelvar: clock WHAT") as floats, or None."""
    prefix = "kelvar: clock %s " % what
    if not marker.startswith(prefix):
        return None
    try:
        return [float(int(x, 16)) if x.startswith("0x") else float(x) for x in marker[len(prefix):].split()]
    except ValueError:
        return None


def ms(x):
    return "%.1f ms" % x if x is not None else "n/a"


def median(xs):
    xs = [x for x in xs if x is not None]
    return statistics.median(xs) if xs else None


def start(h, name, seed):
    h.fresh_registry(seed)
    r = h.reader(name).start()
    if not r.wait_window() or not r.wait_ready(20):
        raise k.Failed("%s: no window" % name)
    return r


def first_paint(r):
    """(in the reader, seen from outside): start to the end of the first paint."""
    origin = painted = None
    for m in r.markers():
        c = clock(m, "start")
        if c and origin is None:
            origin = c[0]
        c = clock(m, "painted")
        if c and painted is None:
            painted = c[1]
    seen = None
    deadline = time.monotonic() + 1
    while seen is None and time.monotonic() < deadline:
        seen = r.first_seen.get("kelvar: painted")
        time.sleep(0.01)
    inside = painted - origin if origin is not None and painted is not None else None
    return inside, seen


def key_to_paint(r, keys, code):
    """Sends keys; (in the reader: the last key taken from the queue to the
    end of the paint with code; from outside: keys sent to the paint's
    marker seen)."""
    s = r.mark()
    t0 = time.monotonic()
    r.keys(*keys)
    m = r.wait_marker("kelvar: clock painted 0x%03X" % code, s, 5)
    outside = time.monotonic() - t0 if m else None
    if not m:
        return None, None, None
    ms_ = r.markers()[s:]
    pressed = None
    for x in ms_:
        c = clock(x, "key")
        if c and int(c[0]) == VK_N or (c and pressed is None):
            pressed = c[1]
        if x == m:
            break
    c = clock(m, "painted")
    inside = c[1] - pressed if pressed is not None else None
    return inside, outside * 1000, c[2]


def zoom_to_paint(r, key):
    """A zoom key sent; in the reader, its key taken from the queue to the end
    of the panes' repaint (0x3FF), or None."""
    s = r.mark()
    r.keys(key)
    m = r.wait_marker("kelvar: clock painted 0x3FF", s, 5)
    if not m:
        return None
    pressed = None
    for x in r.markers()[s:]:
        c = clock(x, "key")
        if c and int(c[0]) in (VK_OEM_PLUS, VK_OEM_MINUS):
            pressed = c[1]
        if x == m:
            break
    c = clock(m, "painted")
    return c[1] - pressed if pressed is not None and c else None


class Timed(k.Reader):
    """A reader that notes when each marker was first seen from outside."""

    def __init__(self, *a):
        super().__init__(*a)
        self.first_seen = {}

    def markers(self):
        ms_ = super().markers()
        now = (time.monotonic() - self.t0) * 1000
        for m in ms_:
            key = "kelvar: painted" if m.startswith("kelvar: painted") else m
            self.first_seen.setdefault(key, now)
        return ms_


def body(h):
    res = h.res
    h.reader = lambda name: Timed(h, h.exe, name)
    seed = k.seeded_values(Lesson=101, Width=800, Height=600)
    lines = []

    # First paint, and Ctrl+N, in a window of 800 x 600.
    firsts, nexts = [], []
    for i in range(RUNS):
        r = start(h, "timing-%d" % i, seed)
        # Polled from outside, the first sighting is late by the poll period.
        for _ in range(50):
            r.markers()
            if "kelvar: painted" in r.first_seen:
                break
            time.sleep(0.005)
        firsts.append(first_paint(r))
        if i == RUNS - 1:
            r.activate()
            for _ in range(NEXT_PRESSES):
                nexts.append(key_to_paint(r, ["ctrl+n"], k_all()))
        r.activate()
        r.keys("alt+F4")
        res.equal("run %d: exit code" % i, r.wait_exit(10), 0)
    res.check("every start painted", all(f[0] is not None for f in firsts), repr(firsts))
    res.check("Ctrl+N repainted every time", all(n[0] is not None for n in nexts), repr(nexts))
    lines.append("TIMING first paint after start-up: in the reader %s (process start to the end of the paint); "
                 "seen from outside %s" % (ms(median([f[0] for f in firsts])), ms(median([f[1] for f in firsts]))))
    lines.append("TIMING Ctrl+N to repainted panes: in the reader %s (key taken from the queue to the end of the "
                 "paint; the paint itself %s); seen from outside %s (key sent to marker seen)" %
                 (ms(median([n[0] for n in nexts])), ms(median([n[2] for n in nexts])),
                  ms(median([n[1] for n in nexts]))))

    # A maximised window: the stored show command starts it so.
    r = start(h, "timing-max", dict(seed, showCmd=3))
    r.activate()
    w, hh = r.client_size()
    fulls = []
    for _ in range(4):
        inside, outside, paint = key_to_paint(r, ["ctrl+n"], k_all())
        fulls.append((paint, outside))
    shot = r.shot("timing-maximised")
    res.check("the maximised window shows the panes", k.Layout(shot).band_top is not None)
    lines.append("TIMING one full repaint (0x1FF) of a maximised window, client %d x %d: in the reader %s; "
                 "Ctrl+N to it seen from outside %s" % (w, hh, ms(median([f[0] for f in fulls])),
                                                        ms(median([f[1] for f in fulls]))))
    r.keys("alt+F4")
    res.equal("maximised run: exit code", r.wait_exit(10), 0)

    # Zoom steps up and back down over the longest pair, maximised.
    r = start(h, "timing-zoom", dict(seed, showCmd=3, Lesson=LONGEST_PAIR))
    r.activate()
    w, hh = r.client_size()
    zooms = []
    for _ in range(ZOOM_ROUNDS):
        for key in ["ctrl+plus"] * 3 + ["ctrl+minus"] * 3:
            zooms.append(zoom_to_paint(r, key))
    res.check("every zoom step repainted", all(z is not None for z in zooms), repr(zooms))
    got = [z for z in zooms if z is not None]
    lines.append("TIMING zoom step of articles %d/%d, maximised client %d x %d: in the reader median %s, worst %s "
                 "(%d steps, key taken from the queue to the end of the 0x3FF paint)" %
                 (LONGEST_PAIR, LONGEST_PAIR + 1, w, hh, ms(median(got)), ms(max(got) if got else None), len(got)))
    r.shot("timing-zoom")
    r.keys("alt+F4")
    res.equal("zoom run: exit code", r.wait_exit(10), 0)

    for line in lines:
        k.log(line)
    with open(os.path.join(h.out_dir, "timing.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def k_all():
    return 0x1FF


if __name__ == "__main__":
    k.Harness("paint_timing").run(body)
