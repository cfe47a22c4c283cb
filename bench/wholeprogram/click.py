"""Click to sound: a pointer click on a logo to its first sound at the sink, beside
gst-play-1.0 launched on the same stream and our engine alone given its address."""
import subprocess

from .clock import now, progress
from .proc import stop_process
from .report import header, ms, quantile, row, verdict
from .sound import Tap
from .subjects import EnginePlayer, Program

NAME = "click"
NEEDS_STATIONS = True


def time_to_sound(tap, tries, label, start, stop, limit=5):
    """`tries` starts from silence, each timed from start() to the first sound at the sink
    (none after `limit` seconds: that try is left out)."""
    times = []
    for i in range(tries):
        tap.wait_quiet()
        t0 = now()
        start()
        if tap.until(lambda: tap.onset(t0) is not None, limit):
            times.append(tap.onset(t0) - t0)
            progress(f"  {label} {i + 1}: {ms(times[-1])} ms")
        stop()
    return times


def measure(run):
    tap = Tap()
    try:
        return measure_with(run, tap)
    finally:
        tap.close()


def measure_with(run, tap):
    args, screen, work, tries = run.args, run.screen, run.work, run.tries
    mount = run.stations.a.address
    progress(f"click to sound: {tries} clicks on a logo, {tries} launches of gst-play-1.0, "
             f"{tries} puts into the engine alone, on {mount}")
    figures = {}
    program = Program(args.app, screen, work, "click", run.layout.caption)
    try:
        figures["click"] = time_to_sound(tap, tries, "click", lambda: program.click(run.stations.a),
                                         program.stop_playing)
    finally:
        program.close()
    peer = []

    def launch():
        peer.append(subprocess.Popen(["gst-play-1.0", "--no-interactive", "-q", mount],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    figures["gst-play"] = time_to_sound(tap, tries, "gst-play-1.0", launch,
                                        lambda: stop_process(peer.pop()))
    engine = EnginePlayer(args.player_bench)
    try:
        figures["engine"] = time_to_sound(tap, tries, "engine", lambda: engine.open(mount),
                                          engine.stop)
    finally:
        engine.close()
    return figures


def report(click, run):
    print(f"### Click to sound, on a local Icecast ({run.stations.a.address}, MP3 128 kbps)\n")
    header("subject", "from", "median", "p90", "tries")
    row("the program", "pointer click on a logo", ms(quantile(click["click"], .5)),
        ms(quantile(click["click"], .9)), len(click["click"]))
    row("our engine alone", "address put into a running player", ms(quantile(click["engine"], .5)),
        ms(quantile(click["engine"], .9)), len(click["engine"]))
    row("gst-play-1.0", "launch", ms(quantile(click["gst-play"], .5)),
        ms(quantile(click["gst-play"], .9)), len(click["gst-play"]))
    c, e = quantile(click["click"], .5), quantile(click["engine"], .5)
    if c and e:
        print(f"\nClick to sound {ms(c)} ms against the engine alone {ms(e)} ms + 20 ms: "
              f"{verdict(c <= e + 0.020)}\n")
