"""What /proc says of a process: CPU time, memory, wake-ups and its children."""
import os
import subprocess

from .clock import now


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
    """Processes started by pid, or by what it started, named name: WebKit's sandbox puts a web
    process under two bubblewrap processes of its own, whose command lines name it too."""
    parents, names = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                head, tail = f.read().rsplit(")", 1)
        except OSError:
            continue
        parents[int(entry)] = int(tail.split()[1])
        names[int(entry)] = head.split("(", 1)[1]
    found = []
    for p, comm in names.items():
        if comm != name[:15]:  # the kernel keeps 15 characters of a name
            continue
        ancestor, hops = parents.get(p), 0
        while ancestor not in (None, 0, 1, pid) and hops < 16:
            ancestor, hops = parents.get(ancestor), hops + 1
        if ancestor == pid:
            found.append(p)
    return found


def web_family(pid):
    return [pid] + children(pid, "WebKitWebProcess") + children(pid, "WebKitNetworkProcess")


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
