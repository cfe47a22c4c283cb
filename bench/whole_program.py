#!/usr/bin/python3
"""The whole program measured beside its peers in one run, as a listener feels it: start, click
to sound, the engine's own share against a server that sends its burst at once, a switch between
two stations, a web player window, and what the program costs left running. Prints Markdown
tables on stdout, progress on stderr. Loopback only; every wait is bounded in time.

Each part is a module of bench/wholeprogram with NAME, NEEDS_STATIONS (it clicks the logos of
the bench's station server; a part with SERVES_STATIONS serves the catalogue's port itself, so
that server is stopped before it), measure(run) returning its figures and report(figures, run)
printing them; PARTS below lists them in the order a run measures them.

Run it through bench/run-all, which builds what it needs and gives it a test environment
(DISPLAY, PULSE_SERVER, SORVANTI_TEST_SINK, DBUS_SESSION_BUS_ADDRESS)."""
import argparse
import os
import shutil
import signal
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "support", "python"))

from logo_layout import Layout  # noqa: E402
from wholeprogram import click, cost, drop, firstsound, share, start, switch, web  # noqa: E402
from wholeprogram.clock import now, progress  # noqa: E402
from wholeprogram.report import machine  # noqa: E402
from wholeprogram.servers import StationServer  # noqa: E402
from wholeprogram.stations import Stations  # noqa: E402
from x11_screen import Screen  # noqa: E402

PARTS = (start, share, click, switch, web, cost, drop, firstsound)
# Measured only when asked for by name: they take minutes.
ON_REQUEST = (drop, firstsound)


class Run:
    """What every part is given: the options, the screen, a work folder, the logos, and the
    figures of the parts measured before it."""

    def __init__(self, args, screen, work):
        self.args = args
        self.screen = screen
        self.work = work
        self.tries = max(1, args.tries or 20)
        self.layout = Layout(args.logo_layout)
        self.stations = Stations(self.layout)
        self.results = {}


def main():
    names = [p.NAME for p in PARTS]
    usual = [p.NAME for p in PARTS if p not in ON_REQUEST]
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--app", required=True)
    parser.add_argument("--player-bench", required=True)
    parser.add_argument("--bare-window", required=True)
    parser.add_argument("--bare-web", required=True)
    parser.add_argument("--logo-layout", required=True)
    parser.add_argument("--tries", type=int, help="default 20 (firstsound: 7)")
    parser.add_argument("--idle", type=int, default=15)
    parser.add_argument("--play", type=int, default=60)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--only", default=",".join(usual),
                        help="the parts to measure, comma-separated, of: " + ", ".join(names))
    args = parser.parse_args()
    only = set(args.only.split(","))
    if not only <= set(names):
        parser.error(f"--only takes parts of: {', '.join(names)}")
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    # Stopped from outside: still stop the station server and the programs started here.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

    work = tempfile.mkdtemp(prefix="sorvanti-bench.")
    os.chmod(work, 0o755)  # Icecast, once it drops to its own user, must reach its log folder
    started = now()
    run = Run(args, Screen(), work)
    parts = [p for p in PARTS if p.NAME in only]
    server = None
    try:
        for part in parts:
            if part.NEEDS_STATIONS and server is None:
                server = StationServer(args.root, work, run.stations)
                time.sleep(5)  # let the mounts fill Icecast's burst, as stations long on the air
            elif getattr(part, "SERVES_STATIONS", False) and server:
                server.stop()
                server = None
            run.results[part.NAME] = part.measure(run)
        if server:
            server.stop()
            server = None
        progress(f"all measured in {now() - started:.0f} s")
        print(f"\nMachine: {machine()}")
        if any(p not in ON_REQUEST for p in parts):
            print(f"{run.tries} tries of each timed figure; medians and 90th percentiles "
                  "(nearest rank) in ms.\n")
        for part in parts:
            part.report(run.results[part.NAME], run)
        sys.stdout.flush()
    finally:
        if server:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
