"""The real Orca screen reader, run for a test, and what it decides to say.

Orca runs in a process namespace of its own (`unshare --pid --mount-proc`): it refuses to start
beside any other Orca of the same user, and another test (or another run) may have one at the
same time; inside its own namespace it sees only itself, and whatever it starts (the speech
server) ends with it. Its speech goes to a sink of its own on the test's sound server, which
nobody listens to. What it says is read from its debug log, one "SPEECH OUTPUT: '...'" line per
utterance, written line by line by a customization file in its own settings folder.

It is never started with --replace: that kills every Orca of the user, other tests' included.
"""
import os
import re
import signal
import subprocess
import time

CUSTOMIZATIONS = """\
import orca.debug
orca.debug.debugLevel = orca.debug.LEVEL_INFO
orca.debug.debugFile = open({log!r}, "w", buffering=1)
"""
# The words, then the voice Orca gives them (a dict): "SPEECH OUTPUT: 'Detener' {'...': ...}".
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)? ?\{'")


class Orca:
    def __init__(self, work, env):
        self.prefs = os.path.join(work, "orca")
        os.makedirs(self.prefs, exist_ok=True)
        self.log = os.path.join(self.prefs, "debug.log")
        with open(os.path.join(self.prefs, "orca-customizations.py"), "w") as f:
            f.write(CUSTOMIZATIONS.format(log=self.log))
        self.env = dict(env)
        # Its speech server puts its socket under the runtime folder: one of its own.
        self.env["XDG_RUNTIME_DIR"] = os.path.join(self.prefs, "run")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self.env["HOME"] = self.prefs
        # Not the test's sink, where the test listens for the station.
        if subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=orca_speech"],
                          env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            self.env["PULSE_SINK"] = "orca_speech"
        else:
            self.env["PULSE_SERVER"] = "unix:" + os.path.join(self.prefs, "no-sound-server")
        argv = ["orca", "-u", self.prefs]
        if subprocess.run(["unshare", "--pid", "--fork", "--mount-proc", "true"],
                          stderr=subprocess.DEVNULL).returncode == 0:
            argv = ["unshare", "--pid", "--fork", "--mount-proc"] + argv
        self.process = subprocess.Popen(argv, env=self.env, start_new_session=True,
                                        stdout=open(os.path.join(self.prefs, "orca.out"), "w"),
                                        stderr=subprocess.STDOUT)
        self.read = 0  # utterances already looked at by wait_said()

    def said(self):
        """Everything said so far, in order."""
        try:
            with open(self.log, errors="replace") as f:
                return [m.group(1) for m in map(SPOKEN.search, f) if m]
        except FileNotFoundError:
            return []

    def mark(self):
        """From here on: wait_said() and since() look only at what is said after this."""
        self.read = len(self.said())
        return self.read

    def since(self, mark):
        return self.said()[mark:]

    def ready(self):
        """Whether Orca has started: it says so once it listens to every program."""
        return any("Screen reader on" in u for u in self.said())

    def alive(self):
        return self.process.poll() is None

    def stop(self, grace=3.0):
        """Ends Orca, and its namespace with it: SIGTERM, then SIGKILL (an idle Orca may ignore
        SIGTERM)."""
        if self.process.poll() is not None:
            return
        for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 10.0)):
            try:
                os.killpg(self.process.pid, sig)
            except ProcessLookupError:
                pass
            try:
                self.process.wait(wait)
                return
            except subprocess.TimeoutExpired:
                continue

    def output(self):
        try:
            return open(os.path.join(self.prefs, "orca.out"), errors="replace").read()
        except FileNotFoundError:
            return ""
