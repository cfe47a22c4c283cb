"""The test sink as a listener hears it, in 10 ms windows. The per-sample work is numpy's, a
chunk at a time, so that listening costs little of the two cores the program is measured on."""
import math
import os
import select
import subprocess

import numpy as np

from .clock import now, progress

RATE = 44100
WINDOW = RATE // 100  # 10 ms
SILENCE_RMS = 0.001  # -60 dBFS
LOUD_SAMPLE = 300  # about -40 dBFS: where in a loud window the sound starts


class Tap:
    """Listens to the test sink's monitor. A sample's time is when its chunk arrived from parec
    minus what follows it in the chunk; parec's own latency is the same for every subject
    measured. With tones given, each window also says which tone dominates it."""

    def __init__(self, tones=()):
        sink = os.environ["SORVANTI_TEST_SINK"] + ".monitor"
        self.parec = subprocess.Popen(
            ["parec", "-d", sink, "--raw", "--format=s16le", f"--rate={RATE}", "--channels=1",
             "--latency-msec=10"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        os.set_blocking(self.parec.stdout.fileno(), False)
        self.tones = tones
        n = np.arange(WINDOW)
        # One row per tone: a window's projection on it is the tone's amplitude there.
        self.bases = np.array([np.exp(-2j * math.pi * f * n / RATE) for f in tones])
        self.pending = b""
        self.partial = np.zeros(0, dtype=np.int16)  # a window begun in an earlier chunk
        self.partial_first_loud = None
        self.windows = []  # (end, loud, first loud sample time, dominant tone or None)
        self.silent_run = 0
        self.loud_run = 0
        self.heard = None  # when sound first came since mark()
        self.longest_silent = 0  # windows, since mark()
        self.recorded = None  # chunks of samples, while recording
        self.poll(0.3)

    def close(self):
        self.parec.kill()
        self.parec.wait()

    def poll(self, max_wait):
        ready, _, _ = select.select([self.parec.stdout], [], [], max_wait)
        if not ready:
            return
        self.take(self.parec.stdout.read() or b"", now())

    def take(self, data, arrival):
        """Samples as parec gave them, the chunk having arrived at `arrival`."""
        data = self.pending + data
        usable = len(data) // 2 * 2
        self.pending = data[usable:]
        chunk = np.frombuffer(data[:usable], dtype="<i2")
        if self.recorded is not None:
            self.recorded.append(chunk)
        count, offset = len(chunk), len(self.partial)
        joined = np.concatenate([self.partial, chunk])
        loud_samples = np.abs(joined.astype(np.int32)) >= LOUD_SAMPLE

        def time_of(j):  # of sample j of `joined`, which lies in this chunk
            return arrival - (count - (j - offset)) / RATE

        def first_loud(start, end):
            hits = np.flatnonzero(loud_samples[start:end])
            if not len(hits):
                return None
            j = start + hits[0]
            return self.partial_first_loud if j < offset else time_of(j)

        whole = len(joined) // WINDOW
        if whole:
            w = joined[: whole * WINDOW].reshape(whole, WINDOW).astype(np.float64)
            energy = (w * w).sum(axis=1)
            loud = np.sqrt(energy / WINDOW) / 32768 >= SILENCE_RMS
            # A tone holding more than half a window's energy dominates it.
            power = (np.abs(w @ self.bases.T) ** 2 * 2 / WINDOW if self.tones
                     else np.zeros((whole, 0)))
            for k in range(whole):
                dominant = None
                if loud[k]:
                    for f, p in zip(self.tones, power[k]):
                        if p > 0.5 * energy[k]:
                            dominant = f
                end = time_of((k + 1) * WINDOW - 1) + 1 / RATE
                self.add_window(end, bool(loud[k]), first_loud(k * WINDOW, (k + 1) * WINDOW),
                                dominant)
        self.partial_first_loud = first_loud(whole * WINDOW, len(joined))
        self.partial = joined[whole * WINDOW:]

    def add_window(self, end, loud, first_loud, dominant):
        self.windows.append((end, loud, first_loud, dominant))
        del self.windows[:-1000]
        self.silent_run = 0 if loud else self.silent_run + 1
        self.loud_run = self.loud_run + 1 if loud else 0
        self.longest_silent = max(self.longest_silent, self.silent_run)
        if loud and self.heard is None:
            self.heard = first_loud if first_loud is not None else end - 0.01

    def start_recording(self):
        self.poll(0)
        self.recorded = []

    def recorded_seconds(self):
        return sum(len(c) for c in self.recorded or []) / RATE

    def take_recording(self):
        """The samples heard since start_recording(); recording stops."""
        samples = np.concatenate(self.recorded or [np.zeros(0, dtype=np.int16)])
        self.recorded = None
        return samples

    def mark(self):
        """Counts runs, the first sound and the longest silence afresh from now."""
        self.poll(0)
        self.silent_run = self.loud_run = self.longest_silent = 0
        self.heard = None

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

    def sounding(self, seconds):
        return self.loud_run * WINDOW / RATE >= seconds

    def quiet(self, seconds):
        return self.silent_run * WINDOW / RATE >= seconds

    def onset(self, since, tone=None):
        """When sound (of `tone`, if given) first came after `since`."""
        for end, loud, first_loud, dominant in self.windows:
            if end <= since or not loud or (tone is not None and dominant != tone):
                continue
            return first_loud if first_loud is not None else end - 0.01
        return None

    def windows_of(self, tone, after):
        return sum(1 for end, _, _, d in self.windows if end > after and d == tone)


def tone_figures(samples):
    """The frequency (Hz) and THD+N (dB) of a steady tone: the peak of its spectrum (4-term
    Blackman-Harris window, whose side lobes lie below -92 dB), placed between bins by a
    parabola through the log powers; and all else from 20 Hz to 20 kHz against that peak."""
    x = samples.astype(np.float64)
    x -= x.mean()
    n = len(x)
    t = np.arange(n) * 2 * math.pi / (n - 1)
    window = 0.35875 - 0.48829 * np.cos(t) + 0.14128 * np.cos(2 * t) - 0.01168 * np.cos(3 * t)
    power = np.abs(np.fft.rfft(x * window)) ** 2
    bin_hz = RATE / n
    band = slice(int(20 / bin_hz), int(20000 / bin_hz))
    k = band.start + int(np.argmax(power[band]))
    a, b, c = np.log(power[k - 1:k + 2] + 1e-30)
    frequency = (k + 0.5 * (a - c) / (a - 2 * b + c)) * bin_hz
    lobe = 8  # bins each side: the window's main lobe is 4 wide
    tone = power[k - lobe:k + lobe + 1].sum()
    rest = power[band].sum() - tone
    return frequency, 10 * math.log10(max(rest, 1e-30) / tone)
