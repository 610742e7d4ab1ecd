"""Starts the reader, waits for its window, saves a screenshot of it and
closes it again. Used by `make run` when there is no display; runs inside
scripts/wine-session."""

import argparse
import os
import sys
import tempfile
import time

import kelvar_e2e as k


class _Host:
    def __init__(self, out_dir):
        self.out_dir = out_dir
        self.readers = []


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--shot", required=True)
    args = ap.parse_args()
    shot = os.path.abspath(args.shot)
    os.makedirs(os.path.dirname(shot), exist_ok=True)
    host = _Host(tempfile.mkdtemp(prefix="kelvar-run-"))
    r = k.Reader(host, os.path.abspath(args.exe), "reader").start()
    try:
        if not r.wait_window(30):
            print("run: the reader window did not appear (exit code %r); wine's log: %s"
                  % (r.proc.poll(), r.err_path))
            return 1
        # Either start-up finishes or the first-run font dialog is up.
        deadline = time.monotonic() + 15
        dialog = None
        while time.monotonic() < deadline:
            if r.wait_marker("kelvar: ready", timeout=0.05):
                break
            dialog = k.wait_window(r"^Choose Font$", 0.05)
            if dialog:
                break
        time.sleep(0.3)
        # The root window, cut to the reader's frame, shows a dialog in front.
        x, y, w, h = r.geometry()
        if not k.screenshot_root_crop(x, y, w, h, shot):
            print("run: the screenshot failed")
            return 1
        if dialog:
            k.activate(dialog)
            k.xdotool("key", "Escape")
            k.window_gone(r"^Choose Font$", 5)
        r.activate()
        r.keys("alt+F4")
        if r.wait_exit(10) is None:
            r.kill()
        return 0
    finally:
        r.kill()


if __name__ == "__main__":
    sys.exit(main())
