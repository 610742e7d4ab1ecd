"""Ctrl+P on the commentary pane prints every page of the longest commentary
through a CUPS queue that writes PDF (cups-pdf): the PDF has as many pages as
the reader printed, each with the header label and the footer with its page
number. The queue's name is longer than the 31 characters a DEVMODE keeps,
so the printer is opened by the name the dialog's DEVNAMES gives. Cancel in
the page setup prints nothing and says nothing. Hostile stored margins are
offered and written back as the defaults. A second queue chosen through
"Printer..." takes the job, and is still the printer after a restart. The
commentary in David CLM (CFF outlines, which the PostScript driver cannot
send as a font) prints all its pages with ink on them. A stored printer that
no longer exists is dropped and the dialog asked again without it. Margins
that leave no room for a line abort the job with one message.

The test starts cupsd itself (unless one is running) and ends it by its PID;
the queue it adds is removed again."""

import glob
import os
import pwd
import re
import shutil
import subprocess
import time

import kelvar_e2e as k

# Named for this run: the scheduler and cups-pdf's folder are the machine's,
# and other trees may run this test at the same time.
QUEUE = "Kelvar-Test-PDF-Printer-With-A-Long-Name-%d" % os.getpid()
# Chosen in the printer dialog by typing its first letter.
QUEUE2 = "Second-Kelvar-Test-Queue-%d" % os.getpid()
PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"
# cups-pdf writes to "Out ${HOME}/PDF" of the job's user, the home in passwd.
PDF_DIR = os.path.join(pwd.getpwuid(os.getuid()).pw_dir, "PDF")
FOOTER = "www.halvenet.example -- Kelvaros"
# Margins no page can take: offered and written back as the defaults.
SEED = k.seeded_values(Lesson=607, FontName="DejaVu Sans", FontSize=12, FontAsciiBase=1488,
                       PrintLeft=0x80000000, PrintTop=100000, PrintRight=0x7fffffff, PrintBottom=0xffffffff)


class Cups:
    """A CUPS scheduler for the test, and the PDF queue on it."""

    def __init__(self, out_dir):
        self.out_dir = out_dir
        self.proc = None
        self.old_default = None

    def running(self):
        code, out = k.run_quiet(["lpstat", "-r"], timeout=10)
        return code == 0 and b"is running" in out and b"not running" not in out

    def start(self):
        if not self.running():
            os.makedirs("/run/cups", exist_ok=True)
            log = open(os.path.join(self.out_dir, "cupsd.log"), "wb")
            self.proc = subprocess.Popen(["/usr/sbin/cupsd", "-f"], stdout=log, stderr=log,
                                         stdin=subprocess.DEVNULL)
            log.close()
            deadline = time.monotonic() + 10
            while not self.running():
                if time.monotonic() > deadline or self.proc.poll() is not None:
                    raise k.Failed("cupsd did not start")
                time.sleep(0.1)
        code, out = k.run_quiet(["lpstat", "-d"], timeout=10)
        text = out.decode("utf-8", "replace")
        if ":" in text:
            self.old_default = text.split(":", 1)[1].strip() or None
        for args in (["lpadmin", "-p", QUEUE, "-E", "-v", "cups-pdf:/", "-P", PPD],
                     ["lpadmin", "-p", QUEUE2, "-E", "-v", "cups-pdf:/", "-P", PPD], ["lpadmin", "-d", QUEUE]):
            code, _ = k.run_quiet(args, timeout=30)
            if code != 0:
                raise k.Failed("%s failed" % " ".join(args))

    def jobs(self):
        code, out = k.run_quiet(["lpstat", "-o", QUEUE, QUEUE2], timeout=10)
        return out.decode("utf-8", "replace").strip()

    def job_ids(self):
        """The ids of every job our queues had, finished or not."""
        code, out = k.run_quiet(["lpstat", "-W", "all", "-o", QUEUE, QUEUE2], timeout=10)
        ids = set()
        for line in out.decode("utf-8", "replace").splitlines():
            name = line.split(" ", 1)[0]
            for queue in (QUEUE, QUEUE2):
                if name.startswith(queue + "-") and name[len(queue) + 1:].isdigit():
                    ids.add(int(name[len(queue) + 1:]))
        return ids

    def completed(self, queue):
        """How many jobs the queue has finished."""
        code, out = k.run_quiet(["lpstat", "-W", "completed", "-o", queue], timeout=10)
        return sum(1 for line in out.decode("utf-8", "replace").splitlines()
                   if line.startswith(queue + "-"))

    def stop(self):
        k.run_quiet(["lpadmin", "-x", QUEUE], timeout=30)
        k.run_quiet(["lpadmin", "-x", QUEUE2], timeout=30)
        if self.old_default:
            k.run_quiet(["lpadmin", "-d", self.old_default], timeout=30)
        # Left running while another run's queues are on it.
        code, out = k.run_quiet(["lpstat", "-v"], timeout=10)
        if code == 0 and out.strip():
            return
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()


