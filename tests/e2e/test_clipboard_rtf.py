"""Ctrl+C in Unicode mode puts the chapter on the clipboard as right-to-left
RTF: LibreOffice (headless, a fresh profile under the build tree) turns what
the X clipboard serves as text/rtf into a PDF whose text is the chapter, in
reading order and right-aligned. Ctrl+E on the commentary pane then appends
it after the separator row, in the same document. Another program's RTF
(left to right, in its own fonts and colours) appended to in the same way
comes out of LibreOffice as that program's paragraph, then ours, each right
to left and in none of its colours or fonts. The time from the command to
the clipboard being set is reported as the reader measures it."""

import os
import re
import shutil
import statistics
import time

import kelvar_e2e as k

SEED = k.seeded_values(Lesson=7, FontName="DejaVu Sans", FontAsciiBase=1488)


def command(r, keys, timeout=10):
    """Sends keys and waits for the reader's copy marker; the marker."""
    s = r.mark()
    r.keys(keys)
    return r.wait_marker("kelvar: copied", since=s, timeout=timeout)


def convert(h, rtf, name, to="pdf"):
    """LibreOffice's PDF (or other format) of the RTF bytes, or None."""
    work = os.path.join(h.out_dir, "soffice")
    os.makedirs(work, exist_ok=True)
    src = os.path.join(h.out_dir, name + ".rtf")
    with open(src, "wb") as f:
        f.write(rtf.rstrip(b"\0"))
    env = dict(os.environ, HOME=work)
    env.pop("DISPLAY", None)
    args = ["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless",
            "--convert-to", to, "--outdir", h.out_dir, src]
    log = open(os.path.join(h.out_dir, name + ".soffice.log"), "wb")
    try:
        code = k.subprocess.call(args, env=env, stdout=log, stderr=log, stdin=k.subprocess.DEVNULL, timeout=180)
    except k.subprocess.TimeoutExpired:
        code = None
    log.close()
    pdf = os.path.join(h.out_dir, name + "." + to)
    return pdf if code == 0 and os.path.exists(pdf) else None


# Another program's document: a left-to-right paragraph in its second font
# and first colour, and a colour table whose second entry is blue.
FOREIGN = (b"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fmodern Courier New;}}"
           b"{\\colortbl;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}"
           b"\\pard\\ltrpar\\ql\\f1\\fs28\\cf1 Hello from another program\\par}")


def offer_foreign_rtf(h):
    """Puts FOREIGN on the X clipboard as text/rtf; xclip serves it until
    another owner takes the clipboard."""
    path = os.path.join(h.out_dir, "foreign-input.rtf")
    with open(path, "wb") as f:
        f.write(FOREIGN)
    # xclip goes on in the background: its output is not waited for.
    p = k.subprocess.Popen(["xclip", "-selection", "clipboard", "-t", "text/rtf", "-i", path],
                           stdin=k.subprocess.DEVNULL, stdout=k.subprocess.DEVNULL, stderr=k.subprocess.DEVNULL)
    try:
        return p.wait(10) == 0
    except k.subprocess.TimeoutExpired:
        return False


def html_paragraphs(html):
    """The <p> elements of LibreOffice's HTML: (attributes, inner html)."""
    return [(a, " ".join(inner.split())) for a, inner in re.findall(r"<p([^>]*)>(.*?)</p>", html, re.S)]


def right_aligned(words):
    """Whether the page's text lines end at one right edge and start at
    different left edges: (ok, detail)."""
    lines = {}
    for x0, y0, x1, y1, _ in words:
        lines.setdefault(round(y1), []).append((x0, x1))
    full = [(min(a for a, _ in ws), max(b for _, b in ws)) for ws in lines.values() if len(ws) >= 3]
    if len(full) < 5:
        return False, "only %d lines of text" % len(full)
    rights = [b for _, b in full]
    lefts = [a for a, _ in full]
    edge = statistics.median(rights)
    at_edge = sum(1 for b in rights if abs(b - edge) < 2.0)
    spread = max(lefts) - min(lefts)
    return (at_edge >= 0.8 * len(full) and spread > 20,
            "%d of %d lines end at x=%.1f, left edges spread %.1f" % (at_edge, len(full), edge, spread))


