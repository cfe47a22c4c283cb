#!/usr/bin/python3
"""The whole program measured beside its peers in one run, as a listener feels it: start, click
to sound, the engine's own share against a server that sends its burst at once, a switch between
two stations, a web player window, and what the program costs left running. Prints Markdown
tables on stdout, progress on stderr. Loopback only; every wait is bounded in time.

Run it through bench/run-all, which builds what it needs and gives it a test environment
(DISPLAY, PULSE_SERVER, SORVANTI_TEST_SINK, DBUS_SESSION_BUS_ADDRESS)."""
import argparse
import array
import math
import os
import platform
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from Xlib import X, display, protocol
from Xlib.ext import xtest

MAIN_TITLE = "Tolvamira - Radios Online - 3.0"
BARE_TITLE = "Bare window"
RATE = 44100
WINDOW = RATE // 100  # 10 ms
SILENCE_RMS = 0.001  # -60 dBFS
LOUD_SAMPLE = 300  # about -40 dBFS: where in a loud window the sound starts

# Places of the logos used here in the main window's client area, and what they play.
LOGO_A = (24, 416, 80, 72)  # Image2, http://localhost/mocovi/
LOGO_B = (136, 184, 113, 97)  # Image3, http://localhost/La100.mp3
LOGO_WEB = (24, 192, 97, 89)  # Image4, a web player
LOGO_WEB1 = (384, 408, 96, 80)  # Image13, the other web player
# The program under test is built with its station hosts pointing at the bench's own station
# server (bench/run-all), so these are the addresses it plays and opens.
HOST = "localhost"  # port 80, in the bench's own network namespace
MOUNT_A = f"http://{HOST}/mocovi/"
PAGE_WEB = f"http://{HOST}/_players/prisa_radio/std_player_ar.php?callsign=LOS40_ARGENTINA"
PAGE_WEB1 = f"http://{HOST}/radio.php?id=13"
TONE_A, TONE_B = 440, 660  # /mocovi/ and /La100.mp3
TITLE_WEB = "Los 40 Principales Argentina"
TITLE_WEB1 = "Radio Mitre - AM 790"


def progress(text):
    print(text, file=sys.stderr, flush=True)


def now():
    return time.monotonic()  # CLOCK_MONOTONIC, the same clock as steady_clock in our programs


# ---------------------------------------------------------------- figures


def quantile(values, q):
    """Nearest rank: the 90th percentile of 20 tries is the 18th fastest."""
    if not values:
        return None
    v = sorted(values)
    return v[min(len(v), max(1, math.ceil(q * len(v)))) - 1]


def ms(value):
    return "–" if value is None else f"{value * 1000:.0f}"


def row(*cells):
    print("| " + " | ".join(str(c) for c in cells) + " |")


def header(*cells):
    row(*cells)
    row(*["---"] * len(cells))


def verdict(ok):
    return "**met**" if ok else "**missed**"


# ---------------------------------------------------------------- processes


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return None


def status_kb(pid, key):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def wakeups(pid):
    """Times any thread of the process was put on a CPU (schedstat's third field)."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[2])
    except OSError:
        pass
    return total


def children(pid, name):
    """Processes started by pid whose command line contains name."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                cmd = f.read()
        except OSError:
            continue
        if int(stat.rsplit(")", 1)[1].split()[1]) == pid and name.encode() in cmd:
            found.append(int(entry))
    return found


