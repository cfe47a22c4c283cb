#!/usr/bin/python3
"""Network drops as a listener hears them: for each kind of drop, the longest silence at the
null sink, for our engine with its own stream reader, the same engine with GStreamer's
souphttpsrc (SORVANTI_STREAM_READER=soup, the reader before), and gst-play-1.0, in one run;
plus launch to sound for each of them, on the way. Prints a Markdown table on stdout, progress
on stderr. A real Icecast tone station on loopback behind a faulty relay (player_bench
--drop-relay); every wait is bounded in time. Not a test: nothing here passes or fails.

    scripts/with-test-env /usr/bin/python3 bench/drop_bench.py --root . \\
        --player-bench build-ci/bench/player_bench [--rounds N]
    bench/run-all --only drop          the same, built and run in the bench's own namespace
"""
import argparse
import array
import math
import os
import select
import socket
import statistics
import subprocess
import sys
import time

RATE = 44100
WINDOW = RATE // 100  # 10 ms
SILENCE_RMS = 0.001  # -60 dBFS, as the tests
MOUNT = "/gota.mp3"
TONE = 557  # bytes that do not repeat within a reader's history (see the drop test)
BUFFER_S = 3.0  # what the engine holds
# name, relay command (or None: the server itself), length in seconds
DROPS = [
    ("every connection reset", "reset", 0.0),
    ("2 s stall", "stall", 2.0),
    ("6 s outage", "outage", 6.0),
    ("Icecast killed, back after 1 s", None, 1.0),
]


def progress(text):
    print(text, file=sys.stderr, flush=True)


def now():
    return time.monotonic()


def stop_process(process, seconds=5):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_line(process, prefix, seconds):
    """The first line of `process` starting with `prefix`, without it; None after `seconds`.
    The process's stdout must be unbuffered (bufsize=0): select() sees only the pipe."""
    deadline = now() + seconds
    while True:
        ready, _, _ = select.select([process.stdout], [], [], max(0.0, deadline - now()))
        if not ready:
            break
        line = process.stdout.readline().decode()
        if not line:
            break
        if line.startswith(prefix):
            return line[len(prefix):].strip()
    return None


