"""Makes the README's pictures (`make screenshot`): the reader on the sample
text (reader.png), and the search dialog in front of a hit with its banner
(search.png). Runs inside scripts/wine-session with a registry state of its
own, seeded with a chosen font so that no first-run font dialog opens; the
state from before is put back afterwards."""

import argparse
import os
import sys
import tempfile
import time

import kelvar_e2e as k
import test_search as ts

CHAPTER = 1
SEED = k.seeded_values(FontName="Frank Ruehl CLM", FontSize=20, Lesson=CHAPTER, Top=20, Left=20,
                       Width=900, Height=680)


class _Host:
    def __init__(self, out_dir):
        self.out_dir = out_dir
        self.readers = []


def pick_word(articles):
    """A word of five or more letters that the chapter on screen and its
    commentary do not hold, whose first hit after it lies in a chapter: its
    banner then sits in the upper pane, above where the dialog opens."""
    home = articles.get(CHAPTER, []) + articles.get(CHAPTER + 1, [])
    for n in range(CHAPTER + 2, 1050, 2):
        for rec in articles.get(n, []):
            for w in rec.split():
                if len(w) < 5 or not all("\u05D0" <= c <= "\u05EA" for c in w) or any(w in r for r in home):
                    continue
                if ts.first_article_with(articles, w, CHAPTER) == n:
                    return w, n
    return None, None


def frame_shot(x0, y0, x1, y1, path):
    if not k.screenshot_root_crop(x0, y0, x1 - x0, y1 - y0, path):
        raise k.Failed("the screenshot %s failed" % path)
    k.log("screenshot: %s (%d x %d)" % (path, x1 - x0, y1 - y0))


def union(*boxes):
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[0] + b[2] for b in boxes), max(b[1] + b[3] for b in boxes))


def shoot(host, wine, exe, docs):
    src = ts.corpus_source(exe)
    if not os.path.isdir(src):
        raise k.Failed("no corpus source at %s (build the native tree first)" % src)
    word, article = pick_word(ts.read_articles(src))
    if not word:
        raise k.Failed("no word to search for in %s" % src)
    k.log("searching for %r: first found in chapter %d" % (word, article))

    k.park_pointer()
    wine.reg_delete()
    wine.reg_import(SEED)
    r = k.Reader(host, exe, "reader").start()
    if not r.wait_window(30) or not r.wait_ready(20):
        raise k.Failed("the reader did not start; wine's log: %s" % r.err_path)
    r.activate()
    k.park_pointer()
    time.sleep(0.5)
    r.shot()  # waits until the window's picture is settled
    frame_shot(*union(r.geometry()), path=os.path.join(docs, "reader.png"))

    s = r.mark()
    r.keys("alt+F3")
    dialog = ts.other_window(r, [])
    if not dialog:
        raise k.Failed("Alt+F3 opened no search dialog")
    time.sleep(0.3)
    r.keys(*ts.keys_for(word))
    r.keys("Return")
    found = ts.wait_search(r, s)
    if not found or found[0] != 1 or found[1] != article:
        raise k.Failed("the search for %r reported %r, not a hit in %d" % (word, found, article))
    if not ts.gone(dialog):
        raise k.Failed("the search dialog stayed open after a hit")
    time.sleep(0.4)
    hit = r.shot()
    box, _ = ts.banner_box(hit, hit.width // 2, hit.height - 1, 0)
    if not box:
        raise k.Failed("no banner after the hit")

    # Opened again, the dialog shows the stored pattern in front of the hit.
    r.keys("alt+F3")
    dialog = ts.other_window(r, [])
    if not dialog:
        raise k.Failed("the search dialog did not open again")
    time.sleep(0.5)
    frame_shot(*union(r.geometry(), k.window_geometry(dialog)), path=os.path.join(docs, "search.png"))
    r.keys("Escape")
    ts.gone(dialog)
    r.activate()
    r.keys("ctrl+q")
    if r.wait_exit(10) is None:
        raise k.Failed("the reader did not exit")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--docs", required=True)
    args = ap.parse_args()
    for var in ("WINEPREFIX", "DISPLAY"):
        if not os.environ.get(var):
            k.log("%s is not set: run inside scripts/wine-session" % var)
            return 2
    exe = os.path.abspath(args.exe)
    docs = os.path.abspath(args.docs)
    os.makedirs(docs, exist_ok=True)
    host = _Host(tempfile.mkdtemp(prefix="kelvar-shots-"))
    wine = k.Wine(host.out_dir)
    saved = os.path.join(host.out_dir, "saved-state.reg")
    had_state = wine.run(["reg", "export", k.MAKER_KEY, saved, "/y"], stem="save") == 0
    try:
        shoot(host, wine, exe, docs)
        return 0
    except k.Failed as e:
        k.log("screenshot: " + str(e))
        return 1
    finally:
        for r in host.readers:
            r.kill()
        wine.reg_delete()
        if had_state and os.path.exists(saved):
            wine.run(["reg", "import", saved], stem="restore")


if __name__ == "__main__":
    sys.exit(main())
