"""Switch: a click on another logo while one plays, to the new station's tone at the sink, and
whether the old station is heard after the new one began."""
from .clock import now, progress
from .report import header, ms, quantile, row, verdict
from .sound import Tap
from .stations import TONE_A, TONE_B
from .subjects import Program

NAME = "switch"
NEEDS_STATIONS = True


def measure(run):
    args, screen, work, tries = run.args, run.screen, run.work, run.tries
    logo_a, logo_b = run.stations.a, run.stations.b
    progress(f"switch: {tries} switches between two stations with tones of their own")
    figures = {"switch": [], "old-after-new": 0, "lost": 0}
    tap = Tap(tones=(TONE_A, TONE_B))
    program = None
    try:
        program = Program(args.app, screen, work, "switch", run.layout.caption)
        t0 = now()
        program.click(logo_a)
        tap.until(lambda: tap.onset(t0, TONE_A) is not None, 5)
        tap.until(lambda: False, 1)
        playing = TONE_A
        for i in range(tries):
            logo, tone = (logo_b, TONE_B) if playing == TONE_A else (logo_a, TONE_A)
            t0 = now()
            program.click(logo)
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


def report(switch, run):
    click = run.results.get("click")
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
