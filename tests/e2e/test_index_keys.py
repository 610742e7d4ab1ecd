"""The index by keyboard: Ctrl+D opens the Choose Section dialog with the
focus rectangle on the current chapter's line; Down twice, Right, Down and
Enter move the panes to the chapter the focus line reached, and "Lesson"
holds it at exit.

The current chapter is the last one of the last book's first part, so the
revealed tree ends with the next part's title: Down goes there, the second
Down finds nothing below and stays, Right opens that part, Down takes its
first chapter. Which chapter that is comes from the index source the corpus
generator writes (or, for another corpus, from the packed index)."""

import os

import kelvar_e2e as k


def index_outline(exe):
    """[(level, article or None)] in index order: 1 book, 2 part, 3 chapter."""
    src = os.path.join(os.path.dirname(os.path.abspath(exe)), "..", "native", "corpus-src",
                       "index.txt")
    if os.path.isfile(src):
        levels = {"book": 1, "part": 2, "chapter": 3}
        outline = []
        with open(src, encoding="utf-8") as f:
            for line in f:
                words = line.split()
                if not words or words[0] not in levels:
                    continue
                article = int(words[1]) if words[0] == "chapter" else None
                outline.append((levels[words[0]], article))
        return outline
    return [(r[2], k.chapter_of(r) if r[2] == 3 else None) for r in k.corpus_index(exe)]


def focus_box(img):
    """(left, top, right, bottom) of the dotted focus rectangle: the rows
    with a long run of alternating ink and white, and its dotted sides;
    None when there is none."""
    def dotted_run(y):
        best = (0, 0, 0)  # length, start, end
        x = 0
        while x + 1 < img.width:
            start = x
            while (x + 2 < img.width and k.is_dark(*img.px(x, y)) and
                   img.px(x + 1, y) == k.WHITE and k.is_dark(*img.px(x + 2, y))):
                x += 2
            if x - start > best[0]:
                best = (x - start, start, x)
            x = max(x, start) + 1
        return best
    rows = []
    for y in range(img.height):
        length, start, end = dotted_run(y)
        if length >= 12:
            rows.append((y, start, end))
    if len(rows) < 2:
        return None
    top, bottom = rows[0], rows[-1]
    return min(top[1], bottom[1]), top[0], max(top[2], bottom[2]), bottom[0]


def body(h):
    res = h.res
    outline = index_outline(h.exe)
    books = [i for i, (level, _) in enumerate(outline) if level == 1]
    last_book = books[-1]
    parts = [i for i in range(last_book + 1, len(outline)) if outline[i][0] == 2]
    if len(parts) < 2:
        raise k.Failed("the last book has fewer than two parts")
    first_part = [a for level, a in outline[parts[0] + 1:parts[1]] if level == 3]
    second_part = [a for level, a in outline[parts[1] + 1:] if level == 3]
    if not first_part or not second_part:
        raise k.Failed("a part of the last book has no chapter")
    current, target = first_part[-1], second_part[0]
    k.log("info: current chapter %d, the keys should reach chapter %d" % (current, target))

    h.fresh_registry(k.seeded_values(Lesson=current, Top=40, Left=30, Width=800, Height=600))
    r = h.reader("index-keys").start()
    if not r.wait_window() or not r.wait_ready(10):
        raise k.Failed("the reader did not start")
    r.activate()

    d = k.SectionDialog.open(r)
    img = d.shot("keys-0-open")
    # Six books, the last book's first part (revealed open), the current
    # chapter and the next part: the focus rectangle is around the current
    # chapter.
    chapters = d.markers(img, 3)
    parts_shown = d.markers(img, 2)
    res.equal("one chapter line shown", len(chapters), 1)
    res.equal("the current chapter's part revealed open, the next part closed",
              [kind for _, kind in parts_shown], ["open", "closed"])
    box = focus_box(img)
    res.check("the focus rectangle is drawn", box is not None)
    if box is None or len(chapters) != 1 or len(parts_shown) != 2:
        raise k.Failed("the tree is not as revealed")
    cy = chapters[0][0]
    res.check("the focus rectangle is on the current chapter's line",
              box[1] <= cy and cy + 9 <= box[3] + 1 and box[2] < d.right - 2 * k.INDENT_PX,
              "box %r, marker at %d" % (box, cy))

    s = r.mark()
    r.keys("Down", "Down", "Right", "Down")
    img = None
    for _ in range(40):
        img = d.shot()
        chapters = d.markers(img, 3)
        if len(chapters) > 1:
            break
    d.shot("keys-1-focus-on-target")
    # The second part is open; the focus rectangle on its first chapter.
    part_rows = d.markers(img, 2)
    res.equal("the next part is open", [kind for _, kind in part_rows], ["open", "open"])
    below = [y for y, _ in chapters if part_rows and y > part_rows[-1][0]]
    box = focus_box(img)
    res.check("the focus rectangle is on the opened part's first chapter",
              box is not None and below and box[1] <= below[0] and below[0] + 9 <= box[3] + 1,
              "box %r, chapters below the part at %r" % (box, below))
    res.check("the keys moved nowhere yet",
              not any(m.startswith("kelvar: article") for m in r.markers()[s:]))

    r.keys("Return")
    res.check("Enter on a chapter line closes the dialog", d.gone())
    res.equal("the panes move to the focused chapter", r.wait_marker("kelvar: article", s, 5),
              "kelvar: article %d" % target)
    r.shot("keys-2-moved")

    r.activate()
    r.keys("alt+F4")
    res.equal("exit code", r.wait_exit(10), 0)
    values = h.wine.product_values() or {}
    res.equal("Lesson holds the chapter reached by the keys", values.get("Lesson"), target)


if __name__ == "__main__":
    k.Harness("index_keys").run(body)
