"""A live resize, scripted: the window's frame is dragged in small steps
while screenshots are taken as fast as they come. No frame may show the
window wholly white (erased, with the toolbar and the text gone) or empty
(the platform's fresh black surface, not yet painted), and the window
settled after the drag shows the full layout: toolbar, text in both panes,
the band and the scroll bars."""

import threading
import time

import kelvar_e2e as k

STEPS = 24


def share(img, rgb):
    """Share of the picture's pixels that are exactly rgb."""
    data = img.data
    n = len(data) // 3
    hits = sum(1 for i in range(0, len(data), 3) if (data[i], data[i + 1], data[i + 2]) == rgb)
    return hits / n if n else 1.0


def white_share(img):
    return share(img, (255, 255, 255))


def grab(r):
    """The window's client area as an Image, or None if it could not be read."""
    try:
        img = k.screenshot(r.wid)
    except k.Failed:
        return None
    ox, oy = r.client_offset()
    return k.crop(img, ox, oy, img.width - 2 * ox, img.height - oy - ox)


def body(h):
    res = h.res
    h.fresh_registry(k.seeded_values(Lesson=7, Width=640, Height=480, Left=20, Top=20))
    r = h.reader("resize").start()
    if not r.wait_window() or not r.wait_ready(10):
        raise k.Failed("no main window")
    r.activate()
    k.park_pointer()
    first = r.shot("resize-0-start")
    k.check_layout(res, k.Layout(first), "before the resize")
    res.check("the settled window is not mostly white", white_share(first) < 0.97,
              "white share %.3f" % white_share(first))

    x, y, w, hgt = r.geometry()
    frames = []
    done = threading.Event()

    def shoot():
        while not done.is_set():
            img = grab(r)
            if img is not None:
                frames.append(img)

    shooter = threading.Thread(target=shoot)
    shooter.start()
    try:
        # Drag the frame's bottom-right corner out and back, in small steps,
        # as a user's hand would: the platform's own sizing loop resizes the
        # window live.
        cx, cy = x + w - 2, y + hgt - 2
        k.xdotool("mousemove", cx, cy)
        k.xdotool("mousedown", 1)
        for i in range(STEPS):
            d = (i + 1) * 12 if i < STEPS // 2 else (STEPS - i - 1) * 12
            k.xdotool("mousemove", cx + d, cy + d * 3 // 4)
            time.sleep(0.04)
        k.xdotool("mouseup", 1)
        time.sleep(0.3)
    finally:
        done.set()
        shooter.join(30)
    k.park_pointer()

    shares = [white_share(f) for f in frames]
    k.log("info: %d frames during the resize, white share %.3f..%.3f" %
          (len(frames), min(shares) if shares else 0, max(shares) if shares else 0))
    res.check("several frames were taken during the resize", len(frames) >= 8, "%d frames" % len(frames))
    whites = [i for i, s in enumerate(shares) if s > 0.97]
    for i in whites[:3]:
        k.save_png(frames[i], "%s/resize-white-frame-%d.png" % (h.out_dir, i))
    res.check("no frame during the resize is wholly white", not whites,
              "%d of %d frames white (saved resize-white-frame-*.png)" % (len(whites), len(frames)))
    empties = [i for i, f in enumerate(frames) if share(f, (0, 0, 0)) > 0.5]
    for i in empties[:3]:
        k.save_png(frames[i], "%s/resize-empty-frame-%d.png" % (h.out_dir, i))
    res.check("no frame during the resize is empty", not empties,
              "%d of %d frames mostly black (saved resize-empty-frame-*.png)" % (len(empties), len(frames)))
    if frames:
        k.save_png(frames[len(frames) // 2], "%s/resize-1-during.png" % h.out_dir)
        k.save_png(frames[shares.index(min(shares))], "%s/resize-1-least-white.png" % h.out_dir)

    # Settled at the end of the drag: the layout is whole.
    time.sleep(0.2)
    last = r.shot("resize-2-after")
    k.check_layout(res, k.Layout(last), "after the resize")
    r.keys("alt+F4")
    res.equal("exit code", r.wait_exit(10), 0)


if __name__ == "__main__":
    k.Harness("paint_resize").run(body)
