"""Prints how long the reader takes from process start to its first painted
window and from Ctrl+N to repainted panes, beside Wine's own notepad as the
reference (process start to visible window). Figures only, no limits."""

import os
import statistics
import subprocess
import time

import kelvar_e2e as k

RUNS = 3
NEXT_PRESSES = 5


def ms(seconds):
    return "%.0f ms" % (seconds * 1000)


def notepad_once(h, i):
    path = "%s/notepad-%d.wine.log" % (h.out_dir, i)
    with open(path, "wb") as f:
        t0 = time.monotonic()
        p = subprocess.Popen(["wine", "notepad"], stdout=f, stderr=f, stdin=subprocess.DEVNULL)
    h.others.append(p)
    wid = k.wait_window(r"Notepad$", 20)
    t = time.monotonic() - t0
    if wid:
        k.activate(wid)
        k.xdotool("key", "alt+F4")
    try:
        p.wait(10)
    except subprocess.TimeoutExpired:
        p.kill()
    return t if wid else None


def reader_once(h, i):
    r = h.reader("timing-%d" % i).start()
    wid = r.wait_window()
    visible = time.monotonic() - r.t0
    painted = None
    if r.wait_marker("kelvar: painted", timeout=10):
        painted = time.monotonic() - r.t0
    r.wait_ready(10)
    return r, visible if wid else None, painted


def body(h):
    res = h.res
    timing_file = os.path.join(h.out_dir, "timing.txt")
    if os.path.exists(timing_file):
        os.remove(timing_file)
    h.fresh_registry(k.seeded_values(Lesson=101))

    notepad = [notepad_once(h, i) for i in range(RUNS)]
    res.check("notepad opened every time", all(t is not None for t in notepad), repr(notepad))

    visible, painted, nexts = [], [], []
    for i in range(RUNS):
        r, v, p = reader_once(h, i)
        visible.append(v)
        painted.append(p)
        if i == RUNS - 1 and r.alive():
            r.activate()
            for _ in range(NEXT_PRESSES):
                s = r.mark()
                t0 = time.monotonic()
                r.keys("ctrl+n")
                if r.wait_marker("kelvar: article", s, 5):
                    nexts.append(time.monotonic() - t0)
        if r.alive():
            r.activate()
            r.keys("alt+F4")
        res.equal("run %d: exit code" % i, r.wait_exit(10), 0)
    res.check("the reader painted its window every time", all(p is not None for p in painted),
              repr(painted))
    res.equal("Ctrl+N repainted the panes every time", len(nexts), NEXT_PRESSES)

    def med(xs):
        xs = [x for x in xs if x is not None]
        return ms(statistics.median(xs)) if xs else "n/a"

    lines = [
        "TIMING reference: wine notepad, start to visible window: median %s (%s)"
        % (med(notepad), ", ".join(ms(t) for t in notepad if t)),
        "TIMING kelvar.exe, start to visible window: median %s (%s)"
        % (med(visible), ", ".join(ms(t) for t in visible if t)),
        "TIMING kelvar.exe, start to first painted window: median %s (%s)"
        % (med(painted), ", ".join(ms(t) for t in painted if t)),
        "TIMING kelvar.exe, Ctrl+N to repainted panes: median %s (%s)"
        % (med(nexts), ", ".join(ms(t) for t in nexts)),
    ]
    for line in lines:
        k.log(line)
    # ctest shows no output of passing tests; make test prints this file.
    with open(timing_file, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    k.Harness("startup_timing").run(body)
