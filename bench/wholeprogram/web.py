"""Web player: a click on a web-only logo to its page's title in the new window's caption,
beside the same program with WebKit's sandbox turned off, and a bare WebKitGTK program opening
the same page."""
import subprocess
import time

from .clock import now, progress
from .proc import CostWindow, children, stop_process
from .report import header, ms, quantile, row, verdict
from .stations import PAGE_WEB, TITLE_WEB
from .subjects import Program

NAME = "web"
# WebKit's own switch that leaves its sandbox off whatever the program asks: the program as it
# was before it ran pages in bubblewrap.
UNSANDBOXED = {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"}
NEEDS_STATIONS = True


def wait_web_processes_gone(pid, seconds=5):
    deadline = now() + seconds
    while children(pid, "WebKitWebProcess") and now() < deadline:
        time.sleep(0.05)


def time_web_open(screen, pid, i, label, open_page, figures, key):
    """One open of the page by open_page(), timed to its title in a new window of `pid`, with
    the main process's CPU and wake-ups meanwhile; the window closed after it."""
    wait_web_processes_gone(pid)
    screen.drain()
    cost = CostWindow([pid])
    t0 = now()
    open_page()
    window, _ = screen.wait_map(15, pid=pid)
    titled = screen.wait_title(window, TITLE_WEB, 15) if window else None
    c = cost.finish()
    if titled:
        figures[key].append(titled - t0)
        figures[key + "-cpu"].append(c["cpu"] / 100 * (titled - t0))
        figures[key + "-wake"].append(c["wake"] * (titled - t0))
        progress(f"  {label} {i + 1}: title {ms(figures[key][-1])} ms")
        # The bare program says " (cargada)" after the title once its page has loaded.
        if key == "bare":
            loaded = screen.wait_title(window, TITLE_WEB + " (cargada)", 15)
            if loaded:
                figures["bare-loaded"].append(loaded - t0)
    if window:
        screen.close(window)
        screen.wait_gone(window, 10)


def measure(run):
    args, screen, work, tries = run.args, run.screen, run.work, run.tries
    progress(f"web player: {tries} opens in the program, {tries} in the program without the "
             f"sandbox and {tries} in a bare WebKitGTK program, in turn")
    figures = {k: [] for k in ("program", "program-cpu", "program-wake", "unsandboxed",
                               "unsandboxed-cpu", "unsandboxed-wake", "bare", "bare-cpu", "bare-wake", "bare-loaded")}
    program = Program(args.app, screen, work, "web", run.layout.caption)
    unsandboxed = Program(args.app, screen, work, "web-unsandboxed", run.layout.caption,
                          env=UNSANDBOXED)
    # Side by side, so that each click lands on its own program's logo.
    program.place(0, 0)
    unsandboxed.place(screen.origin(program.main)[2] + 20, 0)
    bare = subprocess.Popen([args.bare_web], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, text=True)

    def open_in_bare():
        bare.stdin.write(f"open {PAGE_WEB}\n")
        bare.stdin.flush()

    subjects = [(program.pid, "program", lambda: program.click(run.stations.web), "program"),
                (unsandboxed.pid, "unsandboxed", lambda: unsandboxed.click(run.stations.web),
                 "unsandboxed"),
                (bare.pid, "bare", open_in_bare, "bare")]
    try:
        for i in range(tries):
            # One open of each in turn, each first in its turn: the machine's load, which other
            # work on it changes over a run, weighs on all alike.
            for pid, label, open_page, key in subjects[i % 3:] + subjects[:i % 3]:
                time_web_open(screen, pid, i, label, open_page, figures, key)
    finally:
        program.close()
        unsandboxed.close()
        bare.stdin.close()
        stop_process(bare)
    return figures


def report(web, run):
    print("### Web player: click (or command) to the page's title in the caption\n")
    header("subject", "median", "p90", "tries", "main process CPU per open (ms)",
           "main process wake-ups per open")
    row("the program (click on the logo)", ms(quantile(web["program"], .5)),
        ms(quantile(web["program"], .9)), len(web["program"]),
        ms(quantile(web["program-cpu"], .5)), f"{quantile(web['program-wake'], .5) or 0:.0f}")
    row("the program without WebKit's sandbox (click on the logo)", ms(quantile(web["unsandboxed"], .5)),
        ms(quantile(web["unsandboxed"], .9)), len(web["unsandboxed"]), ms(quantile(web["unsandboxed-cpu"], .5)),
        f"{quantile(web['unsandboxed-wake'], .5) or 0:.0f}")
    row("bare WebKitGTK program (command on stdin)", ms(quantile(web["bare"], .5)),
        ms(quantile(web["bare"], .9)), len(web["bare"]), ms(quantile(web["bare-cpu"], .5)),
        f"{quantile(web['bare-wake'], .5) or 0:.0f}")
    row("bare WebKitGTK program, to the page's load finished", ms(quantile(web["bare-loaded"], .5)),
        ms(quantile(web["bare-loaded"], .9)), len(web["bare-loaded"]), "", "")
    w, wo, wb = (quantile(web[k], .5) for k in ("program", "unsandboxed", "bare"))
    print()
    if w and wo:
        print(f"Sandboxed {w / wo:.2f} x the program without the sandbox "
              f"(target ≤ 1.1 x): {verdict(w <= 1.1 * wo)}  ")
    if w and wb:
        print(f"Ratio {w / wb:.2f} x the bare program (target ≤ 1.1 x): {verdict(w <= 1.1 * wb)}")
    print()
