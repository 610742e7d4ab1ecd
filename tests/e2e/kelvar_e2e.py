"""Drives kelvar.exe under Wine in Xvfb for the end-to-end tests.

Runs inside scripts/wine-session, which has set WINEPREFIX, DISPLAY and a
persistent wineserver. Wine's own output always goes to files: a pipe would
be held open by the wineserver and services it starts.
"""

import argparse
import html
import os
import re
import shutil
import subprocess
import sys
import time

TITLE_RE = r"^Kelvar \(Ostrani\)$"
MAKER_KEY = r"HKEY_CURRENT_USER\Software\Halvenet"
PRODUCT_KEY = MAKER_KEY + r"\Kelvar (Ostrani)"

# Frame metrics of Wine's own frames (Managed=N): the client area starts
# below the caption and the menu bar.
FRAME_X = 4
CLIENT_Y = 42
SCROLL_W = 17  # SM_CXVSCROLL

GREEN = (0, 128, 0)
WHITE = (255, 255, 255)
LOWER_FILL = (248, 255, 255)

# OutputDebugString reaches wine's stderr on the seh channel in Wine 8.
MARKER_RE = re.compile(r':OutputDebugString[AW] "(.*)"\s*$')
DEBUG_ENV = "-all,warn+seh"


def log(msg):
    print(msg, flush=True)


class Failed(Exception):
    """A step the rest of a test depends on did not happen."""


# --------------------------------------------------------------- checks


class Results:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            log("PASS " + name)
        else:
            self.failed += 1
            log("FAIL " + name + (": " + detail if detail else ""))
        return bool(ok)

    def equal(self, name, got, want):
        return self.check(name, got == want, "got %r, want %r" % (got, want))

    def finish(self):
        log("%d passed, %d failed" % (self.passed, self.failed))
        return 0 if self.failed == 0 and self.passed > 0 else 1


# --------------------------------------------------------------- processes


def run_quiet(args, timeout=30):
    """Runs a helper program (not wine) and returns (code, stdout)."""
    try:
        r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           stdin=subprocess.DEVNULL, timeout=timeout)
        return r.returncode, r.stdout
    except subprocess.TimeoutExpired:
        return None, b""


def xdotool(*args, timeout=10):
    code, out = run_quiet(["xdotool"] + [str(a) for a in args], timeout=timeout)
    return code, out.decode("utf-8", "replace").strip()


class Wine:
    """Runs wine commands with their output in files under the out dir."""

    def __init__(self, out_dir):
        self.out_dir = out_dir
        self.count = 0

    def _path(self, stem):
        self.count += 1
        return os.path.join(self.out_dir, "wine-%02d-%s" % (self.count, stem))

    def run(self, args, timeout=60, stem="cmd"):
        path = self._path(stem + ".log")
        with open(path, "wb") as f:
            try:
                code = subprocess.call(["wine"] + args, stdout=f, stderr=f,
                                       stdin=subprocess.DEVNULL, timeout=timeout)
            except subprocess.TimeoutExpired:
                code = None
        return code

    def reg_delete(self, key=MAKER_KEY):
        self.run(["reg", "delete", key, "/f"], stem="regdel")

    def reg_import(self, values, key=PRODUCT_KEY):
        """Imports a dict of name -> int (REG_DWORD), str (REG_SZ) or bytes
        (REG_BINARY) as a UTF-16LE .reg file."""
        lines = ["Windows Registry Editor Version 5.00", "", "[%s]" % key]
        for name, value in values.items():
            lines.append('"%s"=%s' % (reg_escape(name), reg_format(value)))
        text = "\r\n".join(lines) + "\r\n\r\n"
        path = self._path("seed.reg")
        with open(path, "wb") as f:
            f.write(b"\xff\xfe" + text.encode("utf-16-le"))
        code = self.run(["reg", "import", path], stem="regimport")
        if code != 0:
            raise Failed("wine reg import %s ended with %r" % (path, code))

    def reg_export(self, key=MAKER_KEY):
        """Returns {key path: {value name: value}} below key; {} when the key
        does not exist."""
        path = self._path("export.reg")
        if os.path.exists(path):
            os.remove(path)
        code = self.run(["reg", "export", key, path, "/y"], stem="regexport")
        if code != 0 or not os.path.exists(path):
            return {}
        with open(path, "rb") as f:
            return parse_reg(f.read().decode("utf-16"))

    def product_values(self):
        return self.reg_export().get(PRODUCT_KEY, None)


