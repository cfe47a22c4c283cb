"""First sound on every server and link, and the cushion that grows behind it. A real Icecast
with a mount that sends a new listener its burst (the logo of tone A) and one that sends none
(tone B), behind a link relay of the bench's own on the catalogue's port: loopback (no delay),
then a 100 ms round trip paced to 8 Mbit/s. In each of the four cells, click (or launch) to the
station's tone at the sink, for the program, the program with GStreamer's souphttpsrc, our
engine alone (with its stages), gst-play-1.0 and mpv. Then our engine alone on the no-burst
mount for two minutes and more: the buffer it holds, the pitch and THD+N of the tone while it
plays slower than the station and once back at 1.0, its CPU while stretching beside
gst-play-1.0, and a reset and a 2 s stall once the buffer is built. About 7 minutes."""
import os
import subprocess
import sys

from .click import time_to_sound
from .clock import now, progress
from .proc import CostWindow, stop_process
from .report import header, quantile, row, verdict
from .servers import Relay, StationServer
from .sound import RATE, WINDOW, Tap, tone_figures
from .stations import TONE_B
from .subjects import EnginePlayer, Program

NAME = "firstsound"
NEEDS_STATIONS = False
SERVES_STATIONS = True  # its relay takes the catalogue's port: the shared server is stopped
TRIES = 7  # a cell's tries unless --tries says otherwise
STATION_PORT = 80  # the catalogue's, where the logos' addresses point
ICECAST_PORT = 8000
# name, delay each way (ms), pace (kbit/s, 0: none)
LINKS = [("loopback", 0, 0), ("100 ms link", 50, 8000)]
BURSTS = [("burst", True), ("no burst", False)]
# Each cell's own bound for the program, in seconds, beside "no slower than the best peer".
BOUNDS = {("loopback", False): 1.0, ("100 ms link", True): 0.6, ("100 ms link", False): 1.2}
SOUND_LIMIT_S = 15  # gst-play-1.0 waits ~6.5 s for its buffer on a no-burst mount
BUFFER_S = 3.5  # what the engine holds once full
CUSHION_S = 3.0  # what it should hold 120 s after a start without a burst
CUSHION_AT = (10, 30, 60, 120)  # seconds after the start
RECORD_S = 4.0  # of tone, for its pitch and THD+N
SETTLE_READINGS = 3  # seconds at tempo 1.0 before its tone is recorded
STRETCH_CPU = (30, 80)  # seconds after the start: CPU beside gst-play-1.0, launched at 20 s
STAGES = ["first-bytes", "type-found", "first-decoded", "output-caps", "output-first-buffer",
          "state-Playing"]
MPV = ["mpv", "--no-video", "--no-config", "--really-quiet", "--no-terminal"]
GST_PLAY = ["gst-play-1.0", "--no-interactive", "-q"]


class ProgramSubject:
    """The program, started once per link; a try is a click on the cell's logo."""

    def __init__(self, run, env):
        self.program = Program(run.args.app, run.screen, run.work, "firstsound",
                               run.layout.caption, env)

    def start(self, logo):
        self.program.click(logo)

    def stop(self):
        self.program.stop_playing()

    def close(self):
        self.program.close()


class EngineSubject:
    """Our engine alone, kept running; a try is an address put into it. Keeps each try's
    stages, since the put."""

    def __init__(self, run):
        self.engine = EnginePlayer(run.args.player_bench)
        self.stages = []

    def start(self, logo):
        self.engine.open(logo.address)

    def stop(self):
        marks = dict(self.engine.read())
        if "put" in marks:
            self.stages.append({s: marks[s] - marks["put"] for s in STAGES if s in marks})
        self.engine.stop()

    def close(self):
        self.engine.close()


