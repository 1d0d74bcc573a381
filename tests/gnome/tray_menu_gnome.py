#!/usr/bin/python3
"""The app's tray item in GNOME Shell 43 with Debian's AppIndicator extension
(ubuntu-appindicators@ubuntu.com): the item shows with its label, and choosing another
focus area from its menu moves the check mark and the label there.

Run as root on Debian 12, outside any desktop session (it makes its own), from the
repository's top folder:

    apt-get install --no-install-recommends gnome-shell gnome-shell-extension-appindicator
    /usr/bin/python3 tests/gnome/tray_menu_gnome.py docs/screenshots/tray-menu-gnome.png

It also needs Xvfb, dbus-daemon, xdotool, ImageMagick's `import` and python3-gi, which
the project's end-to-end tests already install. Optional: `--app PATH` (the test build;
build/default/tests/e2e/quillora-desktop-e2e by default), `--logs DIR` (keeps the
shell's and the app's output there).

What it does: starts Xvfb, a private session bus and a private system bus (the shell
stops without a login manager to talk to), then GNOME Shell on X11 with the
AppIndicator extension and this folder's read-only probe extension (shell-probe/),
all under a temporary HOME; starts the app with three areas, the first current; clicks
the item in the top bar and then the second area with xdotool, as a user would; opens
the menu again and reads, through the probe, what the extension draws: the check marks
and the label. The screenshot is the top right of the screen with that menu open, taken
before the last checks, so also when they fail. Lines starting "note:" tell of a host
failure it got past by starting the shell or the app again. Every process it starts,
and any process those start, is stopped by PID at the end (it makes itself their
subreaper). Exit status: 0 when every check passes, 1 when one fails, 2 when the
session or the app cannot be run."""

import argparse
import ctypes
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
DEFAULT_APP = os.path.join(ROOT, "build", "default", "tests", "e2e", "quillora-desktop-e2e")

APPINDICATOR_UUID = "ubuntu-appindicators@ubuntu.com"
PROBE_UUID = "quillora-probe@tests.quillora.app"
PROBE_PATH = "/app/quillora/test/GnomeProbe"
PROBE_INTERFACE = "app.quillora.test.GnomeProbe"
IDENTIFIER = "app.quillora.desktop"

AREAS = ["Deep work", "Email", "Exercise"]
ROTATE = "Move through them automatically"
SCREEN = (1280, 800)

# Software GL under Xvfb makes the shell slow to start; every wait ends as soon as its
# condition holds.
SHELL_TIMEOUT = 90.0
ITEM_TIMEOUT = 60.0
TIMEOUT = 10.0

PR_SET_CHILD_SUBREAPER = 36


class SetupError(Exception):
    """The session could not be brought up, or the app not started: nothing was tested."""


class CheckFailed(Exception):
    """A check that the rest of the run depends on failed."""


def log(message):
    print(message, flush=True)


def wait_for(condition, timeout, what):
    """Polls condition() until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise SetupError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(0.1)


def tail(path, lines=25):
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            return "".join(file.readlines()[-lines:])
    except FileNotFoundError:
        return "(no log)\n"


# --- processes -----------------------------------------------------------------------

def descendants(root):
    """PIDs of every live process below `root`, children first."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as file:
                fields = file.read().rpartition(")")[2].split()
        except OSError:
            continue
        if fields and fields[0] != "Z":
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, queue = [], [root]
    while queue:
        for child in children.get(queue.pop(0), []):
            found.append(child)
            queue.append(child)
    return found


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8", errors="replace") as file:
            return file.read().rpartition(")")[2].split()[0] != "Z"
    except OSError:
        return False