def reg_escape(s):
    return s.replace("\\", "\\\\").replace('"', '\\"')


def reg_format(value):
    if isinstance(value, bool):
        raise TypeError("registry value must be int, str or bytes")
    if isinstance(value, int):
        return "dword:%08x" % (value & 0xFFFFFFFF)
    if isinstance(value, str):
        return '"%s"' % reg_escape(value)
    if isinstance(value, (bytes, bytearray)):
        return "hex:" + ",".join("%02x" % b for b in value)
    raise TypeError("registry value must be int, str or bytes")


def parse_reg(text):
    """Parses a .reg export: dword values become int, strings str, hex values
    bytes (hex(7) etc. too)."""
    keys = {}
    current = None
    logical = []
    buf = ""
    for raw in text.splitlines():
        line = raw.rstrip("\r")
        if buf:
            line = buf + line.lstrip()
            buf = ""
        if line.endswith("\\") and not line.startswith("["):
            buf = line[:-1]
            continue
        logical.append(line)
    value_re = re.compile(r'^"((?:[^"\\]|\\.)*)"=(.*)$')
    for line in logical:
        if line.startswith("[") and line.endswith("]"):
            current = keys.setdefault(line[1:-1], {})
            continue
        m = value_re.match(line)
        if not m or current is None:
            continue
        name = unescape(m.group(1))
        data = m.group(2)
        if data.startswith("dword:"):
            current[name] = int(data[6:], 16)
        elif data.startswith('"') and data.endswith('"'):
            current[name] = unescape(data[1:-1])
        elif data.startswith("hex"):
            hexpart = data.split(":", 1)[1]
            current[name] = bytes(int(h, 16) for h in hexpart.split(",") if h.strip())
        else:
            current[name] = data
    return keys


def unescape(s):
    return re.sub(r"\\(.)", r"\1", s)


# --------------------------------------------------------------- images


