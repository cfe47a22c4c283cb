"""The report's Markdown: tables, figures and verdicts."""
import math
import os
import platform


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
