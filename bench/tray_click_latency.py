"""Benchmark: how long a click on an area in the tray menu takes to reach the focus
file on disk and the tray label, and how long the app's main loop stalls meanwhile.

A dbusmenu Event "clicked" is sent to the app's tray item, as a tray host sends it,
alternating between two areas so that every click changes the current one. For each
click two times are taken from just before the Event call:
  file   until focus.json has been replaced (renamed into place) with the new current
  label  until the item's XAyatanaNewLabel signal carrying the new label arrives
and the median and 99th percentile over all clicks are printed. The test build's stall
probe (tests/e2e/stall_probe.h) measures, over all the clicks, the longest single pass of
the app's main loop and how late a 1 ms timer of that loop ran at worst.

Run inside a private desktop session, with the end-to-end test build:
  tests/support/desktop-session -- /usr/bin/python3 bench/tray_click_latency.py \
      build/<dir>/tests/e2e/quillora-desktop-e2e [--clicks 300]"""

import argparse
import json
import os
import signal
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("app", help="the quillora-desktop-e2e test build")
parser.add_argument("--clicks", type=int, default=300)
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


def percentile(values, fraction):
    """Nearest-rank percentile."""
    ordered = sorted(values)
    rank = max(1, min(len(ordered), round(fraction * len(ordered) + 0.5)))
    return ordered[rank - 1]


def main():
    web = app_harness.WebApp()
    watcher = StandInWatcher().start()
    app = app_harness.App(record=app_harness.focus_record(NAMES, current=0, rotate=False))
    stall_report = os.path.join(app.home, "stall.txt")
    app.env["QUILLORA_E2E_STALL_REPORT"] = stall_report
    app.start()
    connection = session_connection()
    try:
        pump_until(lambda: app.alive() and watcher.services(), app_harness.START_TIMEOUT,
                   "the app's tray registration")
        client = ItemClient(connection, watcher.services()[0])
        area_ids = {index: client.id_of_label(NAMES[index]) for index in (1, 2)}
        web.wait_loaded("/today")  # let start-up settle before measuring

        replaced, monitor = watch_focus_file_replacements(app.config_dir)
        labels = watch_labels(connection, client)

        # The floor under every figure: one D-Bus round trip to the app's main loop.
        round_trips = []
        for _ in range(200):
            start = time.monotonic()
            client.property("XAyatanaLabel")
            round_trips.append((time.monotonic() - start) * 1000)

        to_file, to_label = [], []
        # The first clicks of a process pay for code and data touched for the first time
        # (tens of milliseconds once); they are not what a user meets all day.
        warm_up = 10
        for click in range(warm_up + arguments.clicks):
            if click == warm_up:
                to_file.clear()
                to_label.clear()
                app.process.send_signal(signal.SIGHUP)  # the stall probe starts now
            index = 1 + click % 2
            replaced.clear()
            labels.clear()
            start = time.monotonic()
            connection.call(
                client.bus_name, client.menu_path(), "com.canonical.dbusmenu", "Event",
                GLib.Variant("(isvu)", (area_ids[index], "clicked", GLib.Variant("s", ""), 0)),
                None, Gio.DBusCallFlags.NONE, 5000, None, None)

            def file_done():
                # Several events may come for one replacement; take the first after
                # which the file holds the new selection.
                if not replaced:
                    return None
                if json.loads(app.focus_file())["current"] != index:
                    replaced.clear()
                    return None
                return replaced[0]

            def label_done():
                return next((at for at, label in labels if label == NAMES[index]), None)

            file_at = wait_until(file_done, TIMEOUT, "the replaced focus file")
            label_at = wait_until(label_done, TIMEOUT, "the new label")
            to_file.append((file_at - start) * 1000)
            to_label.append((label_at - start) * 1000)

        app.process.send_signal(signal.SIGWINCH)
        stall = wait_until(lambda: os.path.exists(stall_report) and open(stall_report).read(),
                           TIMEOUT, "the stall report")

        print(f"clicks: {len(to_file)}")
        for name, values in (("click -> focus.json replaced", to_file),
                             ("click -> XAyatanaNewLabel", to_label)):
            print(f"{name:32} median {statistics.median(values):7.2f} ms   "
                  f"p99 {percentile(values, 0.99):7.2f} ms   max {max(values):7.2f} ms")
        print(f"{'D-Bus round trip (Get)':32} median {statistics.median(round_trips):7.2f} ms")
        longest_pass, latest_timer = (float(figure) for figure in stall.split())
        print(f"{'longest main-loop pass':32} {longest_pass:7.2f} ms")
        print(f"{'1 ms timer, most late':32} {latest_timer:7.2f} ms")
    finally:
        connection.close_sync(None)
        app.stop()
        app.remove()
        watcher.stop()
        web.stop()


if __name__ == "__main__":
    main()