class Image:
    """An RGB screenshot read from a binary PPM."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    @staticmethod
    def from_ppm(blob):
        fields = []
        pos = 0
        while len(fields) < 4:
            while blob[pos:pos + 1].isspace():
                pos += 1
            if blob[pos:pos + 1] == b"#":
                pos = blob.index(b"\n", pos) + 1
                continue
            end = pos
            while not blob[end:end + 1].isspace():
                end += 1
            fields.append(blob[pos:end])
            pos = end
        pos += 1
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise Failed("not an 8-bit binary PPM")
        w, h = int(fields[1]), int(fields[2])
        data = blob[pos:pos + w * h * 3]
        if len(data) != w * h * 3:
            raise Failed("short PPM")
        return Image(w, h, data)

    def px(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def row(self, y, x0=0, x1=None):
        x1 = self.width if x1 is None else x1
        i = y * self.width * 3
        return self.data[i + x0 * 3:i + x1 * 3]

    def count(self, x0, y0, x1, y1, pred):
        n = 0
        for y in range(y0, y1):
            r = self.row(y, x0, x1)
            for i in range(0, len(r), 3):
                if pred(r[i], r[i + 1], r[i + 2]):
                    n += 1
        return n

    def region(self, x0, y0, x1, y1):
        return [bytes(self.row(y, x0, x1)) for y in range(y0, y1)]


def is_dark(r, g, b):
    return r + g + b < 300


def vertical_shift(before, after, x0, x1, y0, y1, max_shift, min_overlap=20, share=1.0):
    """The smallest s in 0..max_shift for which after's rows y0..y1-s equal
    before's rows y0+s..y1 (content moved up by s pixels), or None. At least
    min_overlap rows must overlap, at least share of them must be equal, and
    at least three equal rows must carry ink, so blank stretches do not
    match. A share below 1 allows for marks of a neighbouring row that reach
    into the overlap on one side only."""
    a = before.region(x0, y0, x1, y1)
    b = after.region(x0, y0, x1, y1)
    blank = bytes(before.px(x0, y0)) * (x1 - x0)
    for s in range(0, max_shift + 1):
        n = len(a) - s
        if n < min_overlap:
            break
        equal = [i for i in range(n) if b[i] == a[i + s]]
        if len(equal) >= share * n and sum(1 for i in equal if a[i + s] != blank) >= 3:
            return s
    return None


# --------------------------------------------------------------- the reader


class Reader:
    """One kelvar.exe process, a child of this script."""

    def __init__(self, h, exe, name):
        self.h = h
        self.exe = exe
        self.name = name
        self.err_path = os.path.join(h.out_dir, name + ".wine.log")
        self.proc = None
        self.t0 = None
        self.wid = None
        self.offset = None
        self._markers = []
        self._read_pos = 0

    def start(self, **extra_env):
        env = dict(os.environ)
        env["WINEDEBUG"] = DEBUG_ENV
        env.update(extra_env)
        f = open(self.err_path, "wb")
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen(["wine", self.exe], stdout=f, stderr=f,
                                     stdin=subprocess.DEVNULL, env=env)
        f.close()
        self.h.readers.append(self)
        return self

    # Debug markers that the reader writes with OutputDebugStringW.
    def markers(self):
        with open(self.err_path, "rb") as f:
            f.seek(self._read_pos)
            chunk = f.read()
        end = chunk.rfind(b"\n")
        if end >= 0:
            self._read_pos += end + 1
            for line in chunk[:end].decode("utf-8", "replace").splitlines():
                m = MARKER_RE.search(line)
                if m and "dispatch_exception" not in line:
                    text = m.group(1).replace("\\n", "").replace("\\r", "")
                    self._markers.append(text)
        return self._markers

    def mark(self):
        """A position in the marker list to wait from."""
        return len(self.markers())

    def wait_marker(self, prefix, since=0, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            ms = self.markers()
            for m in ms[since:]:
                if m.startswith(prefix):
                    return m
            if time.monotonic() > deadline or not self.alive():
                return None
            time.sleep(0.01)

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_window(self, timeout=20):
        self.wid = wait_window(TITLE_RE, timeout, self)
        return self.wid

    def geometry(self):
        return window_geometry(self.wid)

    def client_size(self):
        g = self.geometry()
        ox, oy = self.client_offset()
        return g[2] - 2 * ox, g[3] - oy - ox

    def shot(self, name=None, settle=True):
        """The window's client area as an Image, once two shots in a row
        agree (scroll bars redraw after the paint markers); saved as PNG
        when named."""
        img = self._client_shot()
        for _ in range(20 if settle else 0):
            time.sleep(0.03)
            again = self._client_shot()
            if again.data == img.data:
                break
            img = again
        if name:
            save_png(img, os.path.join(self.h.out_dir, name + ".png"))
        return img

    def _client_shot(self):
        img = screenshot(self.wid)
        w, h = self.client_size()
        ox, oy = self.client_offset()
        return crop(img, ox, oy, w, h)

    def settled_shot(self, before, timeout=3, name=None):
        """A settled shot once the picture differs from before; for changes
        that log no marker."""
        deadline = time.monotonic() + timeout
        img = self.shot()
        while img.data == before.data and time.monotonic() < deadline:
            time.sleep(0.05)
            img = self.shot()
        if name:
            save_png(img, os.path.join(self.h.out_dir, name + ".png"))
        return img

    def client_offset(self):
        """The client area's origin inside the X window (the frame)."""
        return self.offset if self.offset is not None else (FRAME_X, CLIENT_Y)

    def wait_ready(self, timeout=20):
        """Waits for the end of start-up; keeps the frame size that the
        client origin it reports gives."""
        m = self.wait_marker("kelvar: ready", timeout=timeout)
        if m and self.wid:
            parts = m.split()
            if len(parts) >= 4:
                g = self.geometry()
                self.offset = (int(parts[2]) - g[0], int(parts[3]) - g[1])
        return m

    def to_screen(self, cx, cy):
        g = self.geometry()
        ox, oy = self.client_offset()
        return g[0] + ox + cx, g[1] + oy + cy

    def activate(self):
        activate(self.wid)

    def click(self, cx, cy, button=1):
        sx, sy = self.to_screen(cx, cy)
        xdotool("mousemove", sx, sy, "click", button)

    def keys(self, *keys):
        xdotool("key", "--delay", 40, *keys)

    def wait_exit(self, timeout=10):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.alive():
            self.proc.kill()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                pass


