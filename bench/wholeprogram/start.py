"""Start: exec to the main window mapped, beside a bare gtkmm window (with and without the
program's libraries loaded)."""
import os
import subprocess
import time

from .clock import now, progress
from .proc import stop_process
from .report import header, ms, quantile, row, verdict

NAME = "start"
NEEDS_STATIONS = False
BARE_TITLE = "Bare window"


def measure(run):
    tries = run.tries
    progress(f"start: {tries} tries each of the program, a bare gtkmm window, and the bare window "
             "with GStreamer's libraries loaded")
    figures = {"program": [], "bare": [], "bare+libs": []}
    # What the bare window costs when it carries GStreamer's libraries: what the program saves by
    # opening them with its engine module after the first drawing (WebKit comes with the first
    # web player).
    libs = {"LD_PRELOAD": "libgstreamer-1.0.so.0 libgstaudio-1.0.so.0 libgstpbutils-1.0.so.0"}
    subjects = [("program", [run.args.app], run.layout.caption, {}),
                ("bare", [run.args.bare_window], BARE_TITLE, {}),
                ("bare+libs", [run.args.bare_window], BARE_TITLE, libs)]
    for i in range(tries):
        for name, argv, title, extra in (subjects if i % 2 == 0 else subjects[::-1]):
            run.screen.drain()
            env = dict(os.environ, **extra)
            t0 = now()
            p = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
            _, mapped = run.screen.wait_map(10, pid=p.pid, title=title)
            if mapped is not None:
                figures[name].append(mapped - t0)
            stop_process(p)
            time.sleep(0.1)  # the X server forgets the last one's windows
        last = {k: figures[k][-1] if figures[k] else None for k in ("program", "bare")}
        progress(f"  try {i + 1}: program {ms(last['program'])} ms, bare {ms(last['bare'])} ms")
    return figures


def report(start, run):
    print("### Start: exec to the main window mapped\n")
    header("subject", "median", "p90", "tries")
    for name, label in (("program", "the program"), ("bare", "bare gtkmm window, 506 x 574"),
                        ("bare+libs", "the bare window with GStreamer loaded (LD_PRELOAD)")):
        row(label, ms(quantile(start[name], .5)), ms(quantile(start[name], .9)), len(start[name]))
    p, b = quantile(start["program"], .5), quantile(start["bare"], .5)
    if p and b:
        print(f"\nRatio {p / b:.2f} x the bare window (target ≤ 1.1 x): {verdict(p <= 1.1 * b)}\n")