def pdfs():
    found = {}
    for p in glob.glob(os.path.join(PDF_DIR, "*.pdf")):
        try:
            found[p] = os.path.getmtime(p)
        except OSError:  # another run's, removed meanwhile
            pass
    return found


def job_of(path):
    """The job id in a cups-pdf file name ("<title>-job_<n>.pdf"), or None."""
    m = re.search(r"job_(\d+)\.pdf$", path)
    return int(m.group(1)) if m else None


def new_pdf(before, cups, timeout=60):
    """The newest PDF of one of our jobs that was not there before, once our
    queues are empty and its size holds still."""
    deadline = time.monotonic() + timeout
    while cups.jobs() and time.monotonic() < deadline:
        time.sleep(0.3)
    while time.monotonic() < deadline:
        ours = cups.job_ids()
        fresh = [(t, p) for p, t in pdfs().items() if (p not in before or t > before[p]) and job_of(p) in ours]
        if fresh:
            path = max(fresh)[1]
            size = -1
            while time.monotonic() < deadline:
                try:
                    now = os.path.getsize(path)
                except OSError:
                    break
                if now == size and now > 0:
                    return path
                size = now
                time.sleep(0.5)
        time.sleep(0.2)
    return None


def page_setup(r, key):
    """Opens the page setup with Ctrl+P and answers it with key."""
    s = r.mark()
    r.keys("ctrl+p")
    wid = k.wait_window(r"^Setup Page$", 15)
    if not wid:
        return s, False
    # Focused from outside first: keys sent to a window that lacks the
    # focus are dropped now and then.
    for _ in range(3):
        time.sleep(0.3)
        k.activate(wid)
        k.xdotool("key", key)
        if k.window_gone(r"^Setup Page$", 3):
            break
    return s, True


def choose_printer(r, letter):
    """Ctrl+P, "Printer..." in the page setup, the printer whose name starts
    with letter, OK in both dialogs."""
    s = r.mark()
    r.keys("ctrl+p")
    wid = k.wait_window(r"^Setup Page$", 15)
    if not wid:
        return s, False
    time.sleep(0.5)
    # "Printer..." has no mnemonic: a click at its place (bottom right).
    x, y, w, h = k.window_geometry(wid)
    k.xdotool("mousemove", "--window", wid, str(w - 53), str(h - 22), "click", "1")
    pwid = k.wait_window(r"^Print$", 10)
    if not pwid:
        return s, False
    time.sleep(0.5)
    k.activate(pwid)
    k.xdotool("key", letter)
    time.sleep(0.3)
    k.xdotool("key", "Return")
    if not k.window_gone(r"^Print$", 5):
        return s, False
    time.sleep(0.3)
    k.activate(wid)
    k.xdotool("key", "Return")
    return s, k.window_gone(r"^Setup Page$", 5)


def page_ink(pdf, page):
    """The share of dark pixels on a page rendered at 30 dpi."""
    stem = pdf + ".ink%d" % page
    code, _ = k.run_quiet(["pdftoppm", "-r", "30", "-f", str(page), "-l", str(page), "-singlefile", pdf, stem],
                          timeout=60)
    if code != 0 or not os.path.exists(stem + ".ppm"):
        return 0.0
    with open(stem + ".ppm", "rb") as f:
        img = k.Image.from_ppm(f.read())
    dark = img.count(0, 0, img.width, img.height, k.is_dark)
    return dark / float(img.width * img.height)


def header_in_order(pdf, page):
    """The header label's glyphs on a page, left to right as printed: the
    four units of the label in display order (dalet, quote, samekh, bet)."""
    words = k.pdf_words(pdf, page)
    if not words:
        return ""
    top = min(w[1] for w in words)
    band = sorted((w for w in words if w[1] - top < 3), key=lambda w: w[0])
    return "".join(w[4] for w in band)


