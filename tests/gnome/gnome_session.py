"""What the GNOME Shell checks in this folder share: the processes they start and stop,
a private GNOME Shell 43 session (on X11 under Xvfb in tray_menu_gnome.py, on Wayland
headless in wayland_gnome.py) with Debian's AppIndicator extension and the probe
extension (shell-probe/), the app started with its own home and focus file, the tray
item's checks, and the frame every run goes through (subreaper, stopping every
descendant by PID, logs, timings, exit status 0 pass / 1 check failed / 2 session could
not run)."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
DEFAULT_APP = os.path.join(ROOT, "build", "default", "tests", "e2e", "quillora-desktop-e2e")

APPINDICATOR_UUID = "ubuntu-appindicators@ubuntu.com"
PROBE_UUID = "quillora-probe@tests.quillora.app"
PROBE_PATH = "/app/quillora/test/GnomeProbe"
PROBE_INTERFACE = "app.quillora.test.GnomeProbe"
INSTALL = ("apt-get install --no-install-recommends gnome-shell "
           "gnome-shell-extension-appindicator")

AREAS = ["Deep work", "Email", "Exercise"]
ROTATE = "Move through them automatically"
SCREEN = (1280, 800)

# Software GL makes the shell slow to start; every wait ends as soon as its condition
# holds.
SHELL_TIMEOUT = 90.0
ITEM_TIMEOUT = 60.0
TIMEOUT = 10.0

from outside_run import (App, CheckFailed, SetupError, descendants, log, stop,  # noqa: E402,F401
                         tail, take_charge_of_processes, wait_for)


# --- the session ---------------------------------------------------------------------

class Session:
    """Two private buses and GNOME Shell under a temporary HOME. Subclasses bring the
    display: shell_command(), before_shell(), after_shell(), click(), screenshot()."""

    session_type = None

    def __init__(self, workdir):
        self.workdir = workdir
        self.home = os.path.join(workdir, "shell-home")
        self.runtime = os.path.join(workdir, "runtime")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        self.shell_log = os.path.join(workdir, "gnome-shell.log")
        self.shell = None
        self.bus = None
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/sbin:/usr/bin:/sbin:/bin"),
            "LANG": "C.UTF-8",
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_SESSION_TYPE": self.session_type,
            "NO_AT_BRIDGE": "1",
        }

    def start(self):
        self.before_shell()
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self._start_bus()
        # Started after the display and the system bus are set: services it activates
        # inherit its environment.
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus()
        self._install_probe()
        self._configure()
        from gi.repository import Gio
        self.bus = Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        for attempt in (1, 2):
            with open(self.shell_log, "a", encoding="utf-8") as file:
                # Raised priority: on two shared cores with software GL, the app's WebKit
                # start-up starves the shell just when the item registers, which makes
                # the extension's start-up race (see Run.wait_for_item) about three times
                # as likely. Without root, nice says so and runs it as usual.
                self.shell = subprocess.Popen(["nice", "-n", "-10", *self.shell_command()],
                                              env=self.env, stdout=file,
                                              stderr=subprocess.STDOUT)
            try:
                state = wait_for(self._ready_state, SHELL_TIMEOUT,
                                 "GNOME Shell and its extensions")
                break
            except SetupError:
                # Now and then (once in some fifty starts under Xvfb) the shell dies of a
                # signal while starting; once is no verdict on anything.
                if attempt == 2 or self.shell.poll() is None or self.shell.returncode >= 0:
                    raise
                log(f"note: gnome-shell ended with status {self.shell.returncode} while "
                    "starting; starting it again")
        self.after_shell(state)
        if state["overview"]:
            # The shell starts in the overview; the desktop is what users see first.
            self.press_escape()
            wait_for(lambda: not self.state()["overview"], TIMEOUT, "the overview to close")

    def before_shell(self):
        pass

    def after_shell(self, state):
        pass

    def _start_bus(self):
        # --fork: the daemon is reparented to this process, its subreaper.
        result = subprocess.run(["dbus-daemon", "--session", "--fork", "--nopidfile",
                                 "--print-address=1"],
                                env=self.env, capture_output=True, text=True, check=True)
        return result.stdout.splitlines()[0]

    def _install_probe(self):
        target = os.path.join(self.env["XDG_DATA_HOME"], "gnome-shell", "extensions", PROBE_UUID)
        shutil.copytree(os.path.join(HERE, "shell-probe"), target)

    def settings(self):
        return [
            ("org.gnome.shell", "enabled-extensions", repr([APPINDICATOR_UUID, PROBE_UUID])),
            ("org.gnome.shell", "disable-user-extensions", "false"),
            # Menus appear at once, so screenshots never catch one half drawn.
            ("org.gnome.desktop.interface", "enable-animations", "false"),
        ]

    def _configure(self):
        for schema, key, value in self.settings():
            subprocess.run(["gsettings", "set", schema, key, value], env=self.env, check=True)

    def _ready_state(self):
        if self.shell.poll() is not None:
            raise SetupError(f"gnome-shell ended with status {self.shell.returncode}:\n"
                             + tail(self.shell_log))
        try:
            state = self.state()
        except Exception:  # the shell, or the probe, is not on the bus yet
            return None
        return None if state["startingUp"] else state

    def probe(self, method, parameters=None, reply_type=None):
        from gi.repository import Gio
        reply = self.bus.call_sync("org.gnome.Shell", PROBE_PATH, PROBE_INTERFACE, method,
                                   parameters, reply_type, Gio.DBusCallFlags.NONE, 20000, None)
        return reply.unpack() if reply is not None else None

    def state(self):
        """What the probe extension reports: see shell-probe/extension.js."""
        return json.loads(self.probe("State")[0])

    def dropped_item(self, pid):
        """Whether the extension gave up on the item of process `pid`: it dropped the
        item, or kept it without the Id and Menu it needs to show it (its wording)."""
        name = f"org.kde.StatusNotifierItem-{pid}-"
        with open(self.shell_log, encoding="utf-8", errors="replace") as file:
            text = file.read()
        return (f"While initalizing proxy for {name}" in text or
                f"{name}1, Impossible to get basic properties" in text)

    def watcher_items(self):
        from gi.repository import GLib, Gio
        reply = self.bus.call_sync(
            "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
            "org.freedesktop.DBus.Properties", "Get",
            GLib.Variant("(ss)", ("org.kde.StatusNotifierWatcher",
                                  "RegisteredStatusNotifierItems")),
            None, Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack()[0]

    def stop(self):
        if self.shell is not None and self.shell.poll() is None:
            stop([self.shell.pid])


# --- the tray item's checks ----------------------------------------------------------

CHECK_ITEMS = AREAS + [ROTATE]


def our_indicator(state):
    """The top-bar item whose menu holds the areas, once it is drawn."""
    for indicator in state["indicators"]:
        labels = [entry["label"] for entry in indicator["items"]]
        if indicator["visible"] and indicator["mapped"] and all(a in labels for a in AREAS):
            return indicator
    return None


def item(indicator, label):
    return next(entry for entry in indicator["items"] if entry["label"] == label)


def checked(indicator):
    """The check items on which the extension draws a check mark."""
    return [label for label in CHECK_ITEMS if item(indicator, label)["ornament"] == "check"]


def describe(indicator):
    return "; ".join(f"{label!r}: mark {item(indicator, label)['mark']!r}, toggle-state "
                     f"{item(indicator, label)['toggleState']}" for label in CHECK_ITEMS)


def menu_laid_out(indicator):
    return indicator is not None and indicator["menuOpen"] and all(
        item(indicator, label)["mapped"] and item(indicator, label)["box"][2] > 0
        for label in AREAS)


def menu_region(indicator):
    """The top right of the screen down to below the open menu, as (x, y, w, h)."""
    menu_x, menu_y, _, menu_height = indicator["menuBox"]
    left = max(0, min(menu_x, indicator["box"][0]) - 24)
    bottom = min(SCREEN[1], menu_y + menu_height + 24)
    return (left, 0, SCREEN[0] - left, bottom)


class Run:
    def __init__(self, session, app):
        self.session = session
        self.app = app
        self.results = []

    def indicator(self):
        self.app.check_running()
        return our_indicator(self.session.state())

    def until(self, condition, timeout):
        """The indicator once condition(indicator) holds, else as it is at the end."""
        deadline = time.monotonic() + timeout
        while True:
            indicator = self.indicator()
            if (indicator and condition(indicator)) or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        if indicator is None:
            raise CheckFailed(f"the extension shows no item with the areas {AREAS} in its "
                              f"menu; items registered with the watcher: "
                              f"{self.session.watcher_items()}")
        return indicator

    def check(self, name, passed, detail):
        self.results.append(passed)
        log(f"{'PASS' if passed else 'FAIL'}: {name}: {detail}")
        return passed

    def check_shows(self, when, indicator, current):
        self.check(f"top-bar label {when}", indicator["label"] == current,
                   f"expected {current!r}, shows {indicator['label']!r}")
        marked = checked(indicator)
        self.check(f"check mark {when}", marked == [current],
                   f"expected on {[current]}, drawn on {marked} ({describe(indicator)})")

    def wait_for_item(self):
        """The app's item once drawn. The extension (Debian's version 46) can lose an
        item for good right after it registers: when its name watcher reports the
        item's bus name only after the item's properties have arrived, it clears the Id
        and Menu it has just read, and re-reading them throws on the empty value. That
        race is the host's, and a user gets past it by starting the app again; so does
        this test, at most twice, and says so."""
        for attempt in range(3):
            if attempt:
                log("note: the AppIndicator extension lost the item while reading it "
                    "('Argument two may not be null' in its log); starting the app again")
                self.app.stop()
                self.app.start()
            deadline = time.monotonic() + ITEM_TIMEOUT
            while not self.session.dropped_item(self.app.process.pid):
                indicator = self.indicator()
                if indicator:
                    return indicator
                if time.monotonic() > deadline:
                    raise CheckFailed(
                        f"the extension shows no item with the areas {AREAS} in its menu; "
                        f"items registered with the watcher: {self.session.watcher_items()}")
                time.sleep(0.1)
        raise CheckFailed("the AppIndicator extension lost the item three times in a row")

    def open_menu(self, indicator):
        self.session.click(indicator["box"])
        opened = self.until(menu_laid_out, TIMEOUT)
        if not menu_laid_out(opened):
            raise CheckFailed("clicking the item in the top bar did not open its menu")
        # The layout update that AboutToShow may bring lands first.
        time.sleep(0.5)
        return self.until(lambda _: True, TIMEOUT)

    def choose(self, label, closed=lambda _: True):
        """Opens the menu and clicks the entry `label`, as a user would; returns the
        indicator once the menu has closed and `closed(indicator)` holds."""
        indicator = self.open_menu(self.until(lambda _: True, TIMEOUT))
        self.session.click(item(indicator, label)["box"])
        indicator = self.until(lambda i: not i["menuOpen"] and closed(i), TIMEOUT)
        if indicator["menuOpen"]:
            raise CheckFailed(f"clicking {label!r} did not activate it: the menu stayed open")
        time.sleep(0.6)  # past the double-click time, so the next click stands alone
        return indicator

    def check_tray_menu(self, lap):
        """The item with its label and check mark; the second area chosen from its menu.
        Returns the indicator with its menu open again, for a screenshot before
        check_shows(..., AREAS[1])."""
        indicator = self.wait_for_item()
        lap("item shown")
        self.check("the extension shows the item", True, indicator["id"])
        self.check_shows("before the change", indicator, AREAS[0])
        self.choose(AREAS[1], lambda i: i["label"] == AREAS[1])
        lap("second area chosen")
        self.open_menu(self.until(lambda _: True, TIMEOUT))
        indicator = self.until(lambda i: menu_laid_out(i) and checked(i) == [AREAS[1]], 5.0)
        lap("menu open again")
        return indicator


# --- the frame of a run --------------------------------------------------------------

def missing_tools(tools):
    """The report of what is not installed, or None."""
    missing = [tool for tool in ("gnome-shell", "dbus-daemon", "gsettings", *tools)
               if shutil.which(tool) is None]
    extension = f"/usr/share/gnome-shell/extensions/{APPINDICATOR_UUID}"
    return missing or (None if os.path.isdir(extension) else [extension])


def main(arguments, run, tools, packages):
    """Runs run(arguments, workdir, timings), which returns the checks' results, in the
    frame every check here shares; returns the exit status."""
    arguments.app = os.path.abspath(arguments.app)
    missing = missing_tools(tools)
    if missing:
        log(f"ERROR: missing {missing}; install with: {INSTALL} {packages}")
        return 2
    versions = subprocess.run(["dpkg-query", "-W", "gnome-shell",
                               "gnome-shell-extension-appindicator"],
                              capture_output=True, text=True).stdout.split("\n")
    log("using " + ", ".join(line.replace("\t", " ") for line in versions if line))
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        if os.environ.get(name) is not None:
            log(f"note: {name} is set; the script ignores it and runs its own session")

    take_charge_of_processes()

    started = time.monotonic()
    timings = []
    workdir = tempfile.mkdtemp(prefix="quillora-gnome-")
    status = 2
    try:
        results = run(arguments, workdir, timings)
        status = 0 if all(results) else 1
        log(f"{'OK' if all(results) else 'FAILED'}: {results.count(True)} checks passed, "
            f"{results.count(False)} failed")
    except (CheckFailed, SetupError) as error:
        status = 1 if isinstance(error, CheckFailed) else 2
        log(f"{'FAIL' if status == 1 else 'ERROR'}: {error}")
        for name in ("gnome-shell.log", "app.log"):
            log(f"{name} (last lines):\n" + tail(os.path.join(workdir, name)))
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)  # the clean-up runs to its end
        stop(descendants(os.getpid()))
        if arguments.logs:
            os.makedirs(arguments.logs, exist_ok=True)
            for name in ("gnome-shell.log", "app.log"):
                if os.path.exists(os.path.join(workdir, name)):
                    shutil.copy(os.path.join(workdir, name), arguments.logs)
        shutil.rmtree(workdir, ignore_errors=True)
        for name, seconds in timings:
            log(f"  {seconds:6.1f} s  {name}")
        log(f"total {time.monotonic() - started:.1f} s")
    return status


def add_common_arguments(parser):
    parser.add_argument("--app", default=DEFAULT_APP, help="the app's test build")
    parser.add_argument("--logs", help="a folder to keep gnome-shell.log and app.log in")
