"""Benchmark: whether the app holds steady over a long day of tray changes: its memory
and open descriptors before and after 100,000 rotations of the current area and 10,000
clicks on area entries in the tray menu.

The end-to-end test build runs with five focus areas and a rotation period of a few
milliseconds (QUILLORA_E2E_ROTATION_MS). Rotation is switched on and off with the
menu's rotate entry, and area entries are clicked with a dbusmenu Event "clicked", as a
tray host sends them. Every change shows as the item's XAyatanaNewLabel signal: those
are counted as the rotations and clicks that really happened, and each click waits for
its label. Rotations are also estimated from the time rotation was on and the period.

The app process (not the web engine's processes) is measured from /proc: VmRSS (with its
anonymous and file-backed parts) and the number of open descriptors. Three points:
  settled   about 10 s after start-up, once the main page has loaded
  before    after a warm-up of 1,000 rotations and 100 clicks, so that caches and
            allocator pools have filled
  after     after the 100,000 rotations and 10,000 clicks
with a few samples along the way. The web process's RSS and the whole tree's are
reported for information. Before each point the focus file is waited for (the save
runs on a writer thread) and the app left at rest for a moment.

The bar: the app process's RSS grows by less than 2 MiB from `before` to `after`, and it
holds no more descriptors than before. Exit status 0 when the bar is met, 1 when it is
missed (the descriptors gained are listed), 2 when the run could not be made.

Run inside a private desktop session, with the end-to-end test build:
  tests/support/desktop-session -- /usr/bin/python3 bench/steady_soak.py \\
      --app build/<dir>/tests/e2e/quillora-desktop-e2e [--rotations 100000] [--clicks 10000]

It needs the test port (47810) to itself and waits up to --port-wait seconds for it to
come free. With the defaults it takes about 5 to 8 minutes on two cores."""

import argparse
import errno
import json
import os
import socket
import statistics
import sys
import threading
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("--app", required=True, help="the quillora-desktop-e2e test build")
parser.add_argument("--rotations", type=int, default=100_000)
parser.add_argument("--clicks", type=int, default=10_000)
parser.add_argument("--period-ms", type=int, default=2, help="the rotation period")
parser.add_argument("--warm-rotations", type=int, default=1_000)
parser.add_argument("--warm-clicks", type=int, default=100)
parser.add_argument("--settle", type=float, default=10.0,
                    help="seconds after start-up before the first measurement")
parser.add_argument("--samples", type=int, default=10,
                    help="measurements along each of the two long runs")
parser.add_argument("--port", type=int, default=47810,
                    help="the port the test build's web-app address names (QUILLORA_E2E_PORT)")
parser.add_argument("--port-wait", type=float, default=900.0,
                    help="seconds to wait for the port while another run holds it")
parser.add_argument("--bar-kib", type=int, default=2048,
                    help="the RSS growth of the app process that misses the bar")
arguments = parser.parse_args()
os.environ["QUILLORA_E2E_APP"] = os.path.abspath(arguments.app)
os.environ["QUILLORA_E2E_PORT"] = str(arguments.port)

from gi.repository import Gio, GLib  # noqa: E402

import app_harness  # noqa: E402
import main_loop  # noqa: E402
from sni_support import (ITEM_INTERFACE, MENU_INTERFACE, ItemClient,  # noqa: E402
                         StandInWatcher, pump_until, session_connection)

NAMES = ["Deep work", "Email", "Exercise", "Reading", "Planning"]
ROTATE = "Move through them automatically"
TIMEOUT = 20.0
# A change the app makes is seen within milliseconds; this long without one while
# rotation is on means the app has stalled.
STALL = 15.0
REST = 2.0


class CouldNotRun(Exception):
    pass


def wait_until(predicate, timeout=TIMEOUT, what="condition", tick_ms=50):
    return main_loop.wait_until(predicate, timeout, what, tick_ms)


def rest(seconds):
    end = time.monotonic() + seconds
    wait_until(lambda: time.monotonic() >= end, seconds + 5, "rest", tick_ms=100)


# --- /proc -------------------------------------------------------------------------

def status_kib(pid):
    """VmRSS and its parts, in KiB."""
    fields = {}
    with open(f"/proc/{pid}/status") as file:
        for line in file:
            name, _, value = line.partition(":")
            if name in ("VmRSS", "RssAnon", "RssFile", "RssShmem", "Threads"):
                fields[name] = int(value.split()[0])
    return fields


def descriptors(pid):
    """fd number -> what it is open on."""
    found = {}
    directory = f"/proc/{pid}/fd"
    for fd in os.listdir(directory):
        try:
            found[int(fd)] = os.readlink(os.path.join(directory, fd))
        except FileNotFoundError:
            pass  # closed while listed
    return found


