#!/usr/bin/python3
"""Crash-consistency soak for the focus file: starts the real test build again and
again in one desktop session, drives a storm of changes through the tray menu (over
D-Bus, as a tray host clicks) and through the page commands (the bridge page in the
setup window), and ends each run with SIGKILL at a random moment. After every kill:

- focus.json is a complete record, byte for byte as the app writes one, and equal to a
  record the changes of that run went through (or, when the run began from a file the
  app could not read and saved nothing, still that file);
- it holds every change the tray showed at least 0.5 s before the kill (saves run off
  the UI thread, so one shown in the last moments may be lost and is only counted);
- windows.json, which the app also keeps there, is whole whenever it exists;
- an end leaves at most one new temporary file (focus.json's or windows.json's: one
  writer saves them in turn), and a SIGTERM end none. The app removes temporary files
  only once their mtime is a minute old (a younger one may be another process's save in
  flight): one older than that is gone once two saves of its file have been seen to land
  after it reached that age, none is removed younger, and those the kills left number no
  more than the kills of the last minute. As the kill itself hardly ever hits the moment
  a named one exists, some runs plant one on purpose: most dated two minutes back,
  some fresh;
- a few times (three at most, spread over the soak: the app keeps only the three newest
  copies) focus.json is replaced before a start by a file this version does not read.
  That start shows the empty record and says on standard error why and under which
  name the file is kept; before its first save replaces focus.json the app keeps the
  file as focus.json.unreadable-YYYYMMDD-HHMMSS. Every kept file, once seen, stays with
  the bytes that were planted, untouched, until three newer ones exist, and focus.json
  is never replaced before the file it could not read is kept;
- the next start shows in the tray what the file holds;
- the web engine's helper processes end with the app.

Every `--term-every` kills one extra run ends with SIGTERM instead, which must lose
nothing and end with status 0. The times at which the tray showed a change are those at
which this script read it off the menu, never earlier than the tray really showed it;
so the 0.5 s rule is never applied to a change the tray showed later than that.

ctest's default run leaves it out. From the repository root, as CI runs the short version:

    tests/support/desktop-session -- python3 tests/soak/kill_soak.py \\
        --app build/default/tests/e2e/quillora-desktop-e2e --kills 30

The full soak is the same with the default --kills 1000 (roughly 45 to 60 minutes on
two cores). --seed replays a run's random choices (the timing of the app itself
differs). The web app's address is built into the test build with its port, 47810
unless the build was configured with another -DQUILLORA_E2E_PORT; then set
QUILLORA_E2E_PORT to that port, as for the e2e tests. The soak needs the port to
itself; next to the e2e tests, give it a network namespace of its own (root):

    unshare --net -- sh -c 'ip link set lo up && exec tests/support/desktop-session -- \
        python3 tests/soak/kill_soak.py --kills 1000'

The app is copied once at the start, so a rebuild meanwhile changes nothing. Exit
status: 0 when every check held, 1 on a violation, 2 when it could not run at all. The
folder of a failed soak is kept and named in the output."""

import argparse
import collections
import json
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

# The D-Bus helpers need PyGObject, which Debian's python has; a `python3` found first on
# PATH (a pyenv one, say) may not.
try:
    import gi  # noqa: F401
except ImportError:
    if sys.executable != "/usr/bin/python3" and os.access("/usr/bin/python3", os.X_OK):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", os.path.abspath(__file__), *sys.argv[1:]])
    raise

import app_harness  # noqa: E402
from app_harness import PORT, START_TIMEOUT, App, WebApp, bridge_page  # noqa: E402
from sni_support import ItemClient, StandInWatcher, session_connection  # noqa: E402
from gi.repository import GLib  # noqa: E402

# A change shown at least this long before a SIGKILL must be on disk.
GRACE = 0.5
ROTATE_LABEL = "Move through them automatically"
EDIT_LABEL = "Edit focus areas…"
FALLBACK_TITLE = "Set focus"
LONGEST_WHOLE_TITLE = 24

# The record's rules for names, as the page commands apply them.
WHITE_SPACE = frozenset([*range(0x09, 0x0E), 0x20, 0x85, 0xA0, 0x1680, *range(0x2000, 0x200B),
                         0x2028, 0x2029, 0x202F, 0x205F, 0x3000])
MAX_AREAS = 5
MAX_NAME = 32

# What set_focus_areas gets: plain names, ones to trim, white space only, names past
# 32 code points (one whose cut ends in a space), mnemonic underscores, markup
# characters, and text beyond ASCII and beyond the BMP.
NAME_POOL = [
    "Deep work", "Email", "Exercise", "Write", "Review", "Read", "Plan the week",
    "To_do", "__init__", "R&D <ops>", "Café crème", "日本語のメモ", "🚀 Launch",
    "Write the quarterly planning memo", "  padded  ", "\tTabbed\u00a0", "\u3000全角\u3000",
    "   ", "", "\u2003", "x" * 40, "a" * 31 + " tail", "Überlänge " * 5,
]

Record = collections.namedtuple("Record", "names current rotate")
# What a start without a usable focus file begins from.
EMPTY = Record((), 0, True)

# The files the app saves in the configuration folder, by replacing them.
SAVED_FILES = ("focus.json", "windows.json")
# A temporary file is removed by a later save only once its mtime is this old; the app
# compares whole seconds, so one second either way is allowed for.
STALE_AFTER = 60
# Kept copies of a focus file the app could not read, of which it keeps the newest three.
KEPT_NAME = re.compile(r"focus\.json\.unreadable-(\d{8}-\d{6}Z)(?:-\d+)?")
KEPT_COPIES = 3
NOT_A_RECORD = "it is not a focus file this version can read"