class PeerSubject:
    """A player launched afresh for each try."""

    def __init__(self, argv):
        self.argv = argv
        self.running = None

    def start(self, logo):
        self.running = subprocess.Popen(self.argv + [logo.address], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        stop_process(self.running)

    def close(self):
        if self.running:
            stop_process(self.running)


SUBJECTS = [
    ("the program", "click", lambda run: ProgramSubject(run, None)),
    ("the program, souphttpsrc", "click",
     lambda run: ProgramSubject(run, {"SORVANTI_STREAM_READER": "soup"})),
    ("our engine alone", "put", EngineSubject),
    ("gst-play-1.0", "launch", lambda run: PeerSubject(GST_PLAY)),
    ("mpv", "launch", lambda run: PeerSubject(MPV)),
]
PEERS = ("gst-play-1.0", "mpv")


def measure(run):
    stations = run.stations
    no_burst = stations.mount(stations.b)
    server = StationServer(run.args.root, run.work, stations, ICECAST_PORT, {no_burst})
    relay = Relay([sys.executable, os.path.join(os.path.dirname(__file__), "link_relay.py"),
                   str(STATION_PORT), str(ICECAST_PORT)])
    tap = Tap()
    try:
        # Long enough for the burst mount to hold a full burst, as a station long on the air.
        tap.until(lambda: False, 5)
        figures = {"cells": cells(run, relay, tap)}
        relay.command("link 0 0")
        figures["cushion"] = cushion(run, relay, tap, stations.b.address)
        return figures
    finally:
        tap.close()
        relay.close()
        server.stop()


def cells(run, relay, tap):
    tries = max(1, run.args.tries or TRIES)
    logos = {True: run.stations.a, False: run.stations.b}
    times, stages = {}, {}
    for link, delay, kbit in LINKS:
        relay.command(f"link {delay} {kbit}")
        for name, _, make in SUBJECTS:
            subject = make(run)
            try:
                for burst_name, burst in BURSTS:
                    progress(f"first sound: {link}, {burst_name}: {name}, {tries} tries")
                    logo = logos[burst]
                    if isinstance(subject, EngineSubject):
                        subject.stages = []
                    times[(link, burst, name)] = time_to_sound(
                        tap, tries, name, lambda: subject.start(logo), subject.stop,
                        SOUND_LIMIT_S)
                    if isinstance(subject, EngineSubject):
                        stages[(link, burst)] = subject.stages
            finally:
                subject.close()
    return {"times": times, "stages": stages, "tries": tries}


def cushion(run, relay, tap, url):
    """Our engine alone on the no-burst mount, from the put: the buffer's level each second, the
    tone while slower and once back at 1.0, CPU while stretching, and two drops once full."""
    progress("cushion: our engine alone on the no-burst mount, about 3 minutes")
    engine = EnginePlayer(run.args.player_bench)
    out = {"levels": [], "slow": None, "steady": None, "cpu": None, "drops": {}}
    peer, costs = None, None
    recording = None  # the tempi read while recording
    at_one = 0  # readings in a row at tempo 1.0
    try:
        tap.wait_quiet()
        engine.open(url)
        put = now()
        out["sound"] = (tap.onset(put) - put) if tap.until(
            lambda: tap.onset(put) is not None, 5) else None
        asked = put
        while now() - put < 200:
            tap.poll(0.02)
            if now() - asked < 1:
                continue
            asked = now()
            engine.ask_level()
            tap.poll(0.05)
            engine.read()
            if engine.level is None:
                continue
            queued, held, decoded, percent, tempo, _ = engine.level
            t = now() - put
            out["levels"].append((t, queued, held, percent, tempo, decoded))
            progress(f"  level at {t:.1f} s: network buffer {queued:.2f} s, {percent} %, "
                     f"before the decoder {held:.2f} s, tempo {tempo:.3f}")
            # The tone, once while slower and once back at 1.0 (gst-play-1.0 is not playing then),
            # each a few seconds after the tempo was set: the stretcher's own overlap takes a
            # moment to settle after a change.
            at_one = at_one + 1 if tempo == 1.0 else 0
            wanted = "slow" if 5 <= t < 20 and tempo < 1 else (
                "steady" if t > CUSHION_AT[-1] and at_one > SETTLE_READINGS else None)
            if recording is None and wanted and out[wanted] is None:
                tap.start_recording()
                recording = (wanted, [])
            if recording:
                recording[1].append(tempo)
                if tap.recorded_seconds() >= RECORD_S:
                    frequency, thdn = tone_figures(tap.take_recording())
                    out[recording[0]] = (frequency, thdn, min(recording[1]), max(recording[1]))
                    recording = None
            if peer is None and t >= 20 and out["cpu"] is None:
                peer = subprocess.Popen(GST_PLAY + [url], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
            if peer and costs is None and t >= STRETCH_CPU[0]:
                costs = (CostWindow([engine.process.pid]), CostWindow([peer.pid]), [])
            if costs:
                costs[2].append(tempo)
            if costs and t >= STRETCH_CPU[1]:
                out["cpu"] = (costs[0].finish()["cpu"], costs[1].finish()["cpu"],
                              max(costs[2]))
                stop_process(peer)
                peer, costs = None, None
            if t > CUSHION_AT[-1] + 2 and out["steady"] is not None and recording is None:
                break
        for drop, command in (("every connection reset", "reset"), ("2 s stall", "stall 2000")):
            progress(f"cushion: {drop}")
            engine.ask_level()
            tap.poll(0.1)
            engine.read()
            before = engine.level[1] if engine.level else None
            tap.mark()
            relay.command(command)
            tap.until(lambda: False, 10)
            out["drops"][drop] = (tap.longest_silent * WINDOW / RATE, before)
    finally:
        if peer:
            stop_process(peer)
        engine.close()
    return out


def report(figures, run):
    cells_report(figures["cells"])
    cushion_report(figures["cushion"])


def cells_report(c):
    times, stages, tries = c["times"], c["stages"], c["tries"]
    names = [name for name, _, _ in SUBJECTS]
    print(f"### First sound on every server and link ({tries} tries each; seconds, median / p90; "
          f"a real Icecast behind the bench's link relay; MP3 128 kbps)\n")
    print("Time from the click (the program), the put (our engine alone) or the launch (the "
          "peers) to the station's tone at the null sink. Loopback: the relay with no delay; "
          "100 ms link: 50 ms each way, paced to 8 Mbit/s.\n")
    header("link, server", *names, "target for the program")
    verdicts = []
    for link, _, _ in LINKS:
        for burst_name, burst in BURSTS:
            def median(name):
                return quantile(times[(link, burst, name)], .5)

            cellv = []
            for name in names:
                v = times[(link, burst, name)]
                cellv.append("–" if not v else f"{quantile(v, .5):.2f} / {quantile(v, .9):.2f}"
                             + ("" if len(v) == tries else f" ({len(v)} of {tries})"))
            peers = [median(p) for p in PEERS if median(p) is not None]
            best = min(peers) if peers else None
            bound = BOUNDS.get((link, burst))
            target = f"≤ best peer ({best:.2f})" if best is not None else "≤ best peer"
            if bound:
                target += f" and ≤ {bound:.1f}"
            row(f"{link}, {burst_name}", *cellv, target)
            ours = median("the program")
            ok = ours is not None and best is not None and ours <= best and (
                bound is None or ours <= bound)
            verdicts.append(f"{link}, {burst_name}: {verdict(ok)}")
    print("\nThe program: " + "; ".join(verdicts) + "\n")
    print("Our engine alone, where its time goes (seconds since the put, medians):\n")
    labels = {"first-bytes": "first bytes from the source", "type-found": "type found",
              "first-decoded": "first decoded frame", "output-caps": "output given the format",
              "output-first-buffer": "first buffer at the audio sink",
              "state-Playing": "engine says Playing"}
    header("link, server", *[labels[s] for s in STAGES], "sound")
    for link, _, _ in LINKS:
        for burst_name, burst in BURSTS:
            tries_stages = stages.get((link, burst), [])
            cellv = []
            for s in STAGES:
                q = quantile([t[s] for t in tries_stages if s in t], .5)
                cellv.append("–" if q is None else f"{q:.2f}")
            sound = quantile(times[(link, burst, "our engine alone")], .5)
            row(f"{link}, {burst_name}", *cellv, "–" if sound is None else f"{sound:.2f}")
    print()


def cushion_report(c):
    levels = c["levels"]
    print("### The cushion after a no-burst start (our engine alone, loopback)\n")
    sound = "–" if c["sound"] is None else f"{c['sound']:.2f} s"
    print(f"Put to first sound {sound}. Sound held (bytes at 128 kbps): in the network buffer "
          f"(queue2; the engine steers by how full GStreamer says its {BUFFER_S:.1f} s are) and in "
          f"all between the source and the decoder (the cushion counted here; the sound "
          f"output's own ~0.2 s is not); GStreamer's time level of playsink's queue after the "
          f"decoder, not counted (in two checks a drop could not use it); and the tempo:\n")
    header("seconds after the start", "network buffer (s)", "its fill (%)",
           "source to decoder (s)", "playsink's queue, its time level (s)", "tempo")
    for at in CUSHION_AT:
        near = min(levels, key=lambda lv: abs(lv[0] - at)) if levels else None
        if near:
            row(f"{at} (read at {near[0]:.1f})", f"{near[1]:.2f}", near[3], f"{near[2]:.2f}",
                f"{near[5]:.2f}", f"{near[4]:.3f}")
    held = next((lv for lv in levels if lv[2] >= CUSHION_S), None)
    # GStreamer's answer to a query reads 95-98 % of a full buffer between the readings that
    # tell the engine it is full; the tempo says when the engine took it as full.
    full = next((lv for lv in levels if lv[3] >= 100), None)
    slowed = next((i for i, lv in enumerate(levels) if lv[4] < 1.0), None)
    back = None if slowed is None else next(
        (lv for lv in levels[slowed:] if lv[4] == 1.0), None)
    slowest = min((lv[4] for lv in levels), default=1.0)

    def when(level):
        return f"after {level[0]:.0f} s" if level else "not within the run"

    print(f"\nLowest tempo used {slowest:.3f}. {CUSHION_S:.0f} s held before the decoder "
          f"{when(held)}; the network buffer full (100 %) {when(full)}; tempo back at 1.0 "
          f"{when(back)}. Cushion ≥ 3 s within 120 s: "
          f"{verdict(held is not None and held[0] <= 120)}\n")
    header("tone (660 Hz)", "tempo while recorded", "frequency (Hz)", "off by", "THD+N (dB)")
    for key, label in (("slow", "while slower"), ("steady", "back at 1.0")):
        if c[key]:
            f, thdn, lo, hi = c[key]
            tempo = f"{lo:.3f}" if lo == hi else f"{lo:.3f}-{hi:.3f}"
            row(label, tempo, f"{f:.2f}", f"{100 * (f - TONE_B) / TONE_B:+.3f} %", f"{thdn:.1f}")
        else:
            row(label, "not recorded", "", "", "")
    if c["slow"]:
        f, thdn, _, hi = c["slow"]
        print(f"\nPitch within 0.2 % while slower: {verdict(abs(f - TONE_B) <= 0.002 * TONE_B)}; "
              f"THD+N at the lowest tempo ≤ −45 dB: {verdict(thdn <= -45)}"
              + ("" if hi < 1 else " (the tempo was not below 1 throughout the recording)"))
    if c["cpu"]:
        ours, peer, highest = c["cpu"]
        print(f"\nPlaying CPU while stretching ({STRETCH_CPU[0]}-{STRETCH_CPU[1]} s after the "
              f"start, highest tempo then {highest:.3f}): our engine alone {ours:.2f} % of a "
              f"core, gst-play-1.0 on the same mount at the same time {peer:.2f} % (target ≤ "
              f"1.1 x): {verdict(ours <= 1.1 * peer)}")
    print("\nOnce the buffer is built, the longest silence at the sink after a drop (target: "
          "none):\n")
    header("drop", "held before (s)", "longest silence (s)", "")
    for drop, (silence, before) in c["drops"].items():
        row(drop, "–" if before is None else f"{before:.2f}", f"{silence:.2f}",
            verdict(silence == 0))
    print()