def check_pdf(res, h, pdf, pages, what):
    res.equal(what + ": the PDF has every page printed", k.pdf_pages(pdf), pages)
    for p in range(1, pages + 1):
        text = k.without_bidi_controls(k.pdf_text(pdf, p) or "")
        if not (FOOTER in text and ("Page %d" % p) in text):
            res.check(what + ": footer on page %d" % p, False, repr(text[-120:]))
            return
    res.check(what + ": every page has the footer and its number", True)
    last = k.without_bidi_controls(k.pdf_text(pdf, pages) or "")
    tail = [l.strip() for l in last.splitlines() if l.strip()]
    res.check(what + ": the last page's footer ends in its page number",
              any(l.endswith("Page %d" % pages) for l in tail), repr(tail[-3:]))
    label = [header_in_order(pdf, p) for p in (1, pages)]
    res.check(what + ": the header label reads dalet, quote, samekh, bet from the left",
              all(l.replace("\u05f4", '"') == '\u05d3"\u05e1\u05d1' for l in label), repr(label))


def body(h):
    res = h.res
    for tool in ("/usr/sbin/cupsd", "lpadmin", "pdfinfo", "pdftotext"):
        if not shutil.which(tool) and not os.path.exists(tool):
            raise k.Failed("%s is not installed (scripts/install-deps installs it)" % tool)
    cups = Cups(h.out_dir)
    existing = pdfs()
    try:
        cups.start()
        run(h, res, cups)
    finally:
        # The PDFs are kept under the test's out dir; cups-pdf's own of our
        # jobs go.
        ours = cups.job_ids()
        cups.stop()
        for path in pdfs():
            if path not in existing and job_of(path) in ours:
                try:
                    os.remove(path)
                except OSError:
                    pass