def reap():
    """Collects exited children, including orphans handed to this subreaper."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def stop(pids, timeout=10.0):
    """SIGTERM, then SIGKILL for whatever is left after `timeout`."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and any(alive(pid) for pid in pids):
        reap()
        time.sleep(0.1)
    for pid in pids:
        if alive(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    reap()


# --- the session ---------------------------------------------------------------------

class Session:
    """Xvfb, two private buses and GNOME Shell under a temporary HOME."""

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
            "XDG_SESSION_TYPE": "x11",
            "NO_AT_BRIDGE": "1",
        }

    def start(self):
        self._start_xvfb()
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self._start_bus()
        # Started after DISPLAY and the system bus are set: services it activates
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
                self.shell = subprocess.Popen(
                    ["nice", "-n", "-10", "gnome-shell", "--x11", "--replace", "--sm-disable"],
                    env=self.env, stdout=file, stderr=subprocess.STDOUT)
            try:
                state = wait_for(self._ready_state, SHELL_TIMEOUT,
                                 "GNOME Shell and its extensions")
                break
            except SetupError:
                # Now and then (once in some fifty starts here) the shell dies of a signal
                # while starting under Xvfb; once is no verdict on anything.
                if attempt == 2 or self.shell.poll() is None or self.shell.returncode >= 0:
                    raise
                log(f"note: gnome-shell ended with status {self.shell.returncode} while "
                    "starting; starting it again")
        if state["overview"]:
            # The shell starts in the overview; the desktop is what users see first.
            subprocess.run(["xdotool", "key", "Escape"], env=self.env, check=True)
            wait_for(lambda: not self.state()["overview"], TIMEOUT, "the overview to close")

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        width, height = SCREEN
        # GLX for mutter's compositor (Mesa's software renderer). -noreset: a server that
        # resets when its last client leaves refuses whoever connects during the reset.
        with open(os.path.join(self.workdir, "xvfb.log"), "w", encoding="utf-8") as xvfb_log:
            subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                              f"{width}x{height}x24", "+extension", "GLX", "-nolisten", "tcp",
                              "-noreset"],
                             pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=xvfb_log)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise SetupError("Xvfb did not start:\n" + tail(os.path.join(self.workdir, "xvfb.log")))
        self.env["DISPLAY"] = f":{number}"

    def _start_bus(self):
        # --fork: the daemon is reparented to this process, its subreaper.
        result = subprocess.run(["dbus-daemon", "--session", "--fork", "--nopidfile",
                                 "--print-address=1"],
                                env=self.env, capture_output=True, text=True, check=True)
        return result.stdout.splitlines()[0]

    def _install_probe(self):
        target = os.path.join(self.env["XDG_DATA_HOME"], "gnome-shell", "extensions", PROBE_UUID)
        shutil.copytree(os.path.join(HERE, "shell-probe"), target)

    def _configure(self):
        settings = [
            ("org.gnome.shell", "enabled-extensions", repr([APPINDICATOR_UUID, PROBE_UUID])),
            ("org.gnome.shell", "disable-user-extensions", "false"),
            # Menus appear at once, so screenshots never catch one half drawn.
            ("org.gnome.desktop.interface", "enable-animations", "false"),
        ]
        for schema, key, value in settings:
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

    def state(self):
        """What the probe extension reports: see shell-probe/extension.js."""
        from gi.repository import Gio
        reply = self.bus.call_sync("org.gnome.Shell", PROBE_PATH, PROBE_INTERFACE, "State",
                                   None, None, Gio.DBusCallFlags.NONE, 5000, None)
        return json.loads(reply.unpack()[0])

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

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True)

    def click(self, box):
        x, y, width, height = box
        self.xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2))
        time.sleep(0.3)  # the shell sees the pointer enter before the press
        self.xdotool("click", "1")

    def screenshot(self, path, region):
        x, y, width, height = region
        directory = os.path.dirname(os.path.abspath(path))
        os.makedirs(directory, exist_ok=True)
        partial = os.path.join(self.workdir, "screenshot.png")
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                        "+repage", partial], env=self.env, check=True)
        shutil.copyfile(partial, path)

    def stop(self):
        if self.shell is not None and self.shell.poll() is None:
            stop([self.shell.pid])


class App:
    """The test build with its own home and focus file."""

    def __init__(self, path, workdir, session_env):
        self.home = os.path.join(workdir, "app-home")
        config_dir = os.path.join(self.home, "config", IDENTIFIER)
        os.makedirs(config_dir)
        record = {"areas": [{"name": name} for name in AREAS], "current": 0, "rotate": False}
        with open(os.path.join(config_dir, "focus.json"), "w", encoding="utf-8") as file:
            json.dump(record, file)
        self.path = path
        self.log = os.path.join(workdir, "app.log")
        self.env = dict(session_env, HOME=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        GDK_BACKEND="x11")
        self.process = None

    def start(self):
        # Others rebuild this binary; it may be missing for a moment.
        wait_for(lambda: os.access(self.path, os.X_OK), 120, f"{self.path} to exist")
        with open(self.log, "w", encoding="utf-8") as file:
            self.process = subprocess.Popen([self.path], env=self.env, stdout=file,
                                            stderr=subprocess.STDOUT)

    def check_running(self):
        if self.process.poll() is not None:
            raise CheckFailed(f"the app ended with status {self.process.returncode}")

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            stop([self.process.pid])