def window_ids(title_re):
    code, out = xdotool("search", "--onlyvisible", "--name", title_re)
    return out.split() if code == 0 and out else []


def window_ids_of_class(cls):
    code, out = xdotool("search", "--onlyvisible", "--class", cls)
    return out.split() if code == 0 and out else []


def wait_window(title_re, timeout=20, reader=None):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ids = window_ids(title_re)
        if ids:
            return ids[-1]
        if reader is not None and not reader.alive():
            return None
        time.sleep(0.02)
    return None


def window_gone(title_re, timeout=5):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not window_ids(title_re):
            return True
        time.sleep(0.05)
    return False


def window_geometry(wid):
    code, out = xdotool("getwindowgeometry", "--shell", wid)
    vals = dict(l.split("=", 1) for l in out.splitlines() if "=" in l)
    return int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])


def stacking_order():
    """Top-level X windows from the top-most down, as decimal ids."""
    code, out = run_quiet(["xwininfo", "-root", "-children"], timeout=10)
    ids = []
    for line in out.decode("utf-8", "replace").splitlines():
        m = re.match(r"\s+(0x[0-9a-f]+) ", line)
        if m:
            ids.append(str(int(m.group(1), 16)))
    return ids


def above(wid, other):
    """Whether window wid lies above window other."""
    order = stacking_order()
    return wid in order and other in order and order.index(wid) < order.index(other)


def focused_window():
    code, out = xdotool("getwindowfocus")
    return out if code == 0 else None


def activate(wid):
    """Win32 activation from outside: raise, give X focus, click the caption."""
    xdotool("windowraise", wid)
    xdotool("windowfocus", "--sync", wid, timeout=5)
    x, y, w, h = window_geometry(wid)
    xdotool("mousemove", x + w // 2, y + 10, "click", 1)
    time.sleep(0.1)


def park_pointer():
    """Moves the pointer onto the bare root window, where X focus follows
    the Win32 foreground window."""
    xdotool("mousemove", 1279, 1023)


def screenshot(wid, png_path=None):
    code, blob = run_quiet(["import", "-window", str(wid), "-depth", "8", "ppm:-"], timeout=10)
    if code != 0 or not blob:
        raise Failed("screenshot of window %s failed" % wid)
    img = Image.from_ppm(blob)
    if png_path:
        save_png(img, png_path)
    return img


def screenshot_root_crop(x, y, w, h, png_path):
    code, _ = run_quiet(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                         "+repage", png_path], timeout=10)
    return code == 0


def save_png(img, path):
    ppm = b"P6\n%d %d\n255\n" % (img.width, img.height) + bytes(img.data)
    p = subprocess.run(["convert", "ppm:-", path], input=ppm, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=20)
    if p.returncode != 0:
        raise Failed("could not write %s" % path)


def crop(img, x, y, w, h):
    w = max(0, min(w, img.width - x))
    h = max(0, min(h, img.height - y))
    data = bytearray()
    for yy in range(y, y + h):
        data += img.row(yy, x, x + w)
    return Image(w, h, bytes(data))


# --------------------------------------------------------------- layout