def stop_process(process, seconds=3):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class CostWindow:
    """CPU, wake-ups and memory of some processes over a span."""

    def __init__(self, pids):
        self.pids = [p for p in pids if p]
        self.cpu0 = {p: cpu_seconds(p) or 0 for p in self.pids}
        self.wake0 = {p: wakeups(p) for p in self.pids}
        self.t0 = now()

    def finish(self):
        span = now() - self.t0
        cpu = sum((cpu_seconds(p) or 0) - self.cpu0[p] for p in self.pids)
        wake = sum(max(0, wakeups(p) - self.wake0[p]) for p in self.pids)
        rss = sum(status_kb(p, "VmRSS") or 0 for p in self.pids) / 1024
        hwm = sum(status_kb(p, "VmHWM") or 0 for p in self.pids) / 1024
        anon = sum(status_kb(p, "RssAnon") or 0 for p in self.pids) / 1024
        return {"cpu": 100 * cpu / span, "wake": wake / span, "rss": rss, "hwm": hwm,
                "anon": anon}


# ---------------------------------------------------------------- the sink


class Tap:
    """Listens to the test sink's monitor in 10 ms windows. A sample's time is when its chunk
    arrived from parec minus what follows it in the chunk; parec's own latency is the same for
    every subject measured. With tones given, each window also says which tone dominates it."""

    def __init__(self, tones=()):
        sink = os.environ["SORVANTI_TEST_SINK"] + ".monitor"
        self.parec = subprocess.Popen(
            ["parec", "-d", sink, "--raw", "--format=s16le", f"--rate={RATE}", "--channels=1",
             "--latency-msec=10"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        os.set_blocking(self.parec.stdout.fileno(), False)
        self.tones = tones
        self.coeffs = [2 * math.cos(2 * math.pi * f / RATE) for f in tones]
        self.pending = b""
        self.window = array.array("h")
        self.first_loud = None
        self.windows = []  # (end, loud, first loud sample time, dominant tone or None)
        self.silent_run = 0
        self.poll(0.3)

    def close(self):
        self.parec.kill()
        self.parec.wait()

    def poll(self, max_wait):
        ready, _, _ = select.select([self.parec.stdout], [], [], max_wait)
        if not ready:
            return
        arrival = now()
        data = self.pending + (self.parec.stdout.read() or b"")
        usable = len(data) // 2 * 2
        self.pending = data[usable:]
        samples = array.array("h")
        samples.frombytes(data[:usable])
        count = len(samples)
        for i in range(0, count):
            s = samples[i]
            if self.first_loud is None and abs(s) >= LOUD_SAMPLE:
                self.first_loud = arrival - (count - i) / RATE
            self.window.append(s)
            if len(self.window) == WINDOW:
                self.close_window(arrival - (count - i - 1) / RATE)

    def close_window(self, end):
        w = self.window
        energy = sum(s * s for s in w)
        rms = math.sqrt(energy / len(w)) / 32768
        loud = rms >= SILENCE_RMS
        dominant = None
        if loud and self.tones:
            # Goertzel: the tone holding more than half the window's energy.
            for f, c in zip(self.tones, self.coeffs):
                q1 = q2 = 0.0
                for s in w:
                    q1, q2 = s + c * q1 - q2, q1
                power = (q1 * q1 + q2 * q2 - c * q1 * q2) * 2 / len(w)
                if power > 0.5 * energy:
                    dominant = f
        self.windows.append((end, loud, self.first_loud, dominant))
        del self.windows[:-1000]
        self.silent_run = 0 if loud else self.silent_run + 1
        self.window = array.array("h")
        self.first_loud = None

    def until(self, condition, seconds):
        deadline = now() + seconds
        while not condition():
            if now() >= deadline:
                return False
            self.poll(0.02)
        return True

    def wait_quiet(self, seconds=10):
        if not self.until(lambda: self.silent_run >= 30, seconds):
            progress("  (no silence before a try)")

    def onset(self, since, tone=None):
        """When sound (of `tone`, if given) first came after `since`."""
        for end, loud, first_loud, dominant in self.windows:
            if end <= since or not loud or (tone is not None and dominant != tone):
                continue
            return first_loud if first_loud is not None else end - 0.01
        return None

    def windows_of(self, tone, after):
        return sum(1 for end, _, _, d in self.windows if end > after and d == tone)


# ---------------------------------------------------------------- the screen


class Screen:
    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.name_atom = self.d.intern_atom("_NET_WM_NAME")
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.d.sync()

    def drain(self):
        while self.d.pending_events():
            self.d.next_event()

    def events(self, seconds):
        """X events as they come, for at most `seconds`."""
        deadline = now() + seconds
        while True:
            while self.d.pending_events():
                yield self.d.next_event()
            left = deadline - now()
            if left <= 0:
                return
            select.select([self.d], [], [], min(left, 0.05))
            if not self.d.pending_events():
                self.d.display.pending_events()  # reads what arrived on the socket

    def name(self, window):
        try:
            p = window.get_full_property(self.name_atom, 0)
            return p.value.decode() if p else ""
        except Exception:  # a window that went away while we looked
            return None

    def pid_of(self, window):
        try:
            p = window.get_full_property(self.pid_atom, X.AnyPropertyType)
            return p.value[0] if p else None
        except Exception:
            return None

    def wait_map(self, seconds, pid=None, title=None):
        """The next top-level window mapped (of `pid`, named `title`) and when it was seen."""
        for e in self.events(seconds):
            if e.type != X.MapNotify:
                continue
            w = e.window
            if pid is not None and self.pid_of(w) != pid:
                continue
            if title is not None and self.name(w) != title:
                continue
            return w, now()
        return None, None

    def wait_title(self, window, prefix, seconds):
        """When `window`'s name first starts with `prefix`."""
        window.change_attributes(event_mask=X.PropertyChangeMask | X.StructureNotifyMask)
        self.d.sync()
        if (self.name(window) or "").startswith(prefix):
            return now()
        for e in self.events(seconds):
            if e.type == X.PropertyNotify and e.window == window and e.atom == self.name_atom:
                if (self.name(window) or "").startswith(prefix):
                    return now()
        return None

    def wait_gone(self, window, seconds):
        for e in self.events(seconds):
            if e.type in (X.UnmapNotify, X.DestroyNotify) and e.window == window:
                return True
        return False

    def origin(self, window):
        t = window.translate_coords(self.root, 0, 0)
        return -t.x, -t.y

    def click(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()

    def move(self, window, x, y):
        window.configure(x=x, y=y)
        self.d.sync()

    def close(self, window):
        protocols = self.d.intern_atom("WM_PROTOCOLS")
        message = protocol.event.ClientMessage(
            window=window, client_type=protocols,
            data=(32, [self.d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.d.sync()


# ---------------------------------------------------------------- servers


class StationServer:
    """station_server/station-server (a real Icecast) on the bench's port, serving the catalogue
    paths that the measures use, each a tone of its own, and the two web player pages."""

    def __init__(self, root, work):
        self.script = os.path.join(root, "station_server", "station-server")
        self.dir = os.path.join(work, "stations")
        port = "80"
        mounts = [("/mocovi/", TONE_A), ("/La100.mp3", TONE_B), ("/web/los40.mp3", 550),
                  ("/web/mitre790.mp3", 770)]
        args = ["--port", port, "--pages", os.path.join(root, "station_server", "pages")]
        for path, tone in mounts:
            args += ["--mount", path, "--tone", str(tone)]
        subprocess.run([self.script, "start", "--dir", self.dir, "--quick-stop", *args],
                       check=True, stdout=subprocess.DEVNULL, timeout=120)

    def stop(self):
        subprocess.run([self.script, "stop", "--dir", self.dir], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)


class BurstServer:
    """A small HTTP station that answers at once with the head and a 64 KB burst in one write,
    then goes on in real time (1400 bytes every 87.5 ms, as 128 kbps). Notes when each listener
    connected and asked. Serves at most `limit` listeners, each for at most 20 s."""

    def __init__(self, mp3, limit):
        with open(mp3, "rb") as f:
            self.data = f.read()
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(4)
        self.sock.settimeout(1)
        self.port = self.sock.getsockname()[1]
        self.limit = limit
        self.times = []  # (connected, request read, burst written)
        self.running = True
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def url(self):
        return f"http://127.0.0.1:{self.port}/burst.mp3"

    def serve(self):
        served = 0
        while self.running and served < self.limit:
            try:
                conn, _ = self.sock.accept()
            except socket.timeout:
                continue
            except OSError:  # closed
                return
            connected = now()
            served += 1
            threading.Thread(target=self.listener, args=(conn, connected), daemon=True).start()

    def listener(self, conn, connected):
        with conn:
            conn.settimeout(5)
            request = b""
            try:
                while b"\r\n\r\n" not in request and len(request) < 8192:
                    got = conn.recv(4096)
                    if not got:
                        return
                    request += got
                asked = now()
                head = (b"HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nicy-name: Banco\r\n"
                        b"icy-br: 128\r\nCache-Control: no-cache\r\n\r\n")
                conn.sendall(head + self.data[:65536])
                self.times.append((connected, asked, now()))
                at, started = 65536, now()
                while self.running and now() - started < 20:
                    if at + 1400 > len(self.data):
                        at = 0
                    conn.sendall(self.data[at:at + 1400])
                    at += 1400
                    time.sleep(0.0875)
            except OSError:
                return

    def close(self):
        self.running = False
        self.sock.close()


# ---------------------------------------------------------------- subjects


class Program:
    """The built program, started fresh, its main window found."""

    def __init__(self, exe, screen, work, tag):
        self.log = open(os.path.join(work, f"sorvanti-{tag}.log"), "w")
        screen.drain()
        self.process = subprocess.Popen([exe], stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid
        self.screen = screen
        self.main, _ = screen.wait_map(15, pid=self.pid, title=MAIN_TITLE)
        if self.main is None:
            raise RuntimeError("the program's main window did not appear")
        self.x, self.y = screen.origin(self.main)

    def click(self, place):
        x, y, w, h = place
        self.screen.click(self.x + x + w // 2, self.y + y + h // 2)

    def stop_playing(self):
        """The desktop's media controls' Stop, through the test session bus."""
        subprocess.run(["playerctl", "--player=sorvanti", "stop"], timeout=5,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        stop_process(self.process)
        self.log.close()


class EnginePlayer:
    """bench/player_bench --engine-player: our engine alone, no GTK, kept running."""

    def __init__(self, exe):
        self.process = subprocess.Popen([exe, "--engine-player"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE)
        os.set_blocking(self.process.stdout.fileno(), False)
        self.pending = ""
        self.marks = {}

    def open(self, url):
        self.read()
        self.marks = {}
        self.process.stdin.write(f"open {url}\n".encode())
        self.process.stdin.flush()

    def stop(self):
        self.process.stdin.write(b"stop\n")
        self.process.stdin.flush()

    def read(self):
        self.pending += (self.process.stdout.read() or b"").decode()
        *lines, self.pending = self.pending.split("\n")
        for line in lines:
            # "put NS", "mark STAGE NS", "state NAME NS": the first of each since the put.
            parts = line.split()
            if len(parts) == 2 and parts[0] == "put":
                self.marks.setdefault("put", int(parts[1]) / 1e9)
            elif len(parts) == 3 and parts[0] in ("mark", "state"):
                key = parts[1] if parts[0] == "mark" else "state-" + parts[1]
                self.marks.setdefault(key, int(parts[2]) / 1e9)
        return self.marks

    def close(self):
        self.process.stdin.close()
        stop_process(self.process)


# ---------------------------------------------------------------- the measures


def measure_start(args, screen, tries):
    progress(f"start: {tries} tries each of the program, a bare gtkmm window, and the bare window "
             "with the program's libraries loaded")
    figures = {"program": [], "bare": [], "bare+libs": []}
    # What the bare window costs when it carries the libraries the program links beyond gtkmm
    # (GStreamer's; WebKit comes with the first web player): the dynamic loader's share of the
    # difference.
    libs = {"LD_PRELOAD": "libgstreamer-1.0.so.0 libgstaudio-1.0.so.0 libgstpbutils-1.0.so.0"}
    subjects = [("program", [args.app], MAIN_TITLE, {}),
                ("bare", [args.bare_window], BARE_TITLE, {}),
                ("bare+libs", [args.bare_window], BARE_TITLE, libs)]
    for i in range(tries):
        for name, argv, title, extra in (subjects if i % 2 == 0 else subjects[::-1]):
            screen.drain()
            env = dict(os.environ, **extra)
            t0 = now()
            p = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
            _, mapped = screen.wait_map(10, pid=p.pid, title=title)
            if mapped is not None:
                figures[name].append(mapped - t0)
            stop_process(p)
            time.sleep(0.1)  # the X server forgets the last one's windows
        progress(f"  try {i + 1}: program {ms(figures['program'][-1:][0] if figures['program'] else None)} ms,"
                 f" bare {ms(figures['bare'][-1:][0] if figures['bare'] else None)} ms")
    return figures


def time_to_sound(tap, tries, label, start, stop):
    """`tries` starts from silence, each timed from start() to the first sound at the sink."""
    times = []
    for i in range(tries):
        tap.wait_quiet()
        t0 = now()
        start()
        if tap.until(lambda: tap.onset(t0) is not None, 5):
            times.append(tap.onset(t0) - t0)
            progress(f"  {label} {i + 1}: {ms(times[-1])} ms")
        stop()
    return times


def measure_click(args, screen, tap, work, tries):
    progress(f"click to sound: {tries} clicks on a logo, {tries} launches of gst-play-1.0, "
             f"{tries} puts into the engine alone, on {MOUNT_A}")
    figures = {}
    program = Program(args.app, screen, work, "click")
    try:
        figures["click"] = time_to_sound(tap, tries, "click", lambda: program.click(LOGO_A),
                                         program.stop_playing)
    finally:
        program.close()
    peer = []

    def launch():
        peer.append(subprocess.Popen(["gst-play-1.0", "--no-interactive", "-q", MOUNT_A],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    figures["gst-play"] = time_to_sound(tap, tries, "gst-play-1.0", launch,
                                        lambda: stop_process(peer.pop()))
    engine = EnginePlayer(args.player_bench)
    try:
        figures["engine"] = time_to_sound(tap, tries, "engine", lambda: engine.open(MOUNT_A),
                                          engine.stop)
    finally:
        engine.close()
    return figures


STAGES = ["connect", "request", "first-bytes", "type-found", "first-decoded", "output-caps",
          "output-first-buffer", "sound"]


def measure_engine_share(args, tap, work, tries):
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


def measure_switch(args, screen, work, tries):
    progress(f"switch: {tries} switches between two stations with tones of their own")
    figures = {"switch": [], "old-after-new": 0, "lost": 0}
    tap = Tap(tones=(TONE_A, TONE_B))
    program = None
    try:
        program = Program(args.app, screen, work, "switch")
        t0 = now()
        program.click(LOGO_A)
        tap.until(lambda: tap.onset(t0, TONE_A) is not None, 5)
        tap.until(lambda: False, 1)
        playing = TONE_A
        for i in range(tries):
            place, tone = (LOGO_B, TONE_B) if playing == TONE_A else (LOGO_A, TONE_A)
            t0 = now()
            program.click(place)
            if not tap.until(lambda: tap.onset(t0, tone) is not None, 5):
                figures["lost"] += 1
                continue
            onset = tap.onset(t0, tone)
            figures["switch"].append(onset - t0)
            tap.until(lambda: False, 1.5)
            figures["old-after-new"] += tap.windows_of(playing, onset)
            progress(f"  switch {i + 1} to {tone} Hz: {ms(figures['switch'][-1])} ms")
            playing = tone
        program.stop_playing()
    finally:
        if program:
            program.close()
        tap.close()
    return figures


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


def measure_web(args, screen, work, tries):
    progress(f"web player: {tries} opens in the program alternating with {tries} in a bare "
             "WebKitGTK program")
    figures = {k: [] for k in ("program", "program-cpu", "program-wake", "bare", "bare-cpu",
                               "bare-wake", "bare-loaded")}
    program = Program(args.app, screen, work, "web")
    bare = subprocess.Popen([args.bare_web], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, text=True)

    def open_in_bare():
        bare.stdin.write(f"open {PAGE_WEB}\n")
        bare.stdin.flush()

    # One open of each in turn, the first of each pair alternating: the machine's load, which
    # other work on it changes over a run, weighs on both alike.
    subjects = [(program.pid, "program", lambda: program.click(LOGO_WEB), "program"),
                (bare.pid, "bare", open_in_bare, "bare")]
    try:
        for i in range(tries):
            for pid, label, open_page, key in (subjects if i % 2 == 0 else subjects[::-1]):
                time_web_open(screen, pid, i, label, open_page, figures, key)
    finally:
        program.close()
        bare.stdin.close()
        stop_process(bare)
    return figures


def web_family(pid):
    return [pid] + children(pid, "WebKitWebProcess") + children(pid, "WebKitNetworkProcess")


def measure_cost(args, screen, work, idle_s, play_s):
    progress(f"cost: idle {idle_s} s, playing {play_s} s, both web players {idle_s} s")
    out = {}
    # Idle: the program and a bare window side by side, nothing playing.
    program = Program(args.app, screen, work, "cost")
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
        program.click(LOGO_A)
        peer = subprocess.Popen(["gst-play-1.0", "--no-interactive", "-q", MOUNT_A],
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
        program.click(LOGO_WEB)
        w1, _ = screen.wait_map(15, pid=program.pid)
        if w1:
            screen.wait_title(w1, TITLE_WEB, 15)
            screen.move(w1, 800, 0)
        program.click(LOGO_WEB1)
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


# ---------------------------------------------------------------- report


def machine():
    model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    load = os.getloadavg()[0]
    return (f"{os.cpu_count()} CPUs ({model}), Linux {platform.release()}, "
            f"load average {load:.1f} at the end of the run")


def report(start, click, share, switch, web, cost, tries):
    print(f"\nMachine: {machine()}")
    print(f"{tries} tries of each timed figure; medians and 90th percentiles (nearest rank) in ms.\n")
    if start is not None:
        report_start(start)
    if click is not None:
        report_click(click)
    if share is not None:
        report_share(share)
    if switch is not None:
        report_switch(switch, click)
    if web is not None:
        report_web(web)
    if cost is not None:
        report_cost(cost)
    sys.stdout.flush()


def report_start(start):
    print("### Start: exec to the main window mapped\n")
    header("subject", "median", "p90", "tries")
    for name, label in (("program", "the program"), ("bare", "bare gtkmm window, 506 x 574"),
                        ("bare+libs", "the bare window with GStreamer loaded (LD_PRELOAD)")):
        row(label, ms(quantile(start[name], .5)), ms(quantile(start[name], .9)), len(start[name]))
    p, b = quantile(start["program"], .5), quantile(start["bare"], .5)
    if p and b:
        print(f"\nRatio {p / b:.2f} x the bare window (target ≤ 1.2 x): {verdict(p <= 1.2 * b)}\n")


def report_click(click):
    print(f"### Click to sound, on a local Icecast ({MOUNT_A}, MP3 128 kbps)\n")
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


def report_share(share):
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


def report_switch(switch, click):
    print("### Switch: click on another logo while one plays, to the new station's tone\n")
    header("subject", "median", "p90", "switches", "no new tone within 5 s",
           "10 ms windows of the old tone after the new one started")
    row("the program", ms(quantile(switch["switch"], .5)), ms(quantile(switch["switch"], .9)),
        len(switch["switch"]), switch["lost"], switch["old-after-new"])
    sw = quantile(switch["switch"], .5)
    c = quantile(click["click"], .5) if click is not None else None
    if sw and c:
        print(f"\nSwitch {ms(sw)} ms against click to sound {ms(c)} ms + 50 ms: "
              f"{verdict(sw <= c + 0.050)}; old station after the new one: "
              f"{verdict(switch['old-after-new'] == 0)}\n")


def report_web(web):
    print("### Web player: click (or command) to the page's title in the caption\n")
    header("subject", "median", "p90", "tries", "main process CPU per open (ms)",
           "main process wake-ups per open")
    row("the program (click on the logo)", ms(quantile(web["program"], .5)),
        ms(quantile(web["program"], .9)), len(web["program"]),
        ms(quantile(web["program-cpu"], .5)), f"{quantile(web['program-wake'], .5) or 0:.0f}")
    row("bare WebKitGTK program (command on stdin)", ms(quantile(web["bare"], .5)),
        ms(quantile(web["bare"], .9)), len(web["bare"]), ms(quantile(web["bare-cpu"], .5)),
        f"{quantile(web['bare-wake'], .5) or 0:.0f}")
    row("bare WebKitGTK program, to the page's load finished", ms(quantile(web["bare-loaded"], .5)),
        ms(quantile(web["bare-loaded"], .9)), len(web["bare-loaded"]), "", "")
    w, wb = quantile(web["program"], .5), quantile(web["bare"], .5)
    if w and wb:
        print(f"\nRatio {w / wb:.2f} x the bare program (target ≤ 1.1 x): {verdict(w <= 1.1 * wb)}\n")


def report_cost(cost):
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


# What a run can measure, in the order it measures them; --only picks some.
PARTS = ("start", "share", "click", "switch", "web", "cost")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--app", required=True)
    parser.add_argument("--player-bench", required=True)
    parser.add_argument("--bare-window", required=True)
    parser.add_argument("--bare-web", required=True)
    parser.add_argument("--tries", type=int, default=20)
    parser.add_argument("--idle", type=int, default=15)
    parser.add_argument("--play", type=int, default=60)
    parser.add_argument("--only", default=",".join(PARTS),
                        help="the parts to measure, comma-separated, of: " + ", ".join(PARTS))
    args = parser.parse_args()
    only = set(args.only.split(","))
    if not only <= set(PARTS):
        parser.error(f"--only takes parts of: {', '.join(PARTS)}")
    tries = max(1, args.tries)
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    # Stopped from outside: still stop the station server and the programs started here.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

    work = tempfile.mkdtemp(prefix="sorvanti-bench.")
    os.chmod(work, 0o755)  # Icecast, once it drops to its own user, must reach its log folder
    started = now()
    screen = Screen()
    start = click = share = switch = web = cost = None
    try:
        if "start" in only:
            start = measure_start(args, screen, tries)
        if "share" in only:
            tap = Tap()
            try:
                share = measure_engine_share(args, tap, work, tries)
            finally:
                tap.close()
        # Every part from here on clicks the catalogue's logos.
        needs_stations = only & {"click", "switch", "web", "cost"}
        server = StationServer(args.root, work) if needs_stations else None
        try:
            if server:
                time.sleep(5)  # let the mounts fill Icecast's burst, as stations long on the air
            if "click" in only:
                tap = Tap()
                try:
                    click = measure_click(args, screen, tap, work, tries)
                finally:
                    tap.close()
            if "switch" in only:
                switch = measure_switch(args, screen, work, tries)
            if "web" in only:
                web = measure_web(args, screen, work, tries)
            if "cost" in only:
                cost = measure_cost(args, screen, work, args.idle, args.play)
        finally:
            if server:
                server.stop()
        progress(f"all measured in {now() - started:.0f} s")
        report(start, click, share, switch, web, cost, tries)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
