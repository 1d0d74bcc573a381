"""Benchmark: how long the app's main loop stalls while the user changes things, in two
phases of one run: clicks on area entries of the tray menu (a dbusmenu Event "clicked",
as a tray host sends it, alternating between two areas so that every click changes the
record and is saved), then zoom steps in `main` (Ctrl with the mouse wheel through the
X server, in flicks of up to six notches between 50 % and 300 %).

A click's step ends once focus.json holds it and the tray's new label has come; a
notch's once a D-Bus round trip to the app's main loop has come back after it, and each
flick ends once the page shows the zoom it was to reach. The zoom phase ends once
windows.json holds the last zoom. The test build's stall probe (tests/e2e/stall_probe.h)
gives the longest single pass of the main loop and how late a 1 ms main-loop timer ran at
worst (which also counts time the process was not scheduled at all):

  --windows step   (the default) read and started afresh after every step: per phase and
                   over the whole run, the longest pass and the median and 99th percentile
                   of the steps' longest passes, the same for the timer. Between reading
                   and starting afresh the probe sees nothing; the longest such gap is
                   printed, and a pass that falls entirely in one is shorter than it.
  --windows phase  started at a phase's start and read at its end, leaving nothing out:
                   the longest pass and the latest timer of each phase.

Run inside a private desktop session, with the end-to-end test build:
  tests/support/desktop-session -- /usr/bin/python3 bench/main_loop_stalls.py \\
      build/<dir>/tests/e2e/quillora-desktop-e2e [--clicks 300] [--zoom-steps 200] \\
      [--windows step|phase]"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("app", help="the quillora-desktop-e2e test build")
parser.add_argument("--clicks", type=int, default=300, help="tray clicks (0: none)")
parser.add_argument("--zoom-steps", type=int, default=200, help="zoom notches (0: none)")
parser.add_argument("--windows", choices=["step", "phase"], default="step",
                    help="read the stall probe after every step, or once a phase")
parser.add_argument("--port", type=int, default=47810,
                    help="the port the test build's web-app address names (QUILLORA_E2E_PORT)")
arguments = parser.parse_args()
os.environ["QUILLORA_E2E_APP"] = os.path.abspath(arguments.app)
os.environ["QUILLORA_E2E_PORT"] = str(arguments.port)

from gi.repository import Gio, GLib  # noqa: E402

import app_harness  # noqa: E402
from main_loop import watch_focus_file_replacements, watch_labels, wait_until  # noqa: E402
from sni_support import ItemClient, StandInWatcher, pump_until, session_connection  # noqa: E402

NAMES = ["Deep work", "Email", "Exercise"]
TIMEOUT = 10.0
# The app's zoom steps (src/shell/input/zoom_steps.h); a notch moves one step.
ZOOM_STEPS = [0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0]
PAGE_WIDTH = 1280  # main's page area at 100 %
LONGEST_FLICK = 6
WHEEL_IN, WHEEL_OUT = "4", "5"


def percentile(values, fraction):
    """Nearest-rank percentile."""
    ordered = sorted(values)
    rank = max(1, min(len(ordered), round(fraction * len(ordered) + 0.5)))
    return ordered[rank - 1]


def xdotool(*words):
    subprocess.run(["xdotool", *words], check=True, timeout=20)


def flicks(count, at):
    """The notches of `count` zoom steps from step index `at`: (wheel button, index after),
    in flicks of up to LONGEST_FLICK one way, turning at either end of the steps."""
    flick, way = [], 1
    for _ in range(count):
        turn = not 0 <= at + way < len(ZOOM_STEPS)
        if flick and (turn or len(flick) == LONGEST_FLICK):
            yield flick
            flick = []
        if turn:
            way = -way
        at += way
        flick.append((WHEEL_IN if way > 0 else WHEEL_OUT, at))
    if flick:
        yield flick


class Probe:
    """The app's stall probe. Its report file goes into the app's environment before
    the start; the D-Bus client, for the round trips, comes once the item is there."""

    def __init__(self, app):
        self.app = app
        self.client = None
        self.report = os.path.join(app.home, "stall.txt")
        app.env["QUILLORA_E2E_STALL_REPORT"] = self.report
        self.longest_gap = 0.0

    def restart(self):
        self.app.process.send_signal(signal.SIGHUP)
        # The probe restarts in the main loop; this answer comes after that.
        self.client.property("XAyatanaLabel")

    def read(self):
        """(longest pass, latest timer) in ms since the probe last started; starts it
        afresh."""
        if os.path.exists(self.report):
            os.remove(self.report)
        asked = time.monotonic()
        self.app.process.send_signal(signal.SIGWINCH)

        def written():
            try:
                with open(self.report) as file:
                    text = file.read()
            except FileNotFoundError:
                return None
            return text if text.endswith("\n") else None

        text = wait_until(written, TIMEOUT, "the stall report", tick_ms=1)
        self.restart()
        self.longest_gap = max(self.longest_gap, (time.monotonic() - asked) * 1000)
        longest_pass, latest_timer = (float(figure) for figure in text.split())
        return longest_pass, latest_timer


class Phase:
    """The samples of one phase: one for each step and one from the last step to the end
    of the phase (--windows step), or one for the whole phase (--windows phase)."""

    def __init__(self, name, probe):
        self.name = name
        self.probe = probe
        self.per_step = arguments.windows == "step"
        self.steps = []
        self.end = None
        self.seconds = 0.0
        probe.restart()
        self.started = time.monotonic()

    def step_done(self):
        self.steps.append(self.probe.read() if self.per_step else None)

    def finish(self):
        self.end = self.probe.read()
        self.seconds = time.monotonic() - self.started


def print_figures(name, phases, per_step):
    """The longest pass and latest timer over every sample; with a sample per step, also
    the median and 99th percentile over the steps."""
    steps = [sample for phase in phases for sample in phase.steps]
    every = steps + [phase.end for phase in phases] if per_step else [phase.end for phase in phases]
    seconds = sum(phase.seconds for phase in phases)
    line = f"{name:12} {len(steps):4} steps in {seconds:5.1f} s"
    for what, figure in (("longest pass", 0), ("1 ms timer late", 1)):
        line += f"   {what} {max(sample[figure] for sample in every):6.2f} ms"
        if per_step:
            values = [sample[figure] for sample in steps]
            line += (f" (median {statistics.median(values):5.2f}, "
                     f"p99 {percentile(values, 0.99):5.2f})")
    print(line)


class Replacements:
    """How often a file was replaced, as far as looks at it tell them apart."""

    def __init__(self, path):
        self.path = path
        self.count = 0
        self.identity = self.current()

    def current(self):
        try:
            status = os.stat(self.path)
        except FileNotFoundError:
            return None
        return status.st_ino, status.st_mtime_ns

    def look(self):
        identity = self.current()
        if identity != self.identity:
            self.count += 1
            self.identity = identity


def main():
    web = app_harness.WebApp()
    watcher = StandInWatcher().start()
    app = app_harness.App(record=app_harness.focus_record(NAMES, current=0, rotate=False))
    connection = session_connection()
    try:
        probe = Probe(app)
        app.start()
        pump_until(lambda: app.alive() and watcher.services(), app_harness.START_TIMEOUT,
                   "the app's tray registration")
        client = probe.client = ItemClient(connection, watcher.services()[0])
        area_ids = {index: client.id_of_label(NAMES[index]) for index in (1, 2)}
        web.wait_loaded("/today")  # let start-up settle before measuring
        main_window = app.window(app_harness.MAIN_TITLE)
        windows_file = Replacements(os.path.join(app.config_dir, "windows.json"))

        replaced, monitor = watch_focus_file_replacements(app.config_dir)
        labels = watch_labels(connection, client)

        def click(number):
            index = 1 + number % 2
            replaced.clear()
            labels.clear()
            connection.call_sync(
                client.bus_name, client.menu_path(), "com.canonical.dbusmenu", "Event",
                GLib.Variant("(isvu)", (area_ids[index], "clicked", GLib.Variant("s", ""), 0)),
                None, Gio.DBusCallFlags.NONE, 5000, None)

            def file_done():
                # Several events may come for one replacement; the step is done once the
                # file holds the new selection.
                if not replaced:
                    return False
                if json.loads(app.focus_file())["current"] != index:
                    replaced.clear()
                    return False
                return True

            wait_until(file_done, TIMEOUT, "the replaced focus file")
            wait_until(lambda: any(label == NAMES[index] for _, label in labels), TIMEOUT,
                       "the new label")

        def shows_zoom(level):
            expected = round(PAGE_WIDTH / level)
            app_harness.wait_for(
                lambda: abs(web.run("/today", [{"viewport": True}])[0]["width"] - expected) <= 1,
                what=f"the page at {level:.0%} ({expected} px wide)")

        zoom_at = ZOOM_STEPS.index(1.0)
        before_last_notch = None  # windows.json as it was before the last notch

        def zoom(count, phase=None):
            nonlocal zoom_at, before_last_notch
            xdotool("mousemove", "--window", str(main_window), "400", "400")
            xdotool("keydown", "ctrl")
            try:
                for flick in flicks(count, zoom_at):
                    for button, zoom_at in flick:
                        before_last_notch = windows_file.current()
                        xdotool("click", button)
                        if phase is not None:
                            # The round trip first: the notch is in the app's queue by then.
                            client.property("XAyatanaLabel")
                            phase.step_done()
                            windows_file.look()
                    shows_zoom(ZOOM_STEPS[zoom_at])
            finally:
                xdotool("keyup", "ctrl")

        def saved_zoom():
            """Whether windows.json was written after the last notch, with its zoom."""
            if windows_file.current() == before_last_notch:
                return False
            try:
                with open(windows_file.path) as file:
                    return json.load(file)["windows"]["main"]["zoom"] == ZOOM_STEPS[zoom_at]
            except (FileNotFoundError, ValueError, KeyError):
                return False

        # The first changes of a process pay for code and data touched for the first time
        # (tens of milliseconds once); they are not what a user meets all day.
        for number in range(10):
            click(number)
        zoom(2)
        wait_until(saved_zoom, TIMEOUT, "windows.json with the warm-up's zoom")
        windows_file.look()
        windows_file.count = 0

        loads = [os.getloadavg()[0]]
        phases = []
        if arguments.clicks:
            phase = Phase("tray clicks", probe)
            for number in range(arguments.clicks):
                click(number)
                phase.step_done()
            phase.finish()
            phases.append(phase)
        if arguments.zoom_steps:
            phase = Phase("zoom steps", probe)
            zoom(arguments.zoom_steps, phase)
            wait_until(saved_zoom, TIMEOUT, "windows.json with the last zoom")
            phase.finish()
            windows_file.look()
            phases.append(phase)
        loads.append(os.getloadavg()[0])

        per_step = arguments.windows == "step"
        print(f"main-loop stalls, probe read once a {arguments.windows}; load average "
              f"{loads[0]:.2f} before, {loads[1]:.2f} after")
        for phase in phases:
            print_figures(phase.name, [phase], per_step)
        if len(phases) > 1:
            print_figures("whole run", phases, per_step)
        if arguments.zoom_steps:
            print(f"windows.json writes during the zoom steps: {windows_file.count}")
        if per_step:
            print(f"longest gap between probe windows {probe.longest_gap:.2f} ms")
    finally:
        connection.close_sync(None)
        app.stop()
        app.remove()
        watcher.stop()
        web.stop()


if __name__ == "__main__":
    main()