def run(h, res, cups):
    h.fresh_registry(SEED)
    r = h.reader("reader").start()
    if not r.wait_window() or not r.wait_ready(15):
        raise k.Failed("the reader did not start")
    r.activate()
    # The commentary (article 608) becomes the current pane.
    _, lower = k.Layout(r.shot()).pane_boxes()
    if lower is None:
        raise k.Failed("no panes in the screenshot")
    r.click((lower[0] + lower[2]) // 2, (lower[1] + lower[3]) // 2)
    time.sleep(0.3)

    # Cancel: no box, no job, no PDF.
    before = pdfs()
    s, shown = page_setup(r, "Escape")
    res.check("Ctrl+P opens the page setup", shown)
    box = k.wait_window(r"^Error", 3)
    res.check("Cancel is not answered with an error box", box is None)
    if box:
        k.screenshot(box, os.path.join(h.out_dir, "cancel-box.png"))
        k.activate(box)
        k.xdotool("key", "Return")
    m = r.wait_marker("kelvar: printed", since=s, timeout=10)
    res.equal("Cancel starts no job", m, "kelvar: printed 0 pages, result 5")
    time.sleep(2)
    res.check("Cancel prints nothing", not cups.jobs() and new_pdf(before, cups, timeout=1) is None)

    # OK: every page.
    before = pdfs()
    t0 = time.monotonic()
    s, shown = page_setup(r, "Return")
    m = r.wait_marker("kelvar: printed", since=s, timeout=120)
    res.check("the job ends well", m is not None and m.endswith("result 0"), repr(m))
    pages = int(m.split()[2]) if m and m.endswith("result 0") else 0
    res.check("the longest commentary takes several pages", pages >= 3, "pages %d" % pages)
    k.log("info: %d pages printed %.1f s after Ctrl+P (dialog included)" % (pages, time.monotonic() - t0))
    pdf = new_pdf(before, cups)
    res.check("cups-pdf wrote the PDF", pdf is not None)
    if pdf:
        pdf = shutil.copy(pdf, os.path.join(h.out_dir, "printed.pdf"))
        check_pdf(res, h, pdf, pages, "print")
        k.pdf_page_png(pdf, 1, os.path.join(h.out_dir, "page-1"))
        k.pdf_page_png(pdf, pages, os.path.join(h.out_dir, "page-last"))

    # What was stored: the margins and the printer, named as DEVMODE can.
    r.keys("ctrl+q")
    r.wait_exit(15)
    values = h.wine.product_values() or {}
    res.equal("hostile margins written back as the defaults",
              [values.get(n) for n in ("PrintLeft", "PrintTop", "PrintRight", "PrintBottom")],
              [1000, 1000, 1000, 1000])
    dm = values.get("DevMode", b"")
    res.check("the printer block is stored", isinstance(dm, bytes) and len(dm) > 70 and
              dm[:62].decode("utf-16-le").rstrip("\0") == QUEUE[:31], repr(dm[:64]))

    # The second queue chosen through "Printer...": it takes this job, and
    # the next one after a restart, in David CLM, whose outlines the
    # PostScript driver cannot send as a font.
    r = h.reader("reader-queue2").start()
    if not r.wait_window() or not r.wait_ready(15):
        raise k.Failed("the reader did not start again")
    r.activate()
    done2 = cups.completed(QUEUE2)
    s, chosen = choose_printer(r, QUEUE2[0].lower())
    res.check("the second queue is chosen in the printer dialog", chosen)
    m = r.wait_marker("kelvar: printed", since=s, timeout=120)
    res.check("the job to the second queue ends well", m is not None and m.endswith("result 0"), repr(m))
    new_pdf(before, cups)
    res.equal("the second queue took the job", cups.completed(QUEUE2), done2 + 1)
    r.keys("ctrl+q")
    r.wait_exit(15)
    h.wine.reg_import({"FontName": "David CLM"})
    r = h.reader("reader-david").start()
    if not r.wait_window() or not r.wait_ready(15):
        raise k.Failed("the reader did not start in David CLM")
    r.activate()
    before = pdfs()
    s, shown = page_setup(r, "Return")
    m = r.wait_marker("kelvar: printed", since=s, timeout=120)
    if m is None:
        k.screenshot_root_crop(0, 0, 1280, 1024, os.path.join(h.out_dir, "david-screen.png"))
    res.check("printing in David CLM ends well", m is not None and m.endswith("result 0"), repr(m))
    pages = int(m.split()[2]) if m and m.endswith("result 0") else 0
    res.check("and gives its pages", pages >= 2, "pages %d" % pages)
    pdf = new_pdf(before, cups) if pages else None
    res.equal("after a restart the job goes to the chosen queue again", cups.completed(QUEUE2), done2 + 2)
    if pdf:
        pdf = shutil.copy(pdf, os.path.join(h.out_dir, "david.pdf"))
        res.equal("the David CLM PDF has every page", k.pdf_pages(pdf), pages)
        inks = [page_ink(pdf, p) for p in range(1, pages + 1)]
        res.check("every page of it has text on it", all(i > 0.005 for i in inks), repr(inks))
        k.pdf_page_png(pdf, 1, os.path.join(h.out_dir, "david-page-1"))
    r.keys("ctrl+q")
    r.wait_exit(15)
    values = h.wine.product_values() or {}
    dm = values.get("DevMode", b"")
    res.check("the second queue is the stored printer", isinstance(dm, bytes) and len(dm) > 70 and
              dm[:62].decode("utf-16-le").split("\0")[0] == QUEUE2, repr(dm[:64]))

    # A stored printer that is gone: dropped, asked again, printed.
    if isinstance(dm, bytes) and len(dm) > 70:
        gone = bytearray(dm)
        gone[0:64] = "Printer That Was Removed".encode("utf-16-le").ljust(64, b"\0")
        h.wine.reg_import({"DevMode": bytes(gone)})
    r = h.reader("reader-2").start()
    if not r.wait_window() or not r.wait_ready(15):
        raise k.Failed("the reader did not start again")
    r.activate()
    before = pdfs()
    s, shown = page_setup(r, "Return")
    res.check("with a removed printer stored the page setup still opens", shown)
    m = r.wait_marker("kelvar: printed", since=s, timeout=60)
    if m is None:
        k.screenshot_root_crop(0, 0, 1280, 1024, os.path.join(h.out_dir, "no-print-screen.png"))
    res.check("and the upper pane's chapter prints", m is not None and m.endswith("result 0"), repr(m))
    pdf = new_pdf(before, cups) if m and m.endswith("result 0") else None
    if pdf:
        res.equal("the chapter's PDF has its pages", k.pdf_pages(pdf), int(m.split()[2]))

    # Margins that leave no room for a line: the job is aborted, not ended
    # short, and the user is told so in one box.
    h.wine.reg_import({"PrintTop": 5800, "PrintBottom": 5800})
    before = pdfs()
    s, shown = page_setup(r, "Return")
    box = k.wait_window(r"^Error Printing$", 20)
    res.check("a job that cannot finish says so", box is not None)
    if box:
        time.sleep(0.3)
        k.screenshot(box, os.path.join(h.out_dir, "aborted-box.png"))
        k.activate(box)
        k.xdotool("key", "Return")
        res.check("in one box", k.window_gone(r"^Error Printing$", 5) and k.wait_window(r"^Error", 2) is None)
    m = r.wait_marker("kelvar: printed", since=s, timeout=30)
    res.equal("the job reports no page", m, "kelvar: printed 0 pages, result 2")
    time.sleep(3)
    res.check("and the aborted job prints nothing", not cups.jobs() and new_pdf(before, cups, timeout=2) is None)


if __name__ == "__main__":
    k.Harness("print").run(body)