class Layout:
    """What a screenshot of the client area shows: toolbar, panes, band, bars."""

    def __init__(self, img):
        self.img = img
        w, h = img.width, img.height
        self.width, self.height = w, h
        self.band = [y for y in range(h)
                     if img.count(0, y, w, y + 1, lambda r, g, b: (r, g, b) == GREEN) >= w * 0.9]
        self.band_top = self.band[0] if self.band else None
        self.toolbar_h = self._toolbar_height()

    def _toolbar_height(self):
        # The upper scroll bar starts right below the toolbar: walk down its
        # column until the toolbar's background (the button face, with a
        # white highlight row) ends.
        x = self.width - SCROLL_W // 2
        if self.width <= SCROLL_W or self.height < 4:
            return None
        background = self.img.px(x, 2)
        for y in range(3, min(self.height, 80)):
            if self.img.px(x, y) not in (background, WHITE):
                return y
        return None

    def pane_boxes(self, gutter=10):
        """(upper, lower) pane rectangles (x0, y0, x1, y1) from the band."""
        if self.band_top is None or self.toolbar_h is None:
            return None, None
        x0, x1 = gutter, self.width - gutter - SCROLL_W
        upper = (x0, self.toolbar_h - 1 + gutter, x1, self.band_top - 2)
        lower = (x0, self.band_top + gutter // 2, x1, self.height - gutter)
        return upper, lower


def check_layout(res, lay, what, code=12, lower_bg=(LOWER_FILL,)):
    """The green band where the split rule puts it, the white upper pane and
    the lower pane with dark text pixels in each, and the two scroll bars."""
    img = lay.img
    res.check(what + ": green band is two full rows", len(lay.band) == 2 and
              lay.band[1] == lay.band[0] + 1, "band rows %r" % lay.band[:6])
    tb = lay.toolbar_h
    res.check(what + ": toolbar found", tb is not None and 20 <= tb <= 40, "toolbar height %r" % tb)
    if tb is None or lay.band_top is None:
        return
    res.equal(what + ": band row for fraction %d" % code, lay.band_top,
              expected_band(lay.height, tb, code))
    upper, lower = lay.pane_boxes()
    ux0, uy0, ux1, uy1 = upper
    area = (ux1 - ux0) * (uy1 - uy0)
    white = img.count(ux0, uy0, ux1, uy1, lambda r, g, b: (r, g, b) == WHITE)
    dark = img.count(ux0, uy0, ux1, uy1, is_dark)
    res.check(what + ": upper pane white with dark text",
              area > 0 and white > area * 0.6 and dark > area * 0.005,
              "white %d dark %d of %d" % (white, dark, area))
    lx0, ly0, lx1, ly1 = lower
    area = max(0, (lx1 - lx0) * (ly1 - ly0))
    if area > 0:
        fill = img.count(lx0, ly0, lx1, ly1, lambda r, g, b: (r, g, b) in lower_bg)
        dark = img.count(lx0, ly0, lx1, ly1, is_dark)
        res.check(what + ": lower pane %s with dark text" % "/".join(map(str, lower_bg)),
                  fill > area * 0.6 and dark > area * 0.005,
                  "background %d dark %d of %d" % (fill, dark, area))
    # Below the band, outside the lower pane, the near-white fill shows.
    if lay.band_top + 3 < ly0:
        res.equal(what + ": near-white fill below the band", img.px(2, lay.band_top + 3), LOWER_FILL)
    # Scroll bars: each has its arrow buttons, with dark arrow ink, at both
    # ends of its column: the upper from the toolbar to the band, the lower
    # from the band to the client bottom.
    bx = lay.width - SCROLL_W
    bars = [("upper", tb, lay.band_top), ("lower", lay.band_top + 2, lay.height)]
    for name, y0, y1 in bars:
        name = "%s: %s scroll bar" % (what, name)
        if y1 - y0 < 2 * SCROLL_W:
            res.check(name, False, "bar too short: %d..%d" % (y0, y1))
            continue
        top_arrow = img.count(bx, y0, lay.width, y0 + SCROLL_W, is_dark)
        bot_arrow = img.count(bx, y1 - SCROLL_W, lay.width, y1, is_dark)
        edge = img.count(bx, y0, lay.width, y0 + 1, lambda r, g, b: (r, g, b) not in
                         (WHITE, LOWER_FILL, GREEN))
        res.check(name, top_arrow >= 3 and bot_arrow >= 3 and edge > SCROLL_W // 2,
                  "arrow ink %d/%d, top edge %d" % (top_arrow, bot_arrow, edge))


def expected_band(client_h, toolbar_h, code, gutter=10):
    """The band's first row for a fraction code, from the pane split rule."""
    n, d = (0, 1) if code == 1 else (code // 10, code % 10)
    h2 = client_h - 2 * gutter - toolbar_h
    b = h2 * n // d
    return toolbar_h - 1 + gutter + (h2 - b)


# --------------------------------------------------------------- harness


class Harness:
    def __init__(self, test_name):
        ap = argparse.ArgumentParser()
        ap.add_argument("--exe", required=True)
        ap.add_argument("--out", required=True)
        args = ap.parse_args()
        self.exe = os.path.abspath(args.exe)
        self.out_dir = os.path.join(os.path.abspath(args.out), test_name)
        shutil.rmtree(self.out_dir, ignore_errors=True)  # no pictures from an older run
        os.makedirs(self.out_dir, exist_ok=True)
        self.wine = Wine(self.out_dir)
        self.res = Results()
        self.readers = []
        self.others = []
        for var in ("WINEPREFIX", "DISPLAY"):
            if not os.environ.get(var):
                log("%s is not set: run inside scripts/wine-session" % var)
                sys.exit(2)
        if not os.path.isfile(self.exe):
            log("no reader at %s" % self.exe)
            sys.exit(2)
        park_pointer()

    def reader(self, name):
        return Reader(self, self.exe, name)

    def wine_gui(self, program, title_re, timeout=20):
        """Starts one of Wine's own programs and returns its window."""
        path = os.path.join(self.out_dir, program + ".wine.log")
        with open(path, "wb") as f:
            p = subprocess.Popen(["wine", program], stdout=f, stderr=f, stdin=subprocess.DEVNULL)
        self.others.append(p)
        return wait_window(title_re, timeout)

    def close_gui(self, wid):
        if wid:
            activate(wid)
            xdotool("key", "alt+F4")
        for p in self.others:
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()

    def fresh_registry(self, seed=None):
        self.wine.reg_delete()
        if seed:
            self.wine.reg_import(seed)

    def run(self, body):
        """Runs body(self); a Failed step counts as one failure. Every reader
        still running is killed, and the reader's registry state from before
        the test is put back (the prefix may be the one `make run` uses)."""
        saved = os.path.join(self.out_dir, "saved-state.reg")
        if os.path.exists(saved):
            os.remove(saved)
        had_state = self.wine.run(["reg", "export", MAKER_KEY, saved, "/y"], stem="save") == 0
        try:
            body(self)
        except Failed as e:
            self.res.check("test body", False, str(e))
        finally:
            for r in self.readers:
                r.kill()
            for p in self.others:
                if p.poll() is None:
                    p.kill()
            self.wine.reg_delete()
            if had_state and os.path.exists(saved):
                self.wine.run(["reg", "import", saved], stem="restore")
        sys.exit(self.res.finish())


def seeded_values(**over):
    """A registry state with a chosen font, so no font dialog opens."""
    v = {
        "FontName": "DejaVu Sans",
        "FontSize": 12,
        "FontAsciiBase": 1488,
        "Flags": 0xD1140040,
        "Lesson": 7,
        "LastPosition": 0,
        "BottomSection": 12,
        "BottomSectionLastPosition": 0,
        "Top": 40,
        "Left": 30,
        "Width": 800,
        "Height": 600,
        "showCmd": 1,
    }
    v.update(over)
    return v


# --------------------------------------------------------------- clipboard and printing


def xclip_target(target, timeout=10):
    """The X clipboard's data as target (e.g. text/rtf), or None. A Wine
    process of the prefix must be alive to serve it."""
    code, out = run_quiet(["xclip", "-selection", "clipboard", "-o", "-t", target], timeout=timeout)
    return out if code == 0 else None


def pdf_pages(pdf):
    """The page count pdfinfo reports, or None."""
    code, out = run_quiet(["pdfinfo", pdf], timeout=30)
    m = re.search(rb"^Pages:\s+(\d+)", out, re.M) if code == 0 else None
    return int(m.group(1)) if m else None


def pdf_text(pdf, first=None, last=None, raw=False):
    """pdftotext's UTF-8 text of the PDF (or of pages first..last)."""
    args = ["pdftotext", "-enc", "UTF-8"] + (["-raw"] if raw else [])
    if first:
        args += ["-f", str(first), "-l", str(last or first)]
    code, out = run_quiet(args + [pdf, "-"], timeout=60)
    return out.decode("utf-8", "replace") if code == 0 else None


def pdf_words(pdf, page=1):
    """(xMin, yMin, xMax, yMax, word) for every word of one page, from
    pdftotext -bbox."""
    code, out = run_quiet(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-"], timeout=60)
    words = []
    for m in re.finditer(rb'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>',
                         out):
        words.append((float(m.group(1)), float(m.group(2)), float(m.group(3)), float(m.group(4)),
                      html.unescape(m.group(5).decode("utf-8", "replace"))))
    return words


def without_bidi_controls(text):
    """text without the embedding and mark characters pdftotext puts around
    right-to-left and left-to-right runs."""
    return re.sub("[\u200e\u200f\u202a-\u202e\u2066-\u2069]", "", text)


def pdf_page_png(pdf, page, png_stem, dpi=100):
    """Renders one page to png_stem + '.png' with pdftoppm; the path or None."""
    code, _ = run_quiet(["pdftoppm", "-r", str(dpi), "-f", str(page), "-l", str(page), "-png", "-singlefile",
                         pdf, png_stem], timeout=60)
    return png_stem + ".png" if code == 0 and os.path.exists(png_stem + ".png") else None


def hebrew_letters(text):
    """The Hebrew base letters of text in order (presentation forms
    decomposed, points and everything else dropped)."""
    import unicodedata
    return "".join(c for c in unicodedata.normalize("NFD", text) if "\u05d0" <= c <= "\u05ea")


def corpus_source_article(exe, number):
    """The source lines (kind, text) of an article of the generated sample
    corpus next to the native tree, or None when it is not there."""
    src = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(exe))), "native", "corpus-src")
    path = os.path.join(src, "%04d.txt" % (number if number % 2 else number - 1))
    if not os.path.exists(path):
        return None
    lines, inside = [], False
    with open(path, encoding="utf-8-sig") as f:
        for raw in f:
            line = raw.rstrip("\r\n")
            if line.startswith("@article "):
                inside = int(line.split()[1]) == number
                continue
            if inside and line.strip() and not line.lstrip().startswith("#"):
                kind, _, text = line.partition(" ")
                lines.append((kind, text))
    return lines