def body(h):
    res = h.res
    for tool in ("xclip", "soffice", "pdftotext"):
        if not shutil.which(tool):
            raise k.Failed("%s is not installed (scripts/install-deps installs it)" % tool)
    source = k.corpus_source_article(h.exe, 7)
    if source is None:
        raise k.Failed("no corpus source for article 7 beside the native tree")
    want7 = k.hebrew_letters("".join(text for _, text in source))
    want8 = k.hebrew_letters("".join(text for _, text in k.corpus_source_article(h.exe, 8)))

    h.fresh_registry(SEED)
    r = h.reader("reader").start()
    if not r.wait_window() or not r.wait_ready(15):
        raise k.Failed("the reader did not start")
    r.activate()

    m = command(r, "ctrl+c")
    res.check("Ctrl+C sets the clipboard", m is not None and m.startswith("kelvar: copied 0 "), repr(m))
    if m:
        k.log("info: %s (Ctrl+C of article 7, timed in the reader)" % m)
    rtf = k.xclip_target("text/rtf")
    res.check("the X clipboard serves the RTF", rtf is not None and rtf.startswith(b"{\\rtf1\\ansi"),
              repr(rtf[:40] if rtf else rtf))
    if not rtf:
        return
    text = k.xclip_target("UTF8_STRING")
    res.check("the chapter goes out as plain text too, in reading order",
              text is not None and k.hebrew_letters(text.decode("utf-8", "replace")) == want7,
              repr(text[:40] if text else text))
    pdf = convert(h, rtf, "copy")
    res.check("LibreOffice converts the clipboard's RTF", pdf is not None)
    if not pdf:
        return
    got = k.pdf_rtl_letters(pdf)
    res.check("the PDF reads as the chapter, letter for letter, right to left", got == want7,
              "%d letters, want %d; first difference at %d" %
              (len(got), len(want7), next((i for i, (a, b) in enumerate(zip(got, want7)) if a != b),
                                          min(len(got), len(want7)))))
    ok, detail = right_aligned(k.pdf_words(pdf, 1))
    res.check("the page is right-aligned", ok, detail)
    k.pdf_page_png(pdf, 1, os.path.join(h.out_dir, "copy-page1"))

    # The commentary pane (made current by a click in it) appended.
    lay = k.Layout(r.shot())
    _, lower = lay.pane_boxes()
    if lower is None:
        raise k.Failed("no panes in the screenshot")
    r.click((lower[0] + lower[2]) // 2, (lower[1] + lower[3]) // 2)
    time.sleep(0.3)
    m = command(r, "ctrl+e")
    res.check("Ctrl+E appends", m is not None and m.startswith("kelvar: copied 0 "), repr(m))
    rtf2 = k.xclip_target("text/rtf") or b""
    res.equal("one document: one header", rtf2.count(b"{\\rtf"), 1)
    res.equal("one separator row", rtf2.count(b"\\qc\\cf2\\fs72\\b*  *  *  *  *\\b0\\par\\par\\qr\\fs20\\cf0"), 1)
    res.check("one closing brace at the end", rtf2.rstrip(b"\0").endswith(b"}\r\n") and
              not rtf2.rstrip(b"\0")[:-3].rstrip().endswith(b"}"))
    pdf2 = convert(h, rtf2, "append")
    if not pdf2:
        res.check("LibreOffice converts the appended RTF", False)
        return
    all_text = k.pdf_text(pdf2, raw=True) or ""
    got2 = k.pdf_rtl_letters(pdf2)
    res.check("chapter then commentary, right to left", got2 == want7 + want8,
              "%d letters, want %d" % (len(got2), len(want7 + want8)))
    stars = all_text.find("*")
    res.check("the separator row shows between them", "* * * * *" in " ".join(all_text.split()),
              repr(all_text[max(0, stars - 20):stars + 30]))
    pages = k.pdf_pages(pdf2) or 0
    for p in range(1, pages + 1):
        if "*" in (k.pdf_text(pdf2, p) or ""):
            k.pdf_page_png(pdf2, p, os.path.join(h.out_dir, "append-separator-page"))
            break

    # Appended to another program's RTF: its paragraph kept as it was, ours
    # right to left, in none of its colours or fonts.
    res.check("another program's RTF is on the clipboard", offer_foreign_rtf(h))
    time.sleep(0.5)
    m = command(r, "ctrl+e")
    res.check("Ctrl+E appends to it", m is not None and m.startswith("kelvar: copied 0 "), repr(m))
    rtf3 = (k.xclip_target("text/rtf") or b"").rstrip(b"\0")
    res.check("its document is kept in front", rtf3.startswith(FOREIGN[:-1]), repr(rtf3[:60]))
    html = convert(h, rtf3, "foreign", "html")
    pdf3 = convert(h, rtf3, "foreign")
    if not html or not pdf3:
        res.check("LibreOffice converts the appended foreign RTF", False)
        return
    got3 = k.pdf_rtl_letters(pdf3)
    res.check("the commentary follows it letter for letter", got3 == want8,
              "%d letters, want %d" % (len(got3), len(want8)))
    with open(html, encoding="utf-8", errors="replace") as f:
        paragraphs = html_paragraphs(f.read())
    first = [i for i, (_, inner) in enumerate(paragraphs) if "Hello from another program" in inner]
    res.check("its own paragraph comes first", first == [0], repr(first))
    ours = [(a, inner) for a, inner in paragraphs[1:] if re.sub(r"<[^>]*>|\s|&nbsp;", "", inner)]
    res.check("our rows are there", len(ours) > 5, "%d paragraphs" % len(ours))
    ltr = [inner[:60] for a, inner in ours if 'dir="rtl"' not in a]
    res.check("each of our paragraphs is right to left", not ltr, repr(ltr[:2]))
    coloured = [inner[:80] for a, inner in ours if re.search(r"#0000ff|#008000|Courier", inner, re.I)]
    res.check("none is in the document's colours or fonts", not coloured, repr(coloured[:2]))


if __name__ == "__main__":
    k.Harness("clipboard_rtf").run(body)