# A leftover temporary file: its mtime, whether this script made it, and since when it is
# there (a planted one is dated back, but only saves made once it was there can remove it).
Leftover = collections.namedtuple("Leftover", "mtime planted present_from")
# A focus file planted for the app to reject, and what the app is to say of it.
Unreadable = collections.namedtuple("Unreadable", "kind data why planted_at")
# A kept copy as first seen: its bytes, and its inode and mtime, which never change.
Kept = collections.namedtuple("Kept", "data inode mtime_ns")


def normalise(name):
    start, end = 0, len(name)
    while start < end and ord(name[start]) in WHITE_SPACE:
        start += 1
    while end > start and ord(name[end - 1]) in WHITE_SPACE:
        end -= 1
    # Cut after trimming, not trimmed again.
    return name[start:end][:MAX_NAME]


def with_areas(record, names):
    kept = []
    for name in names:
        if len(kept) == MAX_AREAS:
            break
        name = normalise(name)
        if name:
            kept.append(name)
    current = record.current if record.current < len(kept) else 0
    return Record(tuple(kept), current, record.rotate)


def selected(record, index):
    return record._replace(current=index) if index < len(record.names) else record


def as_json(record):
    return {"areas": [{"name": name} for name in record.names], "current": record.current,
            "rotate": record.rotate}


def file_bytes(record):
    """The file as the app writes it: two-space indent, no final line break."""
    return json.dumps(as_json(record), indent=2, ensure_ascii=False).encode()


def unreadable_file(kind, rng):
    """A focus file this version does not read, and why the app says it is not used."""
    record = Record(("Write", "Read"), 1, False)
    if kind == "future":
        # "current" as a string is a later version's shape.
        return b'{"areas":[{"name":"Write"}],"current":"0","rotate":true}', NOT_A_RECORD
    if kind == "cut":
        data = file_bytes(record)
        return data[:rng.randrange(1, len(data))], NOT_A_RECORD
    if kind == "bytes":
        # Never UTF-8, whatever else it holds.
        return bytes(rng.randrange(256) for _ in range(rng.randint(0, 300))) + b"\xff", NOT_A_RECORD
    if kind == "list":
        return json.dumps(as_json(record)["areas"]).encode(), NOT_A_RECORD
    if kind == "byte order mark":
        return b"\xef\xbb\xbf" + file_bytes(record), NOT_A_RECORD
    # Over the 1 MiB the app reads at most, and otherwise a record.
    data = file_bytes(record)
    return data[:-1] + b" " * (1024 * 1024) + data[-1:], "it is larger than 1024 KiB"


UNREADABLE_KINDS = ["future", "cut", "bytes", "list", "byte order mark", "too large"]


def parse_file(data):
    """The record in `data` if it is a whole record in the app's exact form, else None."""
    try:
        value = json.loads(data.decode("utf-8"))
        record = Record(tuple(area["name"] for area in value["areas"]), value["current"],
                        value["rotate"])
    except (UnicodeDecodeError, ValueError, KeyError, TypeError):
        return None
    # Python takes true for 1; the file does not.
    if type(record.current) is not int or type(record.rotate) is not bool:
        return None
    return record if file_bytes(record) == data else None


def read_menu(layout):
    """What the tray menu shows as a record (None when it shows no single current area),
    and the dbusmenu ids to click: one per area, and the rotate entry."""
    names, checked, area_ids = [], [], []
    rotate, rotate_id = None, None
    top = True
    for item_id, props in layout:
        if props.get("type") == "separator":
            top = False
            continue
        label = props.get("label", "")
        if top and "toggle-type" in props:
            names.append(label.replace("__", "_"))  # labels carry mnemonic escapes
            checked.append(props.get("toggle-state") == 1)
            area_ids.append(item_id)
        elif label == ROTATE_LABEL:
            rotate, rotate_id = props.get("toggle-state") == 1, item_id
    if rotate is None or (names and checked.count(True) != 1):
        return None, None
    current = checked.index(True) if names else 0
    return Record(tuple(names), current, rotate), {"areas": area_ids, "rotate": rotate_id}


class Item(ItemClient):
    """The app's tray item; the menu's object path is read once."""

    def menu_path(self):
        if not hasattr(self, "_menu_path"):
            self._menu_path = super().menu_path()
        return self._menu_path


class ModelBroken(Exception):
    """The app did something the script's model of the record cannot explain."""