def descendants(pid):
    """(pid, comm) of every process below pid."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as file:
                stat = file.read()
        except OSError:
            continue
        # comm may hold spaces and parentheses; the fields after it do not.
        comm = stat[stat.index("(") + 1:stat.rindex(")")]
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(parent, []).append((int(entry), comm))
    found, frontier = [], [pid]
    while frontier:
        below = [child for parent in frontier for child in children.get(parent, [])]
        found += below
        frontier = [child for child, _ in below]
    return found


class Point:
    """One measurement of the app, its web process and the whole tree."""

    def __init__(self, name, pid):
        self.name = name
        # A few readings, as RSS of a running process moves by a page or two.
        readings = []
        for _ in range(5):
            readings.append(status_kib(pid))
            time.sleep(0.1)
        self.app = {key: int(statistics.median(r[key] for r in readings)) for key in readings[0]}
        self.fds = descriptors(pid)
        self.web_kib = 0
        self.tree_kib = self.app["VmRSS"]
        for child, comm in descendants(pid):
            try:
                rss = status_kib(child)["VmRSS"]
            except (OSError, KeyError):
                continue
            self.tree_kib += rss
            if comm.startswith("WebKitWebProces"):
                self.web_kib += rss

    def line(self):
        app = self.app
        return (f"{self.name:8} app RSS {mib(app['VmRSS'])} (anon {mib(app['RssAnon'])}, "
                f"file {mib(app['RssFile'])}, shmem {mib(app['RssShmem'])})  "
                f"fds {len(self.fds):4}  threads {app['Threads']:3}  "
                f"web process {mib(self.web_kib)}  tree {mib(self.tree_kib)}")


def mib(kib):
    return f"{kib / 1024:8.2f} MiB"


# --- the app's tray ------------------------------------------------------------------

class Tray:
    """Drives the item's menu and counts the labels it shows."""

    def __init__(self, connection, bus_name):
        self.connection = connection
        client = ItemClient(connection, bus_name)
        # Only the ids are needed from the client; its record of every signal would
        # grow by hundreds of thousands of entries here.
        client.close()
        self.owner = client.owner
        self.bus_name = bus_name
        self.menu_path = client.menu_path()
        layout = client.layout()
        self.area_ids = [self._id(layout, name) for name in NAMES]
        self.rotate_id = self._id(layout, ROTATE)
        self.labels = 0        # XAyatanaNewLabel signals
        self.changes = 0       # of which with a label unlike the one before
        self.label = None
        self.last_at = time.monotonic()
        self.subscription = connection.signal_subscribe(
            self.owner, ITEM_INTERFACE, "XAyatanaNewLabel", None, None,
            Gio.DBusSignalFlags.NONE, self._on_label)

    @staticmethod
    def _id(layout, label):
        matches = [id for id, props in layout if props.get("label") == label]
        if len(matches) != 1:
            raise CouldNotRun(f"{len(matches)} menu entries labelled {label!r}")
        return matches[0]

    def _on_label(self, connection, sender, path, interface, member, parameters):
        label = parameters.unpack()[0]
        self.labels += 1
        if label != self.label:
            self.changes += 1
        self.label = label
        self.last_at = time.monotonic()

    def click(self, dbusmenu_id):
        self.connection.call_sync(
            self.bus_name, self.menu_path, MENU_INTERFACE, "Event",
            GLib.Variant("(isvu)", (dbusmenu_id, "clicked", GLib.Variant("s", ""), 0)),
            None, Gio.DBusCallFlags.NONE, 5000, None)

    def rotating(self):
        revision, (root, props, children) = self.connection.call_sync(
            self.bus_name, self.menu_path, MENU_INTERFACE, "GetLayout",
            GLib.Variant("(iias)", (0, -1, [])), GLib.VariantType("(u(ia{sv}av))"),
            Gio.DBusCallFlags.NONE, 5000, None).unpack()
        for child in children:
            if child[0] == self.rotate_id:
                return child[1].get("toggle-state") == 1
        raise CouldNotRun("the rotate entry went missing")

    def close(self):
        self.connection.signal_unsubscribe(self.subscription)