# --- the checks ----------------------------------------------------------------------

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
        return opened


def run(arguments, workdir, timings):
    started = time.monotonic()

    def lap(name):
        timings.append((name, time.monotonic() - started))

    session = Session(workdir)
    app = None
    try:
        session.start()
        lap("GNOME Shell up")
        app = App(arguments.app, workdir, session.env)
        app.start()
        test = Run(session, app)

        indicator = test.wait_for_item()
        lap("item shown")
        test.check("the extension shows the item", True, indicator["id"])
        test.check_shows("before the change", indicator, AREAS[0])

        # As a user: click the item, then the second area.
        indicator = test.open_menu(indicator)
        time.sleep(0.5)  # the layout update that AboutToShow may bring lands first
        indicator = test.until(lambda _: True, TIMEOUT)
        session.click(item(indicator, AREAS[1])["box"])
        if test.until(lambda i: i["label"] == AREAS[1] and not i["menuOpen"],
                      TIMEOUT)["menuOpen"]:
            raise CheckFailed(f"clicking {AREAS[1]!r} did not activate it: the menu stayed open")
        lap("second area chosen")

        time.sleep(0.6)  # past the double-click time, so the next click stands alone
        indicator = test.open_menu(test.until(lambda _: True, TIMEOUT))
        indicator = test.until(lambda i: menu_laid_out(i) and checked(i) == [AREAS[1]], 5.0)
        lap("menu open again")

        menu_x, menu_y, _, menu_height = indicator["menuBox"]
        left = max(0, min(menu_x, indicator["box"][0]) - 24)
        bottom = min(SCREEN[1], menu_y + menu_height + 24)
        session.screenshot(arguments.screenshot, (left, 0, SCREEN[0] - left, bottom))
        log(f"screenshot of the open menu: {arguments.screenshot}")

        test.check_shows("after choosing the second area", indicator, AREAS[1])
        session.xdotool("key", "Escape")
        lap("checks done")
        return test.results
    finally:
        if app is not None:
            app.stop()
        session.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("screenshot", help="where to save the screenshot of the open menu")
    parser.add_argument("--app", default=DEFAULT_APP, help="the app's test build")
    parser.add_argument("--logs", help="a folder to keep gnome-shell.log and app.log in")
    arguments = parser.parse_args()
    arguments.app = os.path.abspath(arguments.app)
    missing = [tool for tool in ("gnome-shell", "Xvfb", "dbus-daemon", "gsettings", "xdotool",
                                 "import") if shutil.which(tool) is None]
    extension = f"/usr/share/gnome-shell/extensions/{APPINDICATOR_UUID}"
    if missing or not os.path.isdir(extension):
        log(f"ERROR: missing {missing or extension}; install with: apt-get install "
            "--no-install-recommends gnome-shell gnome-shell-extension-appindicator "
            "xvfb xdotool imagemagick")
        return 2
    versions = subprocess.run(["dpkg-query", "-W", "gnome-shell",
                               "gnome-shell-extension-appindicator"],
                              capture_output=True, text=True).stdout.split("\n")
    log("using " + ", ".join(line.replace("\t", " ") for line in versions if line))
    if os.environ.get("DISPLAY") is not None:
        log("note: DISPLAY is set; the script ignores it and runs its own session")

    # Orphans of the processes started here (forked buses, services they activate)
    # become this process's children, so they can be found and stopped by PID.
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        log("cannot become a subreaper; stray processes may outlive the script")
    # SIGTERM ends the run through the same clean-up as a failed check.
    def terminated(*_):
        raise SetupError("stopped by SIGTERM before the checks finished")
    signal.signal(signal.SIGTERM, terminated)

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


if __name__ == "__main__":
    sys.exit(main())