def pdf_rtl_letters(pdf, pages=None, line_gap=4.0):
    """The Hebrew letters of a right-to-left PDF in reading order, from
    pdftotext's word boxes: lines from the top down, on each line from the
    right edge leftwards (a box's text runs left to right as drawn). Marks
    that poppler splits off into boxes of their own carry no letters."""
    count = pages or pdf_pages(pdf) or 0
    out = []
    for page in range(1, count + 1):
        words = sorted(pdf_words(pdf, page), key=lambda w: w[3])
        lines = []
        for w in words:
            if lines and w[3] - lines[-1][-1][3] <= line_gap:
                lines[-1].append(w)
            else:
                lines.append([w])
        for line in lines:
            for w in sorted(line, key=lambda w: -w[2]):
                out.append(hebrew_letters(w[4])[::-1])
    return "".join(out)


# --------------------------------------------------------------- the index

SECTION_RE = r"^Choose Section$"
INDENT_PX = 13  # right margin per nesting level of the index tree

# The three 9 x 9 markers of the index tree ("k" black, "." white).
MARKERS = {
    "closed": ["kkkkkkkkk", "k.......k", "k...k...k", "k...k...k", "k.kkkkk.k",
               "k...k...k", "k...k...k", "k.......k", "kkkkkkkkk"],
    "open": ["kkkkkkkkk", "k.......k", "k.......k", "k.......k", "k.kkkkk.k",
             "k.......k", "k.......k", "k.......k", "kkkkkkkkk"],
    "page": [".kkkkk...", ".k...kk..", ".k...k.k.", ".k...kkkk", ".k......k",
             ".k.kkkk.k", ".k......k", ".k.kkkk.k", ".kkkkkkkk"],
}