class Soak:
    def __init__(self, app, tray):
        self.app = app
        self.tray = tray
        self.rotation_seconds = 0.0

    def check_alive(self):
        if not self.app.alive():
            raise CouldNotRun(f"the app ended with status {self.app.process.returncode}")

    def set_rotation(self, on):
        self.tray.click(self.tray.rotate_id)
        wait_until(lambda: self.check_alive() or self.tray.rotating() is on, TIMEOUT,
                   f"rotation switched {'on' if on else 'off'}", tick_ms=20)

    def rotate(self, count, samples=0):
        """Lets the app rotate until `count` label changes have been seen; returns
        (changes seen, seconds rotation was on)."""
        start_changes = self.tray.changes
        marks = [count * (i + 1) // samples for i in range(samples)] if samples else []
        started = time.monotonic()
        self.set_rotation(True)
        self.tray.last_at = time.monotonic()

        def done():
            self.check_alive()
            seen = self.tray.changes - start_changes
            while marks and seen >= marks[0]:
                marks.pop(0)
                self.sample(f"{seen:7} rotations", started)
            if time.monotonic() - self.tray.last_at > STALL:
                raise CouldNotRun(f"no label change for {STALL:.0f} s after {seen} rotations")
            return seen >= count

        wait_until(done, timeout=float("inf"), what="the rotations", tick_ms=200)
        self.set_rotation(False)
        seconds = time.monotonic() - started
        # Signals of passes that ran before the switch may still be on their way.
        rest(0.5)
        self.rotation_seconds += seconds
        return self.tray.changes - start_changes, seconds

    def click_areas(self, count, samples=0):
        """`count` clicks, each on the area after the current one, each waited for
        until the item shows it; returns the label changes seen."""
        start_changes = self.tray.changes
        marks = [count * (i + 1) // samples for i in range(samples)] if samples else []
        started = time.monotonic()
        current = NAMES.index(self.tray.label) if self.tray.label in NAMES else 0
        for click in range(count):
            target = (current + 1) % len(NAMES)
            before = self.tray.labels
            self.tray.click(self.tray.area_ids[target])
            wait_until(lambda: self.check_alive() or (self.tray.labels > before and
                                                       self.tray.label == NAMES[target]),
                       TIMEOUT, f"the label of click {click}", tick_ms=20)
            current = target
            while marks and click + 1 >= marks[0]:
                marks.pop(0)
                self.sample(f"{click + 1:7} clicks   ", started)
        self.wait_saved(current)
        return self.tray.changes - start_changes

    def wait_saved(self, current):
        """Until the writer thread has put the shown selection on disk."""
        def saved():
            self.check_alive()
            try:
                record = json.loads(self.app.focus_file() or b"null")
            except ValueError:
                return False  # not possible with renames, but never fatal here
            return record is not None and record.get("current") == current
        wait_until(saved, TIMEOUT, "the focus file to hold the last selection")

    def sample(self, what, started):
        pid = self.app.process.pid
        status = status_kib(pid)
        print(f"  {what}  {time.monotonic() - started:7.1f} s  app RSS {mib(status['VmRSS'])} "
              f"(anon {mib(status['RssAnon'])})  fds {len(os.listdir(f'/proc/{pid}/fd')):4}",
              flush=True)

    def point(self, name):
        if self.tray.label in NAMES:
            self.wait_saved(NAMES.index(self.tray.label))
        rest(REST)
        self.check_alive()
        point = Point(name, self.app.process.pid)
        print(point.line(), flush=True)
        return point


def port_free():
    """Whether both hosts of the stand-in web app can bind the port. Probed with plain
    sockets: a WebApp that fails on its second host keeps its first one bound."""
    for host in ("127.0.0.1", app_harness.OTHER_HOST):
        with socket.socket() as probe:
            probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                probe.bind((host, arguments.port))
            except OSError as error:
                if error.errno != errno.EADDRINUSE:
                    raise CouldNotRun(f"cannot serve port {arguments.port}: {error}")
                return False
    return True


def start_web_app():
    """The stand-in web app, once the port is free: other runs of the e2e build hold it
    at times, and their server must not answer this app."""
    deadline = time.monotonic() + arguments.port_wait
    if not port_free():
        print(f"port {arguments.port} is in use; waiting for it", flush=True)
        while not port_free():
            if time.monotonic() > deadline:
                raise CouldNotRun(f"port {arguments.port} stayed in use "
                                  f"for {arguments.port_wait:.0f} s")
            time.sleep(5)
    try:
        return app_harness.WebApp()
    except OSError as error:
        raise CouldNotRun(f"cannot serve port {arguments.port}: {error}")


def drain(stream, lines):
    """Reads the app's standard error so that a chatty app never blocks on a full pipe;
    keeps the first lines and counts them all."""
    for line in stream:
        lines["count"] += 1
        if len(lines["first"]) < 20:
            lines["first"].append(line.decode(errors="replace").rstrip())


def report(settled, before, after, soak_figures):
    growth = after.app["VmRSS"] - before.app["VmRSS"]
    fd_growth = len(after.fds) - len(before.fds)
    print()
    (rotations, rotation_seconds, clicks, click_changes, warm) = soak_figures
    print(f"rotations seen {rotations} in {rotation_seconds:.1f} s with rotation on "
          f"(by time at the nominal {arguments.period_ms} ms: "
          f"{rotation_seconds * 1000 / arguments.period_ms:.0f}; "
          f"{rotation_seconds * 1000 / max(rotations, 1):.2f} ms each as seen)")
    print(f"clicks {clicks}, label changes from them {click_changes}; "
          f"warm-up {warm[0]} rotations and {warm[1]} clicks")
    print(f"app RSS    settled {mib(settled.app['VmRSS'])}  before {mib(before.app['VmRSS'])}  "
          f"after {mib(after.app['VmRSS'])}  growth {growth / 1024:+.2f} MiB "
          f"(anon {(after.app['RssAnon'] - before.app['RssAnon']) / 1024:+.2f} MiB)")
    print(f"app fds    settled {len(settled.fds)}  before {len(before.fds)}  "
          f"after {len(after.fds)}  growth {fd_growth:+d}")
    print(f"web RSS    settled {mib(settled.web_kib)}  before {mib(before.web_kib)}  "
          f"after {mib(after.web_kib)}")
    print(f"tree RSS   settled {mib(settled.tree_kib)}  before {mib(before.tree_kib)}  "
          f"after {mib(after.tree_kib)}")
    gained = {fd: target for fd, target in after.fds.items() if before.fds.get(fd) != target}
    lost = {fd: target for fd, target in before.fds.items() if after.fds.get(fd) != target}
    if gained or lost:
        kinds = {}
        for target in gained.values():
            kind = target.split(":")[0] if ":" in target else os.path.dirname(target)
            kinds[kind] = kinds.get(kind, 0) + 1
        print(f"descriptors open after but not before: {len(gained)} "
              f"({', '.join(f'{n} {k}' for k, n in sorted(kinds.items()))})")
        for fd, target in sorted(gained.items())[:15]:
            print(f"  {fd}: {target}")
        if lost:
            print(f"descriptors open before but not after: {len(lost)}")
    met = growth < arguments.bar_kib and fd_growth <= 0
    print(f"bar (RSS growth < {arguments.bar_kib / 1024:g} MiB, no descriptors gained): "
          f"{'met' if met else 'MISSED'}")
    return met


def main():
    if not os.access(os.environ["QUILLORA_E2E_APP"], os.X_OK):
        raise CouldNotRun(f"{arguments.app} is not an executable")
    web = start_web_app()
    watcher = StandInWatcher().start()
    app = app_harness.App(
        record=app_harness.focus_record(NAMES, current=0, rotate=False),
        env={"QUILLORA_E2E_ROTATION_MS": str(arguments.period_ms)})
    connection = session_connection()
    tray = None
    try:
        app.start()
        stderr = {"count": 0, "first": []}
        threading.Thread(target=drain, args=(app.process.stderr, stderr), daemon=True).start()
        soak = Soak(app, None)
        pump_until(lambda: soak.check_alive() or watcher.services(), app_harness.START_TIMEOUT,
                   "the app's tray registration")
        tray = soak.tray = Tray(connection, watcher.services()[0])
        web.wait_loaded("/today")
        print(f"app pid {app.process.pid}, period {arguments.period_ms} ms, "
              f"{len(NAMES)} areas", flush=True)
        rest(arguments.settle)
        settled = soak.point("settled")

        warm_rotations, _ = soak.rotate(arguments.warm_rotations)
        soak.click_areas(arguments.warm_clicks)
        soak.rotation_seconds = 0.0
        before = soak.point("before")

        print(f"{arguments.rotations} rotations:", flush=True)
        rotations, rotation_seconds = soak.rotate(arguments.rotations, arguments.samples)
        print(f"{arguments.clicks} clicks:", flush=True)
        click_changes = soak.click_areas(arguments.clicks, arguments.samples)
        after = soak.point("after")

        if rotations < arguments.rotations or click_changes < arguments.clicks:
            raise CouldNotRun(f"only {rotations} rotations and {click_changes} clicks were seen")
        met = report(settled, before, after,
                     (rotations, rotation_seconds, arguments.clicks, click_changes,
                      (warm_rotations, arguments.warm_clicks)))
        if stderr["count"]:
            print(f"the app wrote {stderr['count']} lines to standard error; the first:")
            for line in stderr["first"]:
                print(f"  {line}")
        return 0 if met else 1
    finally:
        if tray is not None:
            tray.close()
        connection.close_sync(None)
        app.stop()
        app.remove()
        watcher.stop()
        web.stop()


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (CouldNotRun, TimeoutError) as error:
        print(f"steady_soak: could not run: {error}", file=sys.stderr)
        sys.exit(2)
    except Exception:  # noqa: BLE001 - status 1 is kept for a missed bar
        traceback.print_exc()
        sys.exit(2)
