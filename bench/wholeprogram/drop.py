"""Network drops as a listener hears them: for each kind of drop, the longest silence at the
test sink, for our engine with its own stream reader, the same engine with GStreamer's
souphttpsrc (SORVANTI_STREAM_READER=soup, the reader before), and gst-play-1.0; plus launch to
sound for each of them, on the way. A real Icecast tone station on loopback behind a faulty
relay (player_bench --drop-relay). Takes about 5 minutes a round."""
import os
import statistics
import subprocess

from .clock import now, progress
from .proc import stop_process
from .servers import Relay, ToneStation
from .sound import RATE, WINDOW, Tap

NAME = "drop"
NEEDS_STATIONS = False
MOUNT = "/gota.mp3"
TONE = 557  # bytes that do not repeat within a reader's history (see the drop test)
BUFFER_S = 3.5  # what the engine holds
# name, relay command (or None: the server itself), length in seconds
DROPS = [
    ("every connection reset", "reset", 0.0),
    ("2 s stall", "stall", 2.0),
    ("6 s outage", "outage", 6.0),
    ("Icecast killed, back after 1 s", None, 1.0),
]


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
        to_sound = tap.heard - launched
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
        stop_process(player, 5)


def measure(run):
    station = ToneStation(run.args.root, MOUNT, TONE, "Radio Gota")
    relay = Relay([run.args.player_bench, "--drop-relay", str(station.port)])
    tap = Tap()
    players = subjects(run.args.player_bench)
    silences = {}  # (drop, player) -> [seconds or None]
    starts = {name: [] for name, _ in players}
    try:
        for _ in range(max(1, run.args.rounds)):
            for turn, drop in enumerate(DROPS):
                # Each player first in turn: the first launch after another player is slower.
                for name, launch in players[turn % 3:] + players[:turn % 3]:
                    progress(f"drop: {drop[0]}: {name}")
                    silence, to_sound = one_drop(tap, station, relay, launch, drop)
                    silences.setdefault((drop[0], name), []).append(silence)
                    if to_sound is not None:
                        starts[name].append(to_sound)
    finally:
        tap.close()
        relay.close()
        station.stop()
    return {"names": [name for name, _ in players], "silences": silences, "starts": starts}


def report(figures, run):
    names, silences, starts = figures["names"], figures["silences"], figures["starts"]

    def cell(values):
        if any(v is None for v in values):
            return "not back"
        return " / ".join(f"{v:.2f}" for v in values)

    print(f"Longest silence at the null sink after a drop, in seconds (10 ms windows; "
          f"{max(1, run.args.rounds)} round(s); tone station on a real Icecast behind a relay "
          f"on loopback; the engine holds {BUFFER_S:.1f} s)\n")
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
    print()