class Tap:
    """The null sink's monitor in 10 ms windows: loud or silent, and the longest silent run
    since a mark."""

    def __init__(self):
        sink = os.environ["SORVANTI_TEST_SINK"] + ".monitor"
        self.parec = subprocess.Popen(
            ["parec", "-d", sink, "--raw", "--format=s16le", f"--rate={RATE}", "--channels=1",
             "--latency-msec=10"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        os.set_blocking(self.parec.stdout.fileno(), False)
        self.pending = b""
        self.loud_run = 0  # windows in a row
        self.silent_run = 0
        self.longest_silent = 0  # since mark()
        self.first_loud = None  # since mark()

    def close(self):
        self.parec.kill()
        self.parec.wait()

    def mark(self):
        self.poll(0)
        self.longest_silent = 0
        self.silent_run = 0
        self.loud_run = 0
        self.first_loud = None

    def poll(self, max_wait):
        ready, _, _ = select.select([self.parec.stdout], [], [], max_wait)
        if not ready:
            return
        arrival = now()
        data = self.pending + (self.parec.stdout.read() or b"")
        whole = len(data) // (2 * WINDOW) * 2 * WINDOW
        self.pending = data[whole:]
        samples = array.array("h")
        samples.frombytes(data[:whole])
        count = len(samples) // WINDOW
        for i in range(count):
            w = samples[i * WINDOW:(i + 1) * WINDOW]
            loud = math.sqrt(sum(s * s for s in w) / WINDOW) / 32768 >= SILENCE_RMS
            if loud:
                if self.first_loud is None:
                    self.first_loud = arrival - (count - i) * WINDOW / RATE
                self.loud_run += 1
                self.silent_run = 0
            else:
                self.loud_run = 0
                self.silent_run += 1
                self.longest_silent = max(self.longest_silent, self.silent_run)

    def until(self, condition, seconds):
        deadline = now() + seconds
        while not condition():
            if now() >= deadline:
                return False
            self.poll(0.02)
        return True

    def sounding(self, seconds):
        return self.loud_run * WINDOW / RATE >= seconds

    def quiet(self, seconds):
        return self.silent_run * WINDOW / RATE >= seconds


class Station:
    """A real Icecast with one tone mount on a fixed loopback port; stop and start again."""

    def __init__(self, root):
        self.script = os.path.join(root, "station_server", "station-server")
        self.port = free_port()
        self.process = None
        self.start()
        if read_line(self.process, "ready ", 30) is None:
            raise SystemExit("the station server did not start")

    def start(self):
        """Starts it; on the air once ready() says so."""
        self.process = subprocess.Popen(
            [self.script, "run", "--quick-stop", "--port", str(self.port), "--mount", MOUNT,
             "--tone", str(TONE), "--name", "Radio Gota"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)

    def ready(self):
        return read_line(self.process, "ready ", 0) is not None

    def stop(self):
        stop_process(self.process, 10)


class Relay:
    def __init__(self, player_bench, upstream_port):
        self.process = subprocess.Popen([player_bench, "--drop-relay", str(upstream_port)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        bufsize=0)
        self.port = int(read_line(self.process, "ready ", 10))

    def command(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()
        if read_line(self.process, "done", 10) is None:
            raise SystemExit(f"the relay did not do: {line}")

    def close(self):
        self.process.stdin.close()
        stop_process(self.process)


def subjects(player_bench):
    def engine(reader):
        env = dict(os.environ)
        env.pop("SORVANTI_STREAM_READER", None)
        if reader:
            env["SORVANTI_STREAM_READER"] = reader
        return lambda url: subprocess.Popen([player_bench, "--engine-player", url], env=env,
                                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)

    def gst_play(url):
        return subprocess.Popen(["gst-play-1.0", "--no-interactive", "-q", url],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    return [("ours", engine(None)), ("ours, souphttpsrc", engine("soup")),
            ("gst-play-1.0", gst_play)]


def one_drop(tap, station, relay, launch, drop):
    """Longest silence (s) after the drop, or None if the sound did not come back; and launch
    to sound (s), or None."""
    _, command, length = drop
    tap.until(lambda: tap.quiet(0.5), 10)
    tap.mark()
    launched = now()
    player = launch(f"http://127.0.0.1:{relay.port}{MOUNT}")
    try:
        if not tap.until(lambda: tap.sounding(5), 25):
            return None, None
        to_sound = tap.first_loud - launched
        tap.mark()
        if command == "reset":
            relay.command("reset")
        elif command:
            relay.command(f"{command} {int(length * 1000)}")
        else:
            station.stop()
            back = now() + length
            tap.until(lambda: now() >= back, length + 1)
            station.start()
            # The sink is listened to all the while: the player is still playing its buffer.
            if not tap.until(station.ready, 30):
                raise SystemExit("the station server did not start again")
        # Until the tone has been back for 3 s, or long after any player would have come back.
        back = tap.until(lambda: tap.sounding(3) and tap.longest_silent > 0 or
                         tap.sounding(length + 8), length + 30)
        return (tap.longest_silent * WINDOW / RATE if back else None), to_sound
    finally:
        if player.stdin:
            player.stdin.close()
        stop_process(player)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--player-bench", required=True)
    parser.add_argument("--rounds", type=int, default=1)
    args = parser.parse_args()

    station = Station(args.root)
    relay = Relay(args.player_bench, station.port)
    tap = Tap()
    players = subjects(args.player_bench)
    silences = {}  # (drop, player) -> [seconds or None]
    starts = {name: [] for name, _ in players}
    try:
        for _ in range(args.rounds):
            for turn, drop in enumerate(DROPS):
                # Each player first in turn: the first launch after another player is slower.
                for name, launch in players[turn % 3:] + players[:turn % 3]:
                    progress(f"{drop[0]}: {name}")
                    silence, to_sound = one_drop(tap, station, relay, launch, drop)
                    silences.setdefault((drop[0], name), []).append(silence)
                    if to_sound is not None:
                        starts[name].append(to_sound)
    finally:
        tap.close()
        relay.close()
        station.stop()

    def cell(values):
        if any(v is None for v in values):
            return "not back"
        return " / ".join(f"{v:.2f}" for v in values)

    print(f"Longest silence at the null sink after a drop, in seconds (10 ms windows; "
          f"{args.rounds} round(s); tone station on a real Icecast behind a relay on loopback; "
          f"the engine holds {BUFFER_S:.0f} s)\n")
    names = [name for name, _ in players]
    print("| drop | " + " | ".join(names) + " | target |")
    print("|---" * (len(names) + 2) + "|")
    for drop, _, length in DROPS:
        target = max(0.0, length - BUFFER_S + 0.35) if length > BUFFER_S else 0.0
        print(f"| {drop} | " + " | ".join(cell(silences[(drop, n)]) for n in names) +
              f" | {target:.2f} |")
    print("\nLaunch to sound, median over the launches above, in seconds (process start "
          "included; Icecast sends its first byte ~0.32 s after the connect)\n")
    print("| " + " | ".join(names) + " |")
    print("|---" * len(names) + "|")
    print("| " + " | ".join(f"{statistics.median(starts[n]):.2f}" if starts[n] else "–"
                            for n in names) + " |")


if __name__ == "__main__":
    main()