def palmdoc_decode(packed, length):
    out = bytearray()
    i = 0
    while i < len(packed) and len(out) < length:
        c = packed[i]
        i += 1
        if c == 0 or 9 <= c <= 0x7F:
            out.append(c)
        elif 1 <= c <= 8:
            out += packed[i:i + c]
            i += c
        elif c >= 0xC0:
            out += bytes([0x20, c ^ 0x80])
        else:
            v = (c << 8) | packed[i]
            i += 1
            dist, n = (v >> 3) & 0x7FF, (v & 7) + 3
            for _ in range(n):
                out.append(out[-dist])
    return bytes(out[:length])


def corpus_index(exe):
    """The records (id, flags, indent, text) of the index the reader was
    built with, read from the packed corpus beside its build tree."""
    path = os.path.join(os.path.dirname(os.path.abspath(exe)), "..", "corpus", "32767.bin")
    with open(path, "rb") as f:
        raw = f.read()
    packed_len = raw[6] << 8 | raw[7]
    text_len = raw[8] << 8 | raw[9]
    data = palmdoc_decode(raw[10:10 + packed_len], text_len)
    records, o = [], 0
    while o + 4 < len(data) and data[o + 2] != 0:
        end = data.index(0, o + 4)
        records.append((data[o] | data[o + 1] << 8, data[o + 2], data[o + 3], data[o + 4:end]))
        o = end + 1
    return records


