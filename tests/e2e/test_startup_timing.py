"""Prints how long the reader takes from process start to its first painted
window and from Ctrl+N to repainted panes, beside Wine's own notepad as the
reference (process start to visible window). Figures only, no limits."""

import os
import statistics
import subprocess
import time

import kelvar_e2e as k

RUNS = 3
NOTEPAD = r"C:\windows\system32\notepad.exe"
NEXT_PRESSES = 5


def ms(seconds):
    return "%.0f ms" % (seconds * 1000)


def notepad_once(h, i):
    path = "%s/notepad-%d.wine.log" % (h.out_dir, i)
    with open(path, "wb") as f:
        t0 = time.monotonic()
        # By its full path, as the reader is started: no search of the PATH.
        p = subprocess.Popen(["wine", NOTEPAD], stdout=f, stderr=f, stdin=subprocess.DEVNULL)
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
    """Starts the reader and notes when each start-up marker and the window
    first show: {what: seconds since the process started}."""
    r = h.reader("timing-%d" % i).start()
    seen = {}
    wanted = {"entry point": "kelvar: start", "window created": "kelvar: window created",
              "first painted": "kelvar: painted", "ready": "kelvar: ready"}
    deadline = time.monotonic() + 20
    polls = 0
    while time.monotonic() < deadline and r.alive():
        now = time.monotonic() - r.t0
        for m in r.markers():
            for what, prefix in wanted.items():
                if what not in seen and m.startswith(prefix):
                    seen[what] = now
        if "visible" not in seen and polls % 4 == 0 and k.window_ids(k.TITLE_RE):
            seen["visible"] = time.monotonic() - r.t0
        if len(seen) == len(wanted) + 1:
            break
        polls += 1
        time.sleep(0.005)
    r.wid = k.wait_window(k.TITLE_RE, 5, r)
    r.wait_ready(5)
    return r, seen


def body(h):
    res = h.res
    timing_file = os.path.join(h.out_dir, "timing.txt")
    h.fresh_registry(k.seeded_values(Lesson=101))

    notepad = [notepad_once(h, i) for i in range(RUNS)]
    res.check("notepad opened every time", all(t is not None for t in notepad), repr(notepad))

    runs, nexts = [], []
    for i in range(RUNS):
        r, seen = reader_once(h, i)
        runs.append(seen)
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
    painted = [seen.get("first painted") for seen in runs]
    visible = [seen.get("visible") for seen in runs]
    res.check("the reader painted its window every time", all(p is not None for p in painted),
              repr(runs))
    res.equal("Ctrl+N repainted the panes every time", len(nexts), NEXT_PRESSES)

    def med(xs):
        xs = [x for x in xs if x is not None]
        return ms(statistics.median(xs)) if xs else "n/a"

    def line(what, xs):
        return "TIMING %s: median %s (%s)" % (what, med(xs), ", ".join(ms(t) for t in xs if t))

    lines = [
        line("reference: notepad.exe by its full path, start to visible window", notepad),
        line("kelvar.exe, start to visible window", visible),
        line("kelvar.exe, start to first painted window", painted),
        line("kelvar.exe, Ctrl+N to repainted panes", nexts),
        "TIMING kelvar.exe start-up steps (median since process start): " + ", ".join(
            "%s %s" % (what, med([seen.get(what) for seen in runs]))
            for what in ("entry point", "window created", "visible", "first painted", "ready")),
    ]
    for line in lines:
        k.log(line)
    # ctest shows no output of passing tests; make test prints this file.
    with open(timing_file, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    k.Harness("startup_timing").run(body)
