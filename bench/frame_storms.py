"""Benchmark: what a page's storms of long addresses cost the app's UI process, the
process that holds the windows, the tray and the main loop. A page of the web app (its
frames come from anywhere) makes, in turn:

  frames     `--frames` frames, each at a data: address of `--frame-mb` MB;
  small      as many frames at data: addresses just under the 2 MiB the app takes;
  clicks     `--clicks` clicks of its own script on a link whose address is `--click-mb` MB.

For each, the UI process's resident memory (VmRSS) and proportional share (Pss) before it
and `--settle` seconds after the page's step returned, its CPU time over that span, and,
all through it, D-Bus calls to the app's main loop one after another (GApplication's
org.gtk.Actions.List, answered on the main loop): how many, and the slowest. Nothing is
asserted; the figures are printed.

Run inside a private desktop session, with the end-to-end test build:
  tests/support/desktop-session -- /usr/bin/python3 bench/frame_storms.py \\
      build/<dir>/tests/e2e/quillora-desktop-e2e [--frames 40] [--frame-mb 5] \\
      [--clicks 15] [--click-mb 30] [--settle 5] [--port 47810]"""

import argparse
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("app", help="the quillora-desktop-e2e test build")
parser.add_argument("--frames", type=int, default=40)
parser.add_argument("--frame-mb", type=float, default=5.0)
parser.add_argument("--clicks", type=int, default=15)
parser.add_argument("--click-mb", type=float, default=30.0)
parser.add_argument("--settle", type=float, default=5.0,
                    help="seconds after a storm before its figures are read")
parser.add_argument("--port", type=int, default=47810,
                    help="the port the test build's web-app address names (QUILLORA_E2E_PORT)")
arguments = parser.parse_args()
os.environ["QUILLORA_E2E_APP"] = os.path.abspath(arguments.app)
os.environ["QUILLORA_E2E_PORT"] = str(arguments.port)

from gi.repository import Gio, GLib  # noqa: E402

import app_harness  # noqa: E402

MB = 1000 * 1000
IDENTIFIER = app_harness.IDENTIFIER
OBJECT_PATH = "/" + IDENTIFIER.replace(".", "/")
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def memory(pid):
    """(VmRSS, Pss) of the process in MiB."""
    with open(f"/proc/{pid}/status") as status:
        rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        pss = next(int(line.split()[1]) for line in rollup if line.startswith("Pss:"))
    return rss / 1024, pss / 1024


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


class MainLoopCalls:
    """D-Bus calls to the app's main loop, back to back, on a thread of their own."""

    def __init__(self, connection):
        self.connection = connection
        self.latencies = []
        self.failures = 0
        self.running = False

    def __enter__(self):
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.running = False
        self.thread.join()

    def _run(self):
        while self.running:
            start = time.monotonic()
            try:
                self.connection.call_sync(IDENTIFIER, OBJECT_PATH, "org.gtk.Actions", "List",
                                          None, GLib.VariantType("(as)"),
                                          Gio.DBusCallFlags.NONE, 30000, None)
                self.latencies.append(time.monotonic() - start)
            except GLib.Error:
                self.failures += 1
            time.sleep(0.02)


def storm(web, app, connection, name, step):
    pid = app.process.pid
    before = memory(pid)
    cpu_before = cpu_seconds(pid)
    with MainLoopCalls(connection) as calls:
        web.run("/today", [step], timeout=120)
        time.sleep(arguments.settle)
    after = memory(pid)
    cpu = cpu_seconds(pid) - cpu_before
    slowest = max(calls.latencies) * 1000 if calls.latencies else float("nan")
    print(f"{name:8} RSS {before[0]:7.1f} -> {after[0]:7.1f} MiB ({after[0] - before[0]:+7.1f})"
          f"   Pss {before[1]:7.1f} -> {after[1]:7.1f} MiB ({after[1] - before[1]:+7.1f})"
          f"   CPU {cpu:5.2f} s   D-Bus calls {len(calls.latencies):4d},"
          f" slowest {slowest:7.1f} ms, failed {calls.failures}", flush=True)


def main():
    web = app_harness.WebApp()
    app = app_harness.App(record=app_harness.focus_record(["Write"], rotate=False))
    app.start()
    connection = Gio.bus_get_sync(Gio.BusType.SESSION)
    try:
        web.wait_loaded("/today")
        time.sleep(arguments.settle)  # start-up settles
        print(f"UI process at rest: RSS {memory(app.process.pid)[0]:.1f} MiB", flush=True)
        just_under = 2 * 1024 * 1024 - 4096
        storm(web, app, connection, "frames",
              {"frame_storm": {"count": arguments.frames, "bytes": int(arguments.frame_mb * MB)}})
        storm(web, app, connection, "small",
              {"frame_storm": {"count": arguments.frames, "bytes": just_under}})
        storm(web, app, connection, "clicks",
              {"click_storm": {"to": f"{app_harness.OTHER}/long", "count": arguments.clicks,
                               "bytes": int(arguments.click_mb * MB)}})
        print(f"app still running: {app.alive()}")
    finally:
        app.stop()
        app.remove()
        web.stop()


if __name__ == "__main__":
    main()