def chapter_of(record):
    return record[0] & 0x3FFF


class SectionDialog:
    """The open Choose Section dialog, placed by the marker its first paint
    logs: "kelvar: section painted US X Y R" (client origin X Y on screen,
    the tree's right edge R)."""

    def __init__(self, reader, marker):
        parts = marker.split()
        self.reader = reader
        self.paint_us = int(parts[3])
        self.origin = (int(parts[4]), int(parts[5]))
        self.right = int(parts[6])
        self.wid = wait_window(SECTION_RE, 5)
        if not self.wid:
            raise Failed("no Choose Section window")

    @staticmethod
    def open(reader, keys=("ctrl+d",), timeout=10):
        s = reader.mark()
        reader.keys(*keys)
        m = reader.wait_marker("kelvar: section painted", s, timeout)
        if not m:
            raise Failed("the Choose Section dialog did not paint")
        return SectionDialog(reader, m)

    def shot(self, name=None):
        """The client area, once two shots in a row agree."""
        img = None
        for _ in range(20):
            full = screenshot(self.wid)
            x, y, w, h = window_geometry(self.wid)
            ox, oy = self.origin[0] - x, self.origin[1] - y
            again = crop(full, ox, oy, w - 2 * ox, h - oy - ox)
            if img is not None and again.data == img.data:
                break
            img = again
            time.sleep(0.05)
        if name:
            save_png(img, os.path.join(self.reader.h.out_dir, name + ".png"))
        return img

    def markers(self, img, level):
        """(top row, kind) of each marker at a nesting level, top down."""
        x0 = self.right - INDENT_PX * level + 4
        found = []
        y = 0
        while y + 9 <= img.height:
            best = None
            for kind, rows in MARKERS.items():
                miss = sum(1 for dy in range(9) for dx in range(9)
                           if (rows[dy][dx] == "k") != is_dark(*img.px(x0 + dx, y + dy)))
                if miss <= 2 and (best is None or miss < best[1]):
                    best = (kind, miss)
            if best:
                found.append((y, best[0]))
                y += 9
            else:
                y += 1
        return found

    def click_marker(self, level, top):
        x = self.origin[0] + self.right - INDENT_PX * level + 8
        xdotool("mousemove", x, self.origin[1] + top + 4, "click", 1)

    def gone(self, timeout=5):
        return window_gone(SECTION_RE, timeout)
