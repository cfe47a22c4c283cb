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
