"""A program under test that dies of a signal leaves a core file, and the test prints the
backtrace of every thread from it (gdb), so a crash that comes once in many runs is never lost.

Start the program with allow_core() as its preexec_fn and a folder of the test's own as its
working folder (where the kernel writes "core" files); once it has ended, report() it.

As a command, for shell scripts:  crash_report.py PROGRAM PID FOLDER STATUS
(STATUS as the shell gives it: 128 + the signal for a program a signal ended)."""
import glob
import os
import re
import resource
import shutil
import signal
import subprocess
import sys


def allow_core():
    """Core files as large as this machine lets a process make them."""
    _, hard = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


def _read(path):
    try:
        with open(path) as f:
            return f.read().strip()
    except OSError:
        return ""


def find_core(pid, folder):
    """The core file the kernel wrote for `pid`, which had `folder` as its working folder."""
    pattern = _read("/proc/sys/kernel/core_pattern") or "core"
    if pattern.startswith("|"):
        # A collector such as systemd-coredump took it; ask it for the file.
        if shutil.which("coredumpctl"):
            out = os.path.join(folder, f"core.{pid}")
            subprocess.run(["coredumpctl", "-q", "dump", str(pid), "-o", out],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            if os.path.exists(out):
                return out
        return None
    uses_pid = _read("/proc/sys/kernel/core_uses_pid") == "1"
    names = re.sub(r"%(.)", lambda m: {"p": str(pid), "%": "%"}.get(m.group(1), "*"), pattern)
    if uses_pid and "%p" not in pattern:
        names += f".{pid}"
    found = glob.glob(os.path.join(folder, names))
    return max(found, key=os.path.getmtime) if found else None


def report(program, pid, folder, status):
    """Prints how the program ended and, if a signal ended it, every thread's backtrace.
    `status` is a Popen returncode (minus the signal) or a shell status (128 + the signal)."""
    sig = -status if status < 0 else status - 128 if status > 128 else 0
    if not sig:
        return
    name = signal.Signals(sig).name if sig in signal.Signals._value2member_map_ else str(sig)
    print(f"the program (pid {pid}) was ended by {name}", file=sys.stderr)
    core = find_core(pid, folder)
    if core is None:
        print("no core file to read (kernel.core_pattern is "
              f"{_read('/proc/sys/kernel/core_pattern')!r})", file=sys.stderr)
        return
    program = shutil.which(program) or program
    print(f"every thread's backtrace, from {core}:", file=sys.stderr, flush=True)
    subprocess.run(["gdb", "-batch", "-nx", "-q", "-ex", "set debuginfod enabled off",
                    "-ex", "thread apply all bt", program, core],
                   stdout=sys.stderr, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                   timeout=300)


if __name__ == "__main__":
    report(sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]))
