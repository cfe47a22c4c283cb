import sys
import time


def now():
    return time.monotonic()  # CLOCK_MONOTONIC, the same clock as steady_clock in our programs


def progress(text):
    print(text, file=sys.stderr, flush=True)
