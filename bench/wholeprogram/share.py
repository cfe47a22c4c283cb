"""The engine's share of click to sound: our engine alone (bench/player_bench), put to first
sound against a server that sends its burst at once, stage by stage."""
import os
import subprocess

from .clock import progress
from .report import header, ms, quantile, row, verdict
from .servers import BurstServer
from .sound import Tap
from .subjects import EnginePlayer

NAME = "share"
NEEDS_STATIONS = False
STAGES = ["connect", "request", "first-bytes", "type-found", "first-decoded", "output-caps",
          "output-first-buffer", "sound"]


def measure(run):
    tap = Tap()
    try:
        return measure_with(run.args, tap, run.work, run.tries)
    finally:
        tap.close()


def measure_with(args, tap, work, tries):
    progress(f"engine share: {tries} puts against a server that sends its burst at once")
    mp3 = os.path.join(work, "tone.mp3")
    subprocess.run(["sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16",
                    os.path.join(work, "tone.wav"), "synth", "30", "sine", "440", "vol", "0.5"],
                   check=True)
    subprocess.run(["lame", "--quiet", "-t", "-b", "128", "--cbr", os.path.join(work, "tone.wav"),
                    mp3], check=True)
    server = BurstServer(mp3, tries + 5)
    engine = EnginePlayer(args.player_bench)
    stages = {s: [] for s in STAGES}
    try:
        for i in range(tries):
            tap.wait_quiet()
            before = len(server.times)
            engine.open(server.url())
            if not tap.until(lambda: engine.read().get("put") is not None, 5):
                continue
            put = engine.marks["put"]
            if not tap.until(lambda: tap.onset(put) is not None, 5):
                engine.stop()
                continue
            tap.until(lambda: "output-first-buffer" in engine.read(), 1)
            marks = dict(engine.marks)
            if len(server.times) > before:
                marks["connect"], marks["request"], _ = server.times[before]
            marks["sound"] = tap.onset(put)
            for s in STAGES:
                if s in marks:
                    stages[s].append(marks[s] - put)
            progress(f"  put {i + 1}: sound {ms(stages['sound'][-1])} ms")
            engine.stop()
    finally:
        engine.close()
        server.close()
    return stages


def report(share, run):
    print("### The engine's share: put to first sound, against a server that sends at once\n")
    header("stage (time since the put)", "median", "p90", "tries")
    labels = {"connect": "server accepted the connection", "request": "server read the request",
              "first-bytes": "source pushed its first bytes", "type-found": "type found",
              "first-decoded": "first decoded frame", "output-caps": "audio output given the format",
              "output-first-buffer": "first buffer at the audio sink (device opened)",
              "sound": "first sound at the null sink's monitor"}
    for s in STAGES:
        row(labels[s], ms(quantile(share[s], .5)), ms(quantile(share[s], .9)), len(share[s]))
    s = quantile(share["sound"], .5)
    if s:
        print(f"\nPut to first sound {ms(s)} ms (target ≤ 30 ms): {verdict(s <= 0.030)}\n")