def pump():
    # The stand-in watcher answers, and signals are taken off the queue, only here.
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def process_start(pid):
    """(state, start time) of a process, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as file:
            fields = file.read().rpartition(")")[2].split()
    except OSError:
        return None
    return fields[0], fields[19]


def descendants(pid):
    children = collections.defaultdict(list)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as file:
                ppid = int(file.read().rpartition(")")[2].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children[ppid].append(int(entry))
    found, todo = [], [pid]
    while todo:
        kids = children[todo.pop()]
        found += kids
        todo += kids
    return [(child, process_start(child)) for child in found]


class Run:
    """One start of the app: the records its changes go through, in order (states[0]
    is the one it started with), and when the tray was first seen showing each."""

    def __init__(self, number, app, start_record, unreadable):
        self.number = number
        self.app = app
        self.page = f"soak-{number}"
        self.states = [start_record]
        self.shown_at = []  # (monotonic time, index into states), first sightings
        self.index = 0      # the state the tray was last seen showing
        self.client = None
        self.ids = None
        self.page_loaded = False
        self.batch = None   # the page steps sent and not yet answered, with their states
        self.results_seen = 0
        self.last_look = 0.0
        self.unreadable = unreadable  # the planted file it starts from, if any
        self.identities = {}  # saved file -> (inode, mtime) last seen
        # For each replacement of a saved file seen: the wall-clock time of the look
        # before it, after which it happened.
        self.saves = {name: [] for name in SAVED_FILES}
        self.watched_at = None
        self.stderr = collections.deque(maxlen=40)
        # What the app says of the focus file it could not use; none of it may be lost
        # behind the engine's own messages.
        self.notices = []
        self.drainer = None
        self.registered_after = None

    def watch_file(self):
        """Notes the saves that replaced focus.json or windows.json since the last look.
        Saves rename a new file into place; a rename between two looks is one sighting."""
        now = time.time()
        for name in SAVED_FILES:
            try:
                status = os.stat(os.path.join(self.app.config_dir, name))
                identity = (status.st_ino, status.st_mtime_ns)
            except FileNotFoundError:
                identity = None
            if (name in self.identities and identity is not None
                    and identity != self.identities[name]):
                self.saves[name].append(self.watched_at)
            self.identities[name] = identity
        self.watched_at = now

    def look(self):
        """Reads the menu and places what it shows in the run's sequence of records. Of
        equal records the earliest not before the last sighting is taken, so a sighting
        never claims more than was shown."""
        record, ids = read_menu(self.client.layout())
        now = time.monotonic()
        self.last_look = now
        if record is None:
            raise ModelBroken("the tray menu shows no single current area")
        index = next((j for j in range(self.index, len(self.states)) if self.states[j] == record),
                     None)
        if index is None:
            raise ModelBroken(f"the tray shows {record}, which no change since "
                              f"{self.states[self.index]} leads to")
        if index > self.index or not self.shown_at:
            self.shown_at.append((now, index))
        self.index, self.ids = index, ids
        return record

    def settled(self):
        """Whether the tray was last seen showing the newest record."""
        return self.states[self.index] == self.states[-1]


class Soak:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.home = tempfile.mkdtemp(prefix="quillora-soak-")
        # Every run starts the same build, whatever a rebuild does to the original.
        app_harness.APP = os.path.join(self.home, "quillora-desktop-e2e")
        shutil.copy2(args.app, app_harness.APP)
        self.web = WebApp()
        self.connection = session_connection()
        self.watcher = StandInWatcher().start()
        self.file_record = Record(("Deep work", "Email", "Exercise"), 0, False)
        self.views = {}  # record -> (label, tooltip) the tray showed for it
        self.violations = []
        self.stats = collections.Counter()
        self.lost_ages = []
        self.register_times = []
        self.max_leftovers = 0
        self.helper_wait = 0.0
        self.app = None
        self.config = App(home=self.home).config_dir
        # The saves seen over the whole soak, as Run.saves; the temporary files present
        # after the last end; when the kills were.
        self.saves = {name: [] for name in SAVED_FILES}
        self.leftovers = {}
        self.kill_times = []
        # Unreadable focus files: planted after these many kills, no more than the app
        # keeps, each of another kind; the one focus.json holds now; the kept copies seen.
        kills = args.kills
        self.unreadable_plan = sorted({kills // 6, kills // 2, kills * 5 // 6})[:KEPT_COPIES]
        self.unreadable_kinds = self.rng.sample(UNREADABLE_KINDS, len(UNREADABLE_KINDS))
        self.unreadable = None
        self.kept = {}  # name -> Kept
        self.kept_gone = set()
        self.stale_reported = set()
        with open(os.path.join(self.config, "focus.json"), "wb") as file:
            file.write(file_bytes(self.file_record))

    # -- reporting ---------------------------------------------------------------------

    def violation(self, run, text):
        where = f"run {run.number}" if run else "soak"
        self.violations.append(f"{where}: {text}")
        if len(self.violations) <= 50:
            print(f"VIOLATION {where}: {text}", flush=True)
            if run and run.stderr:
                print("  app stderr (last lines):\n    " + "\n    ".join(run.stderr), flush=True)

    # -- one run -----------------------------------------------------------------------

    def launch(self, number):
        with self.web.lock:  # keeps the server's records to this run
            for kept in (self.web.reports, self.web.requests, self.web.host_requests,
                         self.web.cookies):
                kept.clear()
            self.web.steps.clear()
        app = App(home=self.home, setup_page=bridge_page(f"soak-{number}"),
                  # Only the storm changes the record.
                  env={"QUILLORA_E2E_ROTATION_MS": str(24 * 3600 * 1000)})
        run = Run(number, app, self.file_record, self.unreadable)
        self.app = app.start()

        def drain():
            for line in app.process.stderr:
                line = line.decode(errors="replace").rstrip()
                run.stderr.append(line)
                if " is not used: " in line or "could not use is kept as" in line:
                    run.notices.append(line)
            app.process.stderr.close()

        run.drainer = threading.Thread(target=drain, daemon=True)
        run.drainer.start()
        run.watch_file()
        return run

    def wait_for_item(self, run, registered, started, kill_at):
        """Waits until the run's tray item is registered; False when kill_at came first."""
        while len(self.watcher.services()) <= registered:
            pump()
            now = time.monotonic()
            if kill_at is not None and now >= kill_at:
                return False
            if not run.app.alive():
                raise ModelBroken(f"the app ended with status {run.app.process.returncode} "
                                  "before its tray item was registered")
            if now - started > START_TIMEOUT:
                raise ModelBroken("no tray item within the start-up timeout")
            time.sleep(0.005)
        run.registered_after = time.monotonic() - started
        self.register_times.append(run.registered_after)
        run.client = Item(self.connection, self.watcher.services()[-1])
        return True

    def check_start(self, run):
        """The tray of a fresh start shows what the file holds."""
        shown, _ = read_menu(run.client.layout())
        props = run.client.all_properties()
        label, tooltip = props["XAyatanaLabel"], tuple(props["ToolTip"][2:])
        self.stats["starts verified"] += 1
        if shown != self.file_record:
            self.violation(run, f"the start shows {shown}, the file holds {self.file_record}")
            if shown is None:
                raise ModelBroken("the start's menu shows no single current area")
            # The app goes on from what it loaded; so does the model.
            run.states[0] = shown
            run.look()
            return
        run.look()
        if shown.names:
            name = shown.names[shown.current]
            if len(name) <= LONGEST_WHOLE_TITLE and label != name:
                self.violation(run, f"the start's tray title is {label!r}, not {name!r}")
        elif label != FALLBACK_TITLE:
            self.violation(run, f"the start's tray title is {label!r} with no areas")
        seen = self.views.setdefault(shown, (label, tooltip))
        if seen != (label, tooltip):
            self.violation(run, f"the start shows {(label, tooltip)} for {shown}; a running "
                                f"app showed {seen}")

    def remember_view(self, run):
        """What the tray shows for the newest record, once no change is under way."""
        props = run.client.all_properties()
        if run.look() == run.states[-1] and run.settled():
            self.views.setdefault(run.states[-1],
                                  (props["XAyatanaLabel"], tuple(props["ToolTip"][2:])))

    def click_burst(self, run, kill_at):
        rng = self.rng
        if len(run.ids["areas"]) != len(run.states[-1].names):
            run.look()
            return
        if not run.states[-1].names:
            # Nothing to click until the page sets areas.
            time.sleep(0.01)
            run.look()
            return
        for _ in range(rng.randint(1, 4)):
            if time.monotonic() >= kill_at:
                return
            record = run.states[-1]
            # The rotate entry is disabled with fewer than two areas.
            if len(record.names) < 2 or rng.random() < 0.7:
                index = rng.randrange(len(record.names))
                target, after = run.ids["areas"][index], selected(record, index)
            else:
                target, after = run.ids["rotate"], record._replace(rotate=not record.rotate)
            run.states.append(after)
            self.stats["tray clicks"] += 1
            run.client.click(target)
            if rng.random() < 0.6:
                run.look()

    def send_batch(self, run):
        """Queues 1 to 5 page commands; the page runs them in order and reports once."""
        rng = self.rng
        steps, answers = [], []
        record = run.states[-1]
        for _ in range(rng.randint(1, 5)):
            kind = rng.choices(["select", "rotate", "areas", "get"], [4, 2, 3, 1])[0]
            if kind == "select":
                index = rng.randrange(len(record.names) + 2)
                steps.append({"command": "select_area", "args": {"index": index}})
                record = selected(record, index)
            elif kind == "rotate":
                rotate = rng.random() < 0.5
                steps.append({"command": "set_rotate", "args": {"rotate": rotate}})
                record = record._replace(rotate=rotate)
            elif kind == "areas":
                names = rng.choices(NAME_POOL, k=rng.choices(range(8), [1, 2, 4, 4, 3, 2, 1, 1])[0])
                steps.append({"command": "set_focus_areas", "args": {"names": names}})
                record = with_areas(record, names)
            else:
                steps.append({"command": "get_focus", "args": {}})
                answers.append(as_json(record))
                continue
            run.states.append(record)
            self.stats["page commands"] += 1
            answers.append(as_json(record) if kind == "areas" else None)
        with self.web.lock:
            self.web.steps.setdefault(run.page, []).extend(steps)
        run.batch = (steps, answers)

    def batch_answered(self, run):
        results = self.web.reports_of(run.page, "results")
        if len(results) <= run.results_seen:
            return False
        answer = results[run.results_seen]
        run.results_seen += 1
        steps, expected = run.batch
        run.batch = None
        if len(answer) != len(steps):
            raise ModelBroken(f"{len(steps)} page steps, {len(answer)} results: {answer}")
        for step, result, value in zip(steps, answer, expected):
            if not result.get("ok"):
                raise ModelBroken(f"{step} failed: {result}")
            if value is not None and result.get("value") != value:
                raise ModelBroken(f"{step} answered {result.get('value')}, expected {value}")
        self.remember_view(run)
        return True

    def storm(self, run, kill_at):
        rng = self.rng
        while time.monotonic() < kill_at:
            pump()
            run.watch_file()
            if run.batch is not None:
                if not self.batch_answered(run):
                    if time.monotonic() - run.last_look >= 0.02:
                        run.look()
                    else:
                        time.sleep(0.004)
                continue
            if not run.page_loaded:
                run.page_loaded = bool(self.web.reports_of(run.page, "loaded"))
            if run.page_loaded and rng.random() < 0.35:
                # Clicks and page commands reach the main loop by different ways; the
                # order is known only when one kind starts after the other's are shown.
                if run.settled():
                    self.send_batch(run)
                else:
                    run.look()
                continue
            self.click_burst(run, kill_at)
            if rng.random() < 0.3:
                # A lull, long enough for saves to land now and then.
                until = min(kill_at, time.monotonic() + rng.uniform(0, 0.15))
                while time.monotonic() < until:
                    pump()
                    run.watch_file()
                    run.look()
                    time.sleep(0.01)

    def one_run(self, number, graceful=False, last=False):
        rng = self.rng
        config = self.config
        if not last:  # the last start is there to check the last kill's file
            self.plant_unreadable(config)
        self.plant_leftover(config, number)
        registered = len(self.watcher.services())
        run = self.launch(number)
        started = time.monotonic()
        # Some kills land during start-up, before the tray or the page is there.
        early = not graceful and rng.random() < 0.2
        kill_at = started + rng.uniform(0.0, 2.5) if early else None
        broken = None
        try:
            if self.wait_for_item(run, registered, started, kill_at):
                self.check_start(run)
                # Setup's page loads only once its window is shown, and the storm's page
                # commands need it; a first start shows setup by itself.
                if run.states[0].names:
                    run.client.click(run.client.id_of_label(EDIT_LABEL))
                if kill_at is None:
                    kill_at = time.monotonic() + rng.uniform(0.2, 3.0)
                self.storm(run, kill_at)
                if graceful:
                    self.settle(run)
            else:
                self.stats["kills before the tray"] += 1
        except ModelBroken as error:
            broken = str(error)
        except GLib.Error as error:
            broken = f"a D-Bus call to the app failed: {error.message}"
        if broken:
            self.violation(run, broken + f" (alive: {run.app.alive()})")
        helpers = descendants(run.app.process.pid)
        # Read before the signal goes, so the app had at least GRACE for what is asked.
        end = time.monotonic()
        if graceful and not broken:
            run.app.process.send_signal(signal.SIGTERM)
            try:
                status = run.app.process.wait(timeout=20)
                if status != 0:
                    self.violation(run, f"SIGTERM ended the app with status {status}")
            except subprocess.TimeoutExpired:
                self.violation(run, "the app did not end within 20 s of SIGTERM")
                run.app.process.kill()
                run.app.process.wait()
            self.stats["SIGTERM ends"] += 1
        else:
            if run.app.alive():
                run.app.process.kill()
            run.app.process.wait()
            self.stats["kills"] += 1
            if not run.page_loaded and not self.web.reports_of(run.page, "loaded"):
                self.stats["kills before the page loaded"] += 1
        self.app = None
        run.watch_file()  # a save in the last moments
        if not graceful:
            self.kill_times.append(time.time())
        for name in SAVED_FILES:
            self.saves[name] += run.saves[name]
        self.stats["saves of focus.json seen"] += len(run.saves["focus.json"])
        self.stats["saves of windows.json seen"] += len(run.saves["windows.json"])
        names = set(os.listdir(config))
        new_kept = self.check_kept(run, config, names)
        replaced = self.check_file(run, end, graceful, trust_model=not broken)
        self.check_folder(run, config, names, graceful)
        self.wait_for_helpers(run, helpers)
        # Standard error ends with the app's last process.
        run.drainer.join(timeout=10)
        if run.drainer.is_alive():
            self.violation(run, "the app's standard error stayed open 10 s after its helpers ended")
        else:
            self.check_notices(run, new_kept, replaced)
        self.stats["changes shown"] += max(0, len(run.shown_at) - 1)
        # The writer tells of a failed save once, on standard error.
        failed = [line for line in run.stderr if "could not be saved" in line]
        if failed:
            self.violation(run, f"a save failed: {failed[0]}")
        if run.client is not None:
            run.client.close()
        pump()

    def settle(self, run):
        """Before a SIGTERM: waits until the page has answered and the tray shows the
        newest record, so that the check below can ask for exactly that."""
        deadline = time.monotonic() + 20
        while run.batch is not None and not self.batch_answered(run):
            if time.monotonic() > deadline:
                raise ModelBroken("the page did not answer within 20 s")
            pump()
            time.sleep(0.01)
        while run.look() != run.states[-1]:
            if time.monotonic() > deadline:
                raise ModelBroken("the tray did not show the last change within 20 s")
            time.sleep(0.01)

    # -- checks after the end ----------------------------------------------------------

    def check_file(self, run, end, graceful, trust_model):
        """Checks focus.json after an end; returns whether it was a file the app could not
        read until this run replaced it."""
        try:
            with open(run.app.focus_path, "rb") as file:
                data = file.read()
        except FileNotFoundError:
            self.violation(run, "focus.json is gone")
            return False
        planted = self.unreadable
        if planted is not None and data == planted.data:
            # Nothing saved: the next start begins from the empty record again.
            record, replaced = EMPTY, False
        else:
            record, replaced = parse_file(data), planted is not None
            if replaced:
                self.unreadable = None
                if any(kept.data == planted.data for name, kept in self.kept.items()
                       if name not in self.kept_gone):
                    self.stats["unreadable files kept before they were replaced"] += 1
                else:
                    self.violation(run, f"focus.json was replaced, and the file the app could "
                                        f"not read ({planted.kind}) is kept nowhere")
            if record is None:
                self.violation(run, f"focus.json is not a whole record as the app writes one: "
                                    f"{data[:300]!r}")
                # The next start must not use it; the soak goes on from that.
                self.unreadable = Unreadable("broken", data, NOT_A_RECORD, time.time())
                self.file_record = EMPTY
                return replaced
        self.file_record = record
        if trust_model:
            self.check_record(run, record, end, graceful)
        return replaced

    def check_record(self, run, record, end, graceful):
        """The file holds a record the run went through, and every change due by `end`."""
        held = [j for j, state in enumerate(run.states) if state == record]
        if not held:
            self.violation(run, f"focus.json holds {record}, which no change of the run made")
            return
        newest = held[-1]
        # The changes the file must hold: all that the tray showed GRACE before the end.
        due = [(t, j) for t, j in run.shown_at if graceful or t <= end - GRACE]
        if due and newest < due[-1][1]:
            t, j = due[-1]
            self.violation(run, f"focus.json holds {record}, but the tray showed "
                                f"{run.states[j]} {end - t:.3f} s before the "
                                f"{'SIGTERM' if graceful else 'kill'}")
            return
        if run.shown_at and newest < run.index:
            t = next(t for t, j in run.shown_at if j == run.index)
            self.stats["kills losing the newest shown change"] += 1
            self.lost_ages.append(end - t)

    @staticmethod
    def temporaries(names):
        return {name for name in names if name.startswith(("focus.json.tmp", "windows.json.tmp"))}

    def plant_leftover(self, config, number):
        """Now and then, what a crash in the middle of a save leaves: a half-written file
        under a temporary name (of this version or, as older ones named it, the fixed one).
        Most are dated two minutes back, for the next saves to remove; some are fresh, for
        saves to leave alone until they are a minute old."""
        if number % 20 == 10:
            name = "focus.json.tmp" if number % 40 == 10 else f"focus.json.tmp-{99990 + number}-0"
            age = 2 * STALE_AFTER
        elif number % 20 == 0:
            name, age = f"focus.json.tmp-{99990 + number}-0", 0
        else:
            return
        if name in self.leftovers:
            return
        path = os.path.join(self.config, name)
        with open(path, "w") as file:
            file.write('{\n  "areas": [\n    {\n      "na')
        if age:
            when = time.time() - age
            os.utime(path, (when, when))
        self.leftovers[name] = Leftover(os.stat(path).st_mtime, planted=True,
                                        present_from=time.time())
        self.stats["old leftovers planted" if age else "fresh leftovers planted"] += 1

    def plant_unreadable(self, config):
        """A few times over the soak, before a start: a focus file this version rejects."""
        if (self.unreadable is not None or not self.unreadable_plan
                or self.stats["kills"] < self.unreadable_plan[0]):
            return
        self.unreadable_plan.pop(0)
        kind = self.unreadable_kinds.pop()
        data, why = unreadable_file(kind, self.rng)
        with open(os.path.join(config, "focus.json"), "wb") as file:
            file.write(data)
        self.unreadable = Unreadable(kind, data, why, time.time())
        self.file_record = EMPTY
        self.stats["unreadable files planted"] += 1
        self.stats[f"unreadable: {kind}"] += 1

    def check_folder(self, run, config, names, graceful):
        leftovers = self.temporaries(names)
        kept = {name for name in names if KEPT_NAME.fullmatch(name)}
        others = names - leftovers - kept - set(SAVED_FILES)
        if others:
            self.violation(run, f"unexpected files in the config folder: {sorted(others)}")
        # The windows' zoom and size are saved as durably as the focus file: a kill leaves
        # the old or the new file whole.
        if "windows.json" in names:
            self.check_window_memory(run, os.path.join(config, "windows.json"))
        self.check_leftovers(run, config, leftovers, graceful)

    def check_leftovers(self, run, config, present, graceful):
        now = time.time()
        for name in sorted(set(self.leftovers) - present):
            leftover = self.leftovers.pop(name)
            # The app compares whole seconds: one 59.x s old may pass for a minute.
            if now - leftover.mtime < STALE_AFTER - 1:
                self.violation(run, f"{name} was removed {now - leftover.mtime:.1f} s after it "
                                    "was last written; one younger than a minute may be "
                                    "another process's save in flight")
            else:
                self.stats["planted leftovers removed" if leftover.planted
                           else "leftovers of kills removed"] += 1
        new = sorted(present - set(self.leftovers))
        for name in new:
            mtime = os.lstat(os.path.join(config, name)).st_mtime
            self.leftovers[name] = Leftover(mtime, planted=False, present_from=mtime)
        self.stats["temporary files left by a kill"] += len(new)
        self.max_leftovers = max(self.max_leftovers, len(present))
        # One writer saves both files in turn; only a save cut short leaves its file.
        if graceful and new:
            self.violation(run, f"the SIGTERM end left temporary files: {new}")
        elif len(new) > 1:
            self.violation(run, f"one end left {len(new)} temporary files: {new}")
        # Saves run one at a time, and each removes its file's old leftovers once it has
        # renamed: of two renames seen after a leftover was a minute old, the first one's
        # clean-up, which had to remove it, is over.
        for name, leftover in self.leftovers.items():
            owner = "windows.json" if name.startswith("windows.json") else "focus.json"
            due = [at for at in self.saves[owner]
                   if at >= max(leftover.mtime + STALE_AFTER + 1, leftover.present_from)]
            if len(due) >= 2 and name not in self.stale_reported:
                self.stale_reported.add(name)
                self.violation(run, f"{name}, last written {now - leftover.mtime:.0f} s ago, "
                                    f"outlived {len(due)} saves of {owner} made once it was "
                                    "a minute old")
            if leftover.planted and now - leftover.mtime < STALE_AFTER - 1:
                self.stats["saves that left a fresh leftover alone"] += len(run.saves[owner])
        # Within the last minute, one leftover for each kill at most.
        young = sorted(name for name, leftover in self.leftovers.items()
                       if not leftover.planted and leftover.mtime >= now - STALE_AFTER - 1)
        kills = sum(1 for at in self.kill_times if at >= now - STALE_AFTER - 1)
        if len(young) > kills:
            self.violation(run, f"temporary files pile up: {young} were written within the "
                                f"last minute, which saw {kills} kills")

    def check_kept(self, run, config, names):
        """The copies the app keeps of a focus file it could not use: each new one holds
        the file the run began from and is named for when the run started; every one seen
        stays as it was until three newer ones exist. Returns the new ones."""
        now = time.time()
        present = {name for name in names if name.startswith("focus.json.unreadable-")}
        new = sorted(present - set(self.kept))
        for name in new:
            path = os.path.join(config, name)
            status = os.lstat(path)
            with open(path, "rb") as file:
                data = file.read()
            self.kept[name] = Kept(data, status.st_ino, status.st_mtime_ns)
            planted = run.unreadable
            if planted is None or data != planted.data:
                self.violation(run, f"{name} appeared, holding {data[:100]!r}, which is not a "
                                    "file the run began from")
                continue
            match = KEPT_NAME.fullmatch(name)
            earliest = time.strftime("%Y%m%d-%H%M%SZ", time.gmtime(planted.planted_at - 1))
            latest = time.strftime("%Y%m%d-%H%M%SZ", time.gmtime(now + 1))
            if not match or not earliest <= match[1] <= latest:
                self.violation(run, f"{name} is not named for the time of the start in UTC, "
                                    f"between {earliest} and {latest}")
        for name, kept in self.kept.items():
            if name in self.kept_gone or name in new:
                continue
            if name not in present:
                self.kept_gone.add(name)
                newer = sorted(other for other in present if other > name)
                if len(newer) < KEPT_COPIES:
                    self.violation(run, f"the kept {name} is gone; newer kept copies: {newer}")
                else:
                    self.stats["kept copies removed behind three newer ones"] += 1
                continue
            path = os.path.join(config, name)
            status = os.lstat(path)
            with open(path, "rb") as file:
                data = file.read()
            if data != kept.data or (status.st_ino, status.st_mtime_ns) != (kept.inode,
                                                                            kept.mtime_ns):
                self.violation(run, f"the kept {name} was rewritten: it holds {data[:100]!r}")
                self.kept[name] = Kept(data, status.st_ino, status.st_mtime_ns)
        self.stats["checks of kept copies"] += len(present)
        return new

    def check_notices(self, run, new_kept, replaced):
        """What the app says on standard error of a focus file it could not use."""
        config = self.config
        refusals = [line for line in run.notices if " is not used: " in line]
        kept_lines = [line for line in run.notices if "could not use is kept as" in line]
        planted = run.unreadable
        if planted is None:
            for line in refusals + kept_lines:
                self.violation(run, f"a start from a file the app wrote said: {line}")
            return
        # Killed before it read the file: nothing to say yet.
        if run.client is None and not refusals:
            return
        refusal = (re.escape(f"quillora-desktop: {config}/focus.json is not used: {planted.why}. "
                             f"It will be kept as {config}/")
                   + r"(focus\.json\.unreadable-\d{8}-\d{6}Z) before anything replaces it\.")
        announced = [re.fullmatch(refusal, line) for line in refusals]
        if len(announced) != 1 or not announced[0]:
            self.violation(run, f"a start from a file it cannot read ({planted.kind}) said "
                                f"{refusals}, not one line that it is not used because "
                                f"{planted.why!r}")
            return
        announced = announced[0][1]
        self.stats["starts that said why the file is not used"] += 1
        said = []
        for line in kept_lines:
            match = re.fullmatch(re.escape("quillora-desktop: the focus file it could not use is "
                                           f"kept as {config}/") + r"(\S+)", line)
            name = match[1] if match else None
            said.append(name)
            if name is None or not (name == announced or name.startswith(announced + "-")) \
                    or name not in self.kept:
                self.violation(run, f"it said {line!r}, having announced {announced}; kept "
                                    f"copies: {sorted(self.kept)}")
        if len(said) > 1:
            self.violation(run, f"the file was kept more than once in one run: {said}")
        # The line comes before the save that replaces focus.json; a kill may fall between
        # the keeping and the line, but not between the line and the replacement.
        if replaced and not set(said) & set(new_kept):
            self.violation(run, f"focus.json was replaced, kept as {new_kept}, but the app "
                                f"said {said}")

    def check_window_memory(self, run, path):
        with open(path, "rb") as file:
            data = file.read()
        try:
            value = json.loads(data.decode("utf-8"))
            whole = isinstance(value, dict) and isinstance(value.get("windows"), dict)
        except (UnicodeDecodeError, ValueError):
            whole = False
        if not whole:
            self.violation(run, f"windows.json is not a whole record: {data[:300]!r}")

    def wait_for_helpers(self, run, helpers):
        """The web engine's processes end by themselves once the app is gone."""
        started = time.monotonic()
        alive = helpers
        while alive and time.monotonic() - started < 15:
            alive = [(pid, start) for pid, start in alive
                     if start and (now := process_start(pid)) and now[1] == start[1]
                     and now[0] != "Z"]
            if alive:
                time.sleep(0.05)
        self.helper_wait = max(self.helper_wait, time.monotonic() - started)
        if alive:
            self.violation(run, f"helper processes {[pid for pid, _ in alive]} outlived the app "
                                "by 15 s; ending them")
            for pid, _ in alive:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass

    # -- the whole soak ----------------------------------------------------------------

    def run(self):
        started = time.monotonic()
        number = 0
        while self.stats["kills"] < self.args.kills:
            number += 1
            self.one_run(number)
            kills = self.stats["kills"]
            if self.args.term_every and kills % self.args.term_every == 0:
                number += 1
                self.one_run(number, graceful=True)
            if kills % 50 == 0 or self.args.verbose:
                print(f"[{time.monotonic() - started:7.1f} s] {self.stats['kills']} kills, "
                      f"{len(self.violations)} violations", flush=True)
        # The last kill's file is checked by one more start, which SIGTERM ends.
        self.one_run(number + 1, graceful=True, last=True)
        self.summary(time.monotonic() - started)

    def summary(self, elapsed):
        s = self.stats
        ages = sorted(self.lost_ages)
        times = sorted(self.register_times)
        print("\nkill soak summary")
        print(f"  seed                          {self.args.seed}")
        print(f"  kills (SIGKILL)               {s['kills']}  (before the tray was registered: "
              f"{s['kills before the tray']}, before the page loaded: "
              f"{s['kills before the page loaded']})")
        print(f"  SIGTERM ends                  {s['SIGTERM ends']}")
        print(f"  changes driven                {s['tray clicks'] + s['page commands']}  "
              f"(tray clicks {s['tray clicks']}, page commands {s['page commands']})")
        print(f"  changes shown                 {s['changes shown']}")
        print(f"  kills losing the newest shown change  {s['kills losing the newest shown change']}"
              + (f"  (shown {ages[0] * 1000:.0f} to {ages[-1] * 1000:.0f} ms before the kill)"
                 if ages else ""))
        print(f"  starts verified against file  {s['starts verified']}")
        print(f"  saves seen (focus / windows)  {s['saves of focus.json seen']} / "
              f"{s['saves of windows.json seen']}")
        print(f"  max temporary files present   {self.max_leftovers}  (left by kills: "
              f"{s['temporary files left by a kill']}, of which removed once a minute old: "
              f"{s['leftovers of kills removed']})")
        print(f"  planted temporary files       {s['old leftovers planted']} old, "
              f"{s['fresh leftovers planted']} fresh; removed once a minute old: "
              f"{s['planted leftovers removed']}; saves that left a fresh one alone: "
              f"{s['saves that left a fresh leftover alone']}")
        kinds = ", ".join(f"{key.partition(': ')[2]} {count}" for key, count in sorted(s.items())
                          if key.startswith("unreadable: "))
        print(f"  unreadable files planted      {s['unreadable files planted']}"
              + (f" ({kinds})" if kinds else "")
              + f"; starts that said why: {s['starts that said why the file is not used']}; "
              f"kept before focus.json was replaced: "
              f"{s['unreadable files kept before they were replaced']}")
        print(f"  kept copies                   {len(self.kept)} seen, "
              f"{len(self.kept) - len(self.kept_gone)} there at the end, checked "
              f"{s['checks of kept copies']} times (removed behind three newer ones: "
              f"{s['kept copies removed behind three newer ones']})")
        if times:
            print(f"  tray registered after start   median {times[len(times) // 2]:.2f} s, "
                  f"max {times[-1]:.2f} s")
        print(f"  longest wait for helpers      {self.helper_wait:.2f} s")
        print(f"  violations                    {len(self.violations)}")
        print(f"  elapsed                       {elapsed:.0f} s")

    def close(self):
        if self.app is not None and self.app.alive():
            self.app.process.kill()
            self.app.process.wait()
        self.watcher.stop()
        self.connection.close_sync(None)
        self.web.stop()
        if self.violations:
            print(f"the soak's folder is kept: {self.home}")
        else:
            shutil.rmtree(self.home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kills", type=int, default=1000, help="SIGKILLs to survive")
    parser.add_argument("--seed", type=int, default=None, help="random seed (printed)")
    parser.add_argument("--app", default=os.environ.get(
        "QUILLORA_E2E_APP", os.path.join(ROOT, "build/default/tests/e2e/quillora-desktop-e2e")),
        help="the test build quillora-desktop-e2e")
    parser.add_argument("--term-every", type=int, default=25,
                        help="an extra SIGTERM-ended run after every N kills (0: none)")
    parser.add_argument("--verbose", action="store_true", help="a progress line after each run")
    args = parser.parse_args()
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(2**32)
    args.app = os.path.abspath(args.app)
    if not os.access(args.app, os.X_OK):
        print(f"kill_soak: {args.app} is not the runnable test build", file=sys.stderr)
        return 2
    # The build's web-app address names the port the stand-in server must listen on.
    with open(args.app, "rb") as file:
        ports = {int(port) for port in re.findall(rb"http://127\.0\.0\.1:(\d+)", file.read())}
    if ports and PORT not in ports:
        print(f"kill_soak: {args.app} is built for port {min(ports)}, not {PORT}; set "
              f"QUILLORA_E2E_PORT={min(ports)}", file=sys.stderr)
        return 2
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("kill_soak: run me inside tests/support/desktop-session", file=sys.stderr)
        return 2
    with socket.socket() as probe:
        if probe.connect_ex(("127.0.0.1", PORT)) == 0:
            print(f"kill_soak: port {PORT} is in use (e2e tests running?); see --help for "
                  "a network namespace of its own", file=sys.stderr)
            return 2
    print(f"kill soak: {args.kills} kills, seed {args.seed}, app {args.app}, port {PORT}",
          flush=True)
    soak = Soak(args)
    try:
        soak.run()
    finally:
        soak.close()
    return 1 if soak.violations else 0


if __name__ == "__main__":
    sys.exit(main())
