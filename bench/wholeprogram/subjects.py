"""What is measured: the built program, driven through the X server, and our engine alone."""
import os
import subprocess

from .proc import stop_process


class Program:
    """The built program, started fresh, its main window found; `env`: more of its environment."""

    def __init__(self, exe, screen, work, tag, caption, env=None):
        self.log = open(os.path.join(work, f"sorvanti-{tag}.log"), "w")
        screen.drain()
        self.process = subprocess.Popen([exe], stdout=self.log, stderr=subprocess.STDOUT,
                                        env={**os.environ, **(env or {})})
        self.pid = self.process.pid
        self.screen = screen
        self.main, _ = screen.wait_map(15, pid=self.pid, title=caption)
        if self.main is None:
            raise RuntimeError("the program's main window did not appear")
        self.x, self.y, _, _ = screen.origin(self.main)

    def place(self, x, y):
        """The main window moved to x, y: two programs side by side, each clicked on its own."""
        self.screen.move(self.main, x, y)
        self.x, self.y, _, _ = self.screen.origin(self.main)

    def click(self, logo):
        """A pointer click on the middle of a logo (logo_layout.Logo)."""
        x, y = logo.centre()
        self.screen.click(self.x + x, self.y + y)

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
        self.level = None  # the newest answer to ask_level()

    def open(self, url):
        self.read()
        self.marks = {}
        self.process.stdin.write(f"open {url}\n".encode())
        self.process.stdin.flush()

    def stop(self):
        self.process.stdin.write(b"stop\n")
        self.process.stdin.flush()

    def ask_level(self):
        """Asks for the buffer's level; read() takes the answer: (seconds of sound at `bitrate`
        in the network buffer, seconds between the source and the decoder, seconds of decoded
        sound queued after the decoder, percent full as GStreamer says of the network buffer,
        tempo, when)."""
        self.process.stdin.write(b"level\n")
        self.process.stdin.flush()

    def read(self, bitrate=128000):
        self.pending += (self.process.stdout.read() or b"").decode()
        *lines, self.pending = self.pending.split("\n")
        for line in lines:
            # "put NS", "mark STAGE NS", "state NAME NS": the first of each since the put;
            # "level QUEUED HELD DECODED PERCENT TEMPO NS" (bench/buffer_level.h).
            parts = line.split()
            if len(parts) == 2 and parts[0] == "put":
                self.marks.setdefault("put", int(parts[1]) / 1e9)
            elif len(parts) == 3 and parts[0] in ("mark", "state"):
                key = parts[1] if parts[0] == "mark" else "state-" + parts[1]
                self.marks.setdefault(key, int(parts[2]) / 1e9)
            elif len(parts) == 7 and parts[0] == "level":
                self.level = (int(parts[1]) * 8 / bitrate, int(parts[2]) * 8 / bitrate,
                              int(parts[3]) / 1e9, int(parts[4]), float(parts[5]),
                              int(parts[6]) / 1e9)
        return self.marks

    def close(self):
        self.process.stdin.close()
        stop_process(self.process)
