"""The servers the measures play from: the station server (a real Icecast) and a small burst
server of the bench's own."""
import os
import select
import socket
import subprocess
import threading
import time

from .clock import now
from .proc import stop_process
from .stations import TONE_A, TONE_B


class StationServer:
    """station_server/station-server (a real Icecast) on the bench's port, serving the catalogue
    paths that the measures use, each a tone of its own, and the two web player pages. Mounts
    whose paths are in `no_burst` send a new listener no burst."""

    def __init__(self, root, work, stations, port=80, no_burst=()):
        self.script = os.path.join(root, "station_server", "station-server")
        self.dir = os.path.join(work, f"stations-{port}")
        mounts = [(stations.mount(stations.a), TONE_A), (stations.mount(stations.b), TONE_B),
                  ("/web/los40.mp3", 550), ("/web/mitre790.mp3", 770)]
        args = ["--port", str(port), "--pages", os.path.join(root, "station_server", "pages")]
        for path, tone in mounts:
            args += ["--mount", path, "--tone", str(tone)] + (["--no-burst"] if path in no_burst
                                                               else [])
        subprocess.run([self.script, "start", "--dir", self.dir, "--quick-stop", *args],
                       check=True, stdout=subprocess.DEVNULL, timeout=120)

    def stop(self):
        subprocess.run([self.script, "stop", "--dir", self.dir], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)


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


class Relay:
    """A relay in front of a server, run as a program of its own (argv): it says "ready PORT",
    then takes command lines on stdin and answers each with "done" once made."""

    def __init__(self, argv):
        self.process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        bufsize=0)
        port = read_line(self.process, "ready ", 10)
        if port is None:
            stop_process(self.process)
            raise SystemExit(f"the relay did not start: {' '.join(argv)}")
        self.port = int(port)

    def command(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()
        if read_line(self.process, "done", 10) is None:
            raise SystemExit(f"the relay did not do: {line}")

    def close(self):
        self.process.stdin.close()
        stop_process(self.process)


class ToneStation:
    """A real Icecast with one tone mount on a loopback port of its own, stopped and started
    again on that port."""

    def __init__(self, root, mount, tone, name):
        self.script = os.path.join(root, "station_server", "station-server")
        self.args = ["--mount", mount, "--tone", str(tone), "--name", name]
        self.port = free_port()
        self.process = None
        self.start()
        if read_line(self.process, "ready ", 30) is None:
            raise SystemExit("the station server did not start")

    def start(self):
        """Starts it; on the air once ready() says so."""
        self.process = subprocess.Popen(
            [self.script, "run", "--quick-stop", "--port", str(self.port), *self.args],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)

    def ready(self):
        return read_line(self.process, "ready ", 0) is not None

    def stop(self):
        stop_process(self.process, 10)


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
