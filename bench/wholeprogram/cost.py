"""The cost of leaving the program running: idle (beside a bare gtkmm window), playing (beside
gst-play-1.0 on the same mount), and with both web players open (beside a bare WebKitGTK
program with the same two pages)."""
import subprocess
import time

from .proc import CostWindow, stop_process, web_family
from .clock import progress
from .report import header, row, verdict
from .stations import PAGE_WEB, PAGE_WEB1, TITLE_WEB, TITLE_WEB1
from .subjects import Program

NAME = "cost"
NEEDS_STATIONS = True


def measure(run):
    args, screen, work = run.args, run.screen, run.work
    idle_s, play_s = args.idle, args.play
    mount = run.stations.a.address
    progress(f"cost: idle {idle_s} s, playing {play_s} s, both web players {idle_s} s")
    out = {}
    # Idle: the program and a bare window side by side, nothing playing.
    program = Program(args.app, screen, work, "cost", run.layout.caption)
    bare = subprocess.Popen([args.bare_window], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        screen.wait_map(10, pid=bare.pid)
        time.sleep(3)  # past the start-up work
        a, b = CostWindow([program.pid]), CostWindow([bare.pid])
        time.sleep(idle_s)
        out["idle"], out["idle-bare"] = a.finish(), b.finish()
        stop_process(bare)
        # Playing one station, gst-play-1.0 on the same mount at the same time.
        program.click(run.stations.a)
        peer = subprocess.Popen(["gst-play-1.0", "--no-interactive", "-q", mount],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(3)
        a, b = CostWindow([program.pid]), CostWindow([peer.pid])
        time.sleep(play_s)
        out["play"], out["play-peer"] = a.finish(), b.finish()
        stop_process(peer)
        program.stop_playing()
        # Both web player windows open (the first moved off the logos), a bare WebKitGTK
        # program with the same two pages beside it.
        screen.drain()
        program.click(run.stations.web)
        w1, _ = screen.wait_map(15, pid=program.pid)
        if w1:
            screen.wait_title(w1, TITLE_WEB, 15)
            screen.move(w1, 800, 0)
        program.click(run.stations.web1)
        w2, _ = screen.wait_map(15, pid=program.pid)
        if w2:
            screen.wait_title(w2, TITLE_WEB1, 15)
        bare_web = subprocess.Popen([args.bare_web], stdin=subprocess.PIPE,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    text=True)
        bare_web.stdin.write(f"open {PAGE_WEB}\nopen {PAGE_WEB1}\n")
        bare_web.stdin.flush()
        time.sleep(5)
        mine, theirs = web_family(program.pid), web_family(bare_web.pid)
        a, b = CostWindow(mine), CostWindow(theirs)
        main_only = CostWindow([program.pid])
        time.sleep(idle_s)
        out["web"], out["web-bare"], out["web-main"] = a.finish(), b.finish(), main_only.finish()
        out["web-processes"] = (len(mine) - 1, len(theirs) - 1)
        bare_web.stdin.close()
        stop_process(bare_web)
    finally:
        stop_process(bare)
        program.close()
    return out


def report(cost, run):
    print("### Cost left running\n")
    header("state", "subject", "CPU (% of a core)", "wake-ups per s", "RSS (MiB)",
           "of which anonymous (MiB)", "peak RSS (MiB)")

    def cost_row(state, subject, f):
        row(state, subject, f"{f['cpu']:.2f}", f"{f['wake']:.0f}", f"{f['rss']:.1f}",
            f"{f['anon']:.1f}", f"{f['hwm']:.1f}")

    cost_row("idle, nothing playing", "the program", cost["idle"])
    cost_row("idle", "bare gtkmm window", cost["idle-bare"])
    cost_row("playing one station", "the program", cost["play"])
    cost_row("playing the same mount", "gst-play-1.0", cost["play-peer"])
    mine, theirs = cost["web-processes"]
    cost_row("both web players open", f"the program + its {mine} web processes", cost["web"])
    cost_row("", "its main process alone", cost["web-main"])
    cost_row("the same two pages", f"bare WebKitGTK + its {theirs} web processes", cost["web-bare"])
    print(f"\nIdle CPU {cost['idle']['cpu']:.3f} % (target < 0.1 %): "
          f"{verdict(cost['idle']['cpu'] < 0.1)}; playing CPU {cost['play']['cpu']:.2f} % against "
          f"gst-play-1.0 {cost['play-peer']['cpu']:.2f} % (target ≤ 1.1 x): "
          f"{verdict(cost['play']['cpu'] <= 1.1 * cost['play-peer']['cpu'])}; main process RSS "
          f"playing {cost['play']['rss']:.1f} MiB (target ≤ 100 MB): "
          f"{verdict(cost['play']['rss'] * 1.048576 <= 100)}")
