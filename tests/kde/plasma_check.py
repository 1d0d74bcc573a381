#!/usr/bin/python3
"""The app in KDE Plasma 5.27 (Debian 12's), headless: the tray item in Plasma's system
tray (icon, tooltip, menu, a change of focus area through the menu) on Plasma's X11
session, and the focus overlay as a layer surface on KWin's Wayland compositor (above a
full-screen window, on every virtual desktop, under it once "stay on top" is off).

Run as root on Debian 12, outside any desktop session (it makes its own), from the
repository's top folder, with the test build built (cmake --preset default && cmake
--build --preset default):

    /usr/bin/python3 tests/kde/plasma_check.py --install docs/screenshots

`--install` first installs what it needs with apt-get (about 320 packages, 226 MB to
download, on a machine with the project's build dependencies; see PACKAGES below);
without it the script only says what is missing. It also needs what the
project's end-to-end tests already install (Xvfb, dbus-daemon, xdotool, x11-utils,
ImageMagick, python3-gi with AT-SPI). Optional: `--app PATH` (the test build;
build/default/tests/e2e/quillora-desktop-e2e by default), `--logs DIR` (keeps every
program's output there), `--only tray` or `--only overlay` (one half).

What it does. Run as root, it first moves itself into a network namespace of its own
(loopback only), so its stand-in web app (tests/e2e/app_harness.py's,
on the port the test build names) never meets an end-to-end test's. Then:

- The tray, on X11: Xvfb, private session and system buses, kwin_x11, kded5 and
  plasmashell (its accessibility bridge on) under a temporary HOME, Plasma's default
  panel. It starts the app with three areas, the first current, and finds the item in the
  panel through AT-SPI (the button Plasma makes for it, named by the item's Title and
  described by its tooltip text). Checks: Plasma draws the item's icon (pixels of the
  icon's own colour in the button); its tooltip shows the item's tooltip title and text
  (hovered with xdotool, read over AT-SPI); a left click opens the menu; the menu opens
  (right click when the left one did not); a click on the second area makes it current
  (focus.json, the item's XAyatanaLabel, the tooltip text); opened again, the check mark
  is on that area alone. The menu (a QMenu of Plasma's, which AT-SPI does not show) is
  read from its pixels: each row's place from the highlight that the Down key moves
  over it, each check mark from the Breeze check box's blue frame.
- The overlay, on Wayland: kwin_wayland --virtual with two virtual desktops and a
  private session bus, run from a copy (the installed binary carries a file capability,
  which this machine refuses to execute), with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1
  so that KWin's org.kde.KWin.ScreenShot2 serves this script. The app runs as a native
  Wayland client; tests/e2e/cover_window.py is made full-screen by a KWin script, the
  overlay is opened through the launcher action, and pixels are read from KWin's own
  screenshots as tests/e2e/wayland_overlay_test.py reads grim's under Sway: the overlay's
  page colour above the full-screen window, on the second virtual desktop too (switched
  through org.kde.KWin /KWin), and not among KWin's windows. "Stay on top" is turned off
  from the app's own page (set_stay_on_top): while the overlay is shown (a note says
  what became of it), then, in a second run of the app, before it is shown, where the
  cover's colour must be in its corner; turned on again, the overlay must come back up
  (KWin 5.27 restacks a shown layer surface only when it is mapped again, which the app
  does for a change of layer).

Screenshots go to OUT_DIR as plasma-tray-tooltip.png, plasma-tray-menu.png (the menu
open again after the change), plasma-overlay-above-full-screen.png,
plasma-overlay-other-desktop.png and plasma-overlay-turned-off.png, each taken before
the checks on it, so also when they fail. Lines starting "note:" tell what was seen
that is no check (what Plasma leaves out, how the run went on). Every process
it starts, and any process those start, is stopped by PID at the end (it makes itself
their subreaper). Exit status: 0 when every check passes, 1 when one fails, 2 when a
session or the app cannot be run."""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
E2E = os.path.join(ROOT, "tests", "e2e")
DEFAULT_APP = os.path.join(ROOT, "build", "default", "tests", "e2e", "quillora-desktop-e2e")
sys.path.insert(0, E2E)
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))

from app_harness import (FOCUS_TITLE, MAIN_TITLE, PORT, WebApp,  # noqa: E402
                         bridge_page, is_mapped)
from outside_run import (App, CheckFailed, SetupError, descendants, log,  # noqa: E402
                         private_network, start_xvfb, stop, tail, take_charge_of_processes,
                         wait_for)

# The setup page is the bridge runner, through which the web app turns "stay on top".
SETUP = {"QUILLORA_E2E_SETUP_PAGE": bridge_page("setup")}
from wayland_overlay_test import (COVER, IN_OVERLAY, OUTSIDE, OVERLAY,  # noqa: E402
                                  coloured_page)

PACKAGES = ["kwin-x11", "kwin-wayland", "plasma-workspace", "plasma-desktop",
            # the end-to-end tests' tools, here for a machine without them
            "xvfb", "xdotool", "x11-utils", "imagemagick", "dbus", "python3-gi",
            "gir1.2-atspi-2.0", "at-spi2-core"]
TOOLS = ["kwin_x11", "kwin_wayland", "plasmashell", "kded5", "Xvfb", "dbus-daemon", "xdotool",
         "xwininfo", "xprop", "import", "convert"]

AREAS = ["Deep work", "Email", "Exercise"]
ROTATE = "Move through them automatically"
SCREEN = (1280, 800)

SESSION_TIMEOUT = 90.0  # software GL on two shared cores: plasmashell takes 10 to 30 s
START_TIMEOUT = 60.0
TIMEOUT = 10.0

def poll(condition, timeout):
    """condition()'s first true value within `timeout`, else its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.1)


# --- pictures ------------------------------------------------------------------------

class Picture:
    """RGB pixels, row by row."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def at(self, x, y):
        index = (y * self.width + x) * 3
        return tuple(self.pixels[index:index + 3])

    def save(self, path, region=None):
        """Writes the picture (or `region`, x y width height) as PNG."""
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        header = b"P6\n%d %d\n255\n" % (self.width, self.height)
        crop = []
        if region is not None:
            x, y, width, height = region
            crop = ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
        subprocess.run(["convert", "ppm:-", *crop, path], input=header + bytes(self.pixels),
                       check=True)


def read_ppm(data):
    # "P6\n<width> <height>\n255\n" and the pixels, which may begin with bytes that look
    # like white space.
    magic, size, depth, pixels = data.split(b"\n", 3)
    if magic != b"P6" or depth != b"255":
        raise SetupError(f"not an 8-bit PPM: {data[:20]!r}")
    width, height = map(int, size.split())
    return Picture(width, height, pixels)


def near(colour, other, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, other))


# --- shared session parts -------------------------------------------------------------

def start_bus(env):
    """A private bus (the session bus's configuration, also when it stands in for the
    system bus). --fork: the daemon is reparented to this process, its subreaper."""
    result = subprocess.run(["dbus-daemon", "--session", "--fork", "--nopidfile",
                             "--print-address=1"],
                            env=env, capture_output=True, text=True, check=True)
    return result.stdout.splitlines()[0]


def connect(address):
    from gi.repository import Gio
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def call(bus, name, path, interface, method, arguments=None, reply_type=None, timeout=5000):
    from gi.repository import Gio, GLib
    reply = bus.call_sync(name, path, interface, method, arguments,
                          GLib.VariantType(reply_type) if reply_type else None,
                          Gio.DBusCallFlags.NONE, timeout, None)
    return reply.unpack() if reply is not None else None


def get_property(bus, name, path, interface, prop):
    from gi.repository import GLib
    return call(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", (interface, prop)), "(v)")[0]


def has_owner(bus, name):
    from gi.repository import GLib
    return call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)")[0]


def base_env(home, runtime):
    return {
        "PATH": os.environ.get("PATH", "/usr/sbin:/usr/bin:/sbin:/bin"),
        "LANG": "C.UTF-8",
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_RUNTIME_DIR": runtime,
        "NO_AT_BRIDGE": "1",
    }


class Checks:
    """Checks whose verdicts go to a list the run shares."""

    def __init__(self, results):
        self.results = results

    def check(self, name, passed, detail):
        self.results.append(bool(passed))
        log(f"{'PASS' if passed else 'FAIL'}: {name}: {detail}")
        return passed


# --- the tray, on Plasma's X11 session --------------------------------------------------

class PlasmaX11:
    """Xvfb, private session and system buses, kwin_x11, kded5 and plasmashell."""

    def __init__(self, workdir):
        self.workdir = workdir
        home = os.path.join(workdir, "plasma-home")
        runtime = os.path.join(workdir, "runtime-x11")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        self.env = dict(base_env(home, runtime), XDG_SESSION_TYPE="x11",
                        XDG_CURRENT_DESKTOP="KDE", KDE_FULL_SESSION="true",
                        KDE_SESSION_VERSION="5", DESKTOP_SESSION="plasma",
                        QT_QPA_PLATFORM="xcb")
        self.bus = None
        self.plasmashell = None

    def log_path(self, name):
        return os.path.join(self.workdir, f"{name}.log")

    def spawn(self, name, command, env=None):
        with open(self.log_path(name), "a", encoding="utf-8") as file:
            return subprocess.Popen(command, env=env or self.env, stdout=file,
                                    stderr=subprocess.STDOUT)

    def start(self):
        self._start_xvfb()
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = start_bus(self.env)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = start_bus(self.env)
        # xdotool, xwininfo (app_harness's helpers) and this process's AT-SPI client work
        # on this session.
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[name] = self.env[name]
        self.bus = connect(self.env["DBUS_SESSION_BUS_ADDRESS"])
        # The accessibility bus, before plasmashell starts, so its bridge finds it.
        call(self.bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
             reply_type="(s)", timeout=120_000)

        kwin = self.spawn("kwin_x11", ["kwin_x11", "--replace"])
        wait_for(lambda: self._check(kwin, "kwin_x11") and self._window_manager(),
                 SESSION_TIMEOUT, "kwin_x11 to manage the screen")
        self.spawn("kded5", ["kded5"])
        self.plasmashell = self.spawn(
            "plasmashell", ["plasmashell", "--no-respawn"],
            dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        wait_for(lambda: self._check(self.plasmashell, "plasmashell") and self._tray_ready(),
                 SESSION_TIMEOUT, "Plasma's panel with its system tray")

    def _start_xvfb(self):
        self.env["DISPLAY"] = start_xvfb(self.log_path("xvfb"), *SCREEN)

    def _check(self, process, name):
        if process.poll() is not None:
            raise SetupError(f"{name} ended with status {process.returncode}:\n"
                             + tail(self.log_path(name)))
        return True

    def _window_manager(self):
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                capture_output=True, text=True)
        return "window id" in result.stdout

    def _tray_ready(self):
        try:
            if not has_owner(self.bus, "org.kde.StatusNotifierWatcher"):
                return False
            if not get_property(self.bus, "org.kde.StatusNotifierWatcher",
                                "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                "IsStatusNotifierHostRegistered"):
                return False
        except Exception:  # the watcher is still starting
            return False
        return accessible_in_plasma(lambda node: described(node)[:2] ==
                                    ("push button", "Expand System Tray"))

    def item_name(self, pid):
        try:
            items = get_property(self.bus, "org.kde.StatusNotifierWatcher",
                                 "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                 "RegisteredStatusNotifierItems")
        except Exception:
            return None
        for entry in items:
            name, _, path = entry.partition("/")
            if f"-{pid}-" in name:
                return name, "/" + path
        return None

    def item_property(self, item, prop):
        name, path = item
        return get_property(self.bus, name, path, "org.kde.StatusNotifierItem", prop)

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True)

    def point(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y))
        time.sleep(0.3)  # Plasma sees the pointer enter before anything else

    def click(self, x, y, button=1):
        self.point(x, y)
        self.xdotool("click", str(button))

    def grab(self, region=None):
        x, y, width, height = region or (0, 0, *SCREEN)
        data = subprocess.run(["import", "-window", "root", "-crop",
                               f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "ppm:-"],
                              env=self.env, capture_output=True, check=True).stdout
        return read_ppm(data)


# AT-SPI: what Plasma's own accessibility bridge says of its panel and tooltips.

def atspi():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    return Atspi


def described(node):
    """(role name, name, description), or Nones for a node gone meanwhile."""
    from gi.repository import GLib
    try:
        return node.get_role_name(), node.get_name(), node.get_description()
    except GLib.Error:
        return None, None, None


def showing(node):
    from gi.repository import GLib
    Atspi = atspi()
    try:
        return node.get_state_set().contains(Atspi.StateType.SHOWING)
    except GLib.Error:
        return False


def extents(node):
    Atspi = atspi()
    box = node.get_extents(Atspi.CoordType.SCREEN)
    return box.x, box.y, box.width, box.height


def plasma_nodes():
    """Every node on screen in plasmashell's windows."""
    from gi.repository import GLib
    Atspi = atspi()
    desktop = Atspi.get_desktop(0)
    found = []

    def walk(node):
        found.append(node)
        try:
            count = node.get_child_count()
        except GLib.Error:
            return
        for index in range(count):
            child = node.get_child_at_index(index)
            if child is not None and showing(child):
                walk(child)

    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        try:
            if application is not None and application.get_name() == "plasmashell":
                walk(application)
        except GLib.Error:
            continue
    return found


def accessible_in_plasma(predicate):
    return next((node for node in plasma_nodes() if predicate(node)), None)


# The menu, read from its pixels.

def popup_menu_geometry():
    """(x, y, width, height) of the popup menu on screen, or None: menus are top-level
    windows the window manager does not manage, so they are looked for among the root's
    children (as app_harness.popup_menu_geometry does)."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True,
                          text=True).stdout
    for window in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.MULTILINE):
        kind = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"],
                              capture_output=True, text=True).stdout
        if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in kind and is_mapped(int(window, 16)):
            info = subprocess.run(["xwininfo", "-id", window], capture_output=True,
                                  text=True).stdout
            values = [re.search(rf"{label}:\s+(-?\d+)", info)
                      for label in ("Absolute upper-left X", "Absolute upper-left Y",
                                    "Width", "Height")]
            if all(values):
                return tuple(int(value.group(1)) for value in values)
    return None


def bluish(colour):
    red, green, blue = colour
    return blue - red > 30


def highlighted_rows(menu):
    """(top, bottom) of the band the keyboard highlight draws, read down a column right
    of every entry's text and left of the frame."""
    column = menu.width - 12
    rows = [y for y in range(menu.height) if bluish(menu.at(column, y))]
    return (rows[0], rows[-1]) if rows else None


def check_box_blue(menu, rows):
    """Pixels of the Breeze check box's blue frame (a checked box) in the band `rows`,
    left of the entry's text."""
    top, bottom = rows
    return sum(1 for y in range(top + 3, bottom - 2) for x in range(2, 40)
               if (lambda r, g, b: b > 200 and r < 120 and 120 < g < 215)(*menu.at(x, y)))


class TrayRun(Checks):
    def __init__(self, session, app, out_dir, results):
        super().__init__(results)
        self.session = session
        self.app = app
        self.out_dir = out_dir
        self.item = None
        self.icon_before = None

    def button(self):
        """The panel's button for the item: named by the item's Title and described by its
        tooltip text (the task manager's button for `main` has the same name)."""
        self.app.check_running()
        title = self.session.item_property(self.item, "Title")
        text = self.session.item_property(self.item, "ToolTip")[3]
        return accessible_in_plasma(lambda node: described(node) == ("push button", title, text))

    def icon_colour(self):
        """The commonest opaque colour of the biggest icon the item sends."""
        pixmaps = self.session.item_property(self.item, "IconPixmap")
        width, height, data = max(pixmaps, key=lambda pixmap: pixmap[0] * pixmap[1])
        counts = {}
        for index in range(0, width * height * 4, 4):
            alpha, red, green, blue = data[index:index + 4]  # ARGB, network byte order
            if alpha == 255:
                counts[(red, green, blue)] = counts.get((red, green, blue), 0) + 1
        return max(counts, key=counts.get)

    def wait_for_item(self):
        self.item = wait_for(lambda: self.app.check_running() or
                             self.session.item_name(self.app.process.pid), START_TIMEOUT,
                             "the item to register with Plasma's watcher", CheckFailed)
        return wait_for(self.button, START_TIMEOUT, "the item's button in Plasma's tray",
                        CheckFailed)

    def check_icon(self, button):
        x, y, width, height = extents(button)
        colour = self.icon_colour()
        counts = []

        def settled():  # Plasma fades a new item in
            picture = self.session.grab((x, y, width, height))
            counts.append(sum(1 for py in range(height) for px in range(width)
                              if near(picture.at(px, py), colour)))
            return len(counts) >= 3 and counts[-1] >= 40 and counts[-3:] == [counts[-1]] * 3

        poll(settled, TIMEOUT)
        drawn = counts[-1]
        self.icon_before = self.session.grab((x, y, width, height))
        self.check("Plasma draws the item's icon", drawn >= 40,
                   f"{drawn} pixels of the icon's colour #{'%02x%02x%02x' % colour} in the "
                   f"item's {width}x{height} button at {x},{y}")
        label = self.session.item_property(self.item, "XAyatanaLabel")
        log(f"note: the item's label (XAyatanaLabel {label!r}) is not drawn: Plasma shows "
            f"the icon alone, in a {width} px wide button")

    def check_tooltip(self, button, current, screenshot=None):
        title, text = self.session.item_property(self.item, "ToolTip")[2:4]
        x, y, width, height = extents(button)
        self.session.point(x + width // 2, y + height // 2)

        def tooltip():
            labels = [described(node)[1] for node in plasma_nodes()
                      if described(node)[0] == "label"]
            return title in labels and text in labels and labels

        shown = poll(tooltip, TIMEOUT)
        if screenshot:
            self.session.grab().save(screenshot, (SCREEN[0] - 480, SCREEN[1] - 220, 480, 220))
            log(f"screenshot of the tooltip: {screenshot}")
        self.check(f"tooltip with {AREAS[current]!r} current",
                   shown and f"\u25B8 {AREAS[current]}" in text,
                   f"Plasma shows {title!r} and {text!r}" if shown else
                   f"no tooltip with {title!r} and {text!r} within {TIMEOUT:.0f} s")
        self.session.point(SCREEN[0] // 2, SCREEN[1] // 3)  # the tooltip goes

    def open_menu(self, button, use_left):
        """Clicks the item; the menu's geometry (x, y, width, height) once it has settled,
        or None when no menu came."""
        x, y, width, height = extents(button)
        self.session.click(x + width // 2, y + height // 2, 1 if use_left else 3)
        seen = []

        def settled():
            seen.append(popup_menu_geometry())
            return seen[-1] is not None and len(seen) >= 3 and seen[-3:] == [seen[-1]] * 3

        return seen[-1] if poll(settled, 5.0) else None

    def menu_rows(self, geometry, count):
        """The rows of the first `count` enabled entries, from the highlight the Down key
        moves over them."""
        rows = []
        for _ in range(count):
            previous = rows[-1] if rows else None
            self.session.xdotool("key", "Down")
            band = poll(lambda: (lambda band: band != previous and band)(
                highlighted_rows(self.session.grab(geometry))), 3.0)
            if not band:
                raise CheckFailed("the Down key moved no highlight over the menu's entries")
            rows.append(band)
        return rows

    def checked_entries(self, picture, rows):
        return [label for label, band in zip(AREAS + [ROTATE], rows)
                if check_box_blue(picture, band) >= 10]

    def menu_screenshot(self, geometry, button, path):
        x, y, width, height = geometry
        bx, by, _, _ = extents(button)
        left = max(0, min(x, bx) - 24)
        top = max(0, y - 24)
        self.session.grab().save(path, (left, top, SCREEN[0] - left, SCREEN[1] - top))
        log(f"screenshot of the open menu: {path}")


def run_tray(arguments, workdir, results, lap):
    try:
        tray_checks(arguments, workdir, results, lap)
    finally:
        # The X11 session ends before the Wayland one starts.
        stop(descendants(os.getpid()))


def tray_checks(arguments, workdir, results, lap):
    session = PlasmaX11(workdir)
    session.start()
    lap("Plasma (X11) up")
    app = App(arguments.app, workdir, AREAS, session.env, dict(SETUP, GDK_BACKEND="x11"),
              name="app-x11")
    app.start()
    test = TrayRun(session, app, arguments.out_dir, results)
    button = test.wait_for_item()
    lap("item in the tray")
    test.check("Plasma's tray shows the item", True,
               f"{session.item_name(app.process.pid)[0]}, button at {extents(button)}")
    test.check_icon(button)
    test.check_tooltip(button, 0, os.path.join(arguments.out_dir, "plasma-tray-tooltip.png"))

    # As a user: a left click first, as on the other hosts.
    geometry = test.open_menu(button, use_left=True)
    test.check("a left click opens the menu", geometry,
               "the menu opened" if geometry else
               "no menu within 5 s (Plasma 5.27 calls the item's Activate on a left click "
               "and opens the menu only when that call fails)")
    use_left = geometry is not None
    if not use_left:
        geometry = test.open_menu(button, use_left=False)
        if geometry is None:
            raise CheckFailed("neither a left nor a right click on the item opened its menu")
        log("note: the menu opened on a right click; the rest of the run uses that")
    before = session.grab(geometry)
    rows = test.menu_rows(geometry, len(AREAS) + 1)
    marked = test.checked_entries(before, rows)
    test.check("check mark before the change", marked == [AREAS[0]],
               f"expected on {[AREAS[0]]}, drawn on {marked}")

    # Click the second area.
    x, y, width, _ = geometry
    top, bottom = rows[1]
    session.click(x + width // 2, y + (top + bottom) // 2)
    changed = poll(lambda: app.focus().get("current") == 1 and
                   session.item_property(test.item, "XAyatanaLabel") == AREAS[1], TIMEOUT)
    test.check(f"choosing {AREAS[1]!r} makes it current", changed,
               f"focus.json current {app.focus().get('current')}, XAyatanaLabel "
               f"{session.item_property(test.item, 'XAyatanaLabel')!r}")
    if popup_menu_geometry() is not None:
        raise CheckFailed(f"the menu stayed open after the click on {AREAS[1]!r}")
    lap("second area chosen")
    test.check_tooltip(button, 1)
    x, y, width, height = extents(test.button())
    icon = poll(lambda: (lambda picture: picture.pixels != test.icon_before.pixels and picture)(
        session.grab((x, y, width, height))), 3.0)
    changed = sum(1 for py in range(height) for px in range(width)
                  if icon and icon.at(px, py) != test.icon_before.at(px, py))
    log(f"note: the icon Plasma draws {'changed' if changed else 'did not change'} with the "
        f"area ({changed} of its {width}x{height} pixels differ; the item's icon carries the "
        "area's number where a host draws no label)")

    time.sleep(0.6)  # past the double-click time, so the next click stands alone
    geometry = test.open_menu(test.button(), use_left)
    if geometry is None:
        raise CheckFailed("the menu did not open again")
    time.sleep(0.5)  # a layout update that AboutToShow may bring lands first
    after = session.grab(geometry)
    test.menu_screenshot(geometry, button, os.path.join(arguments.out_dir,
                                                        "plasma-tray-menu.png"))
    rows = test.menu_rows(geometry, len(AREAS) + 1)
    marked = test.checked_entries(after, rows)
    test.check("check mark after the change", marked == [AREAS[1]],
               f"expected on {[AREAS[1]]}, drawn on {marked}")
    session.xdotool("key", "Escape")
    lap("tray checks done")


# --- the overlay, on KWin's Wayland compositor ------------------------------------------

class KWinWayland:
    """kwin_wayland --virtual with two virtual desktops and a private session bus."""

    SOCKET = "wayland-quillora"

    def __init__(self, workdir):
        self.workdir = workdir
        home = os.path.join(workdir, "kwin-home")
        runtime = os.path.join(workdir, "runtime-wayland")
        os.makedirs(os.path.join(home, "config"))
        os.makedirs(runtime, mode=0o700)
        with open(os.path.join(home, "config", "kwinrc"), "w", encoding="utf-8") as file:
            file.write("[Desktops]\nNumber=2\nRows=1\n")
        self.env = dict(base_env(home, runtime), XDG_SESSION_TYPE="wayland",
                        XDG_CURRENT_DESKTOP="KDE", KDE_SESSION_VERSION="5")
        self.log = os.path.join(workdir, "kwin_wayland.log")
        self.kwin = None
        self.bus = None
        self.scripts = 0

    def start(self):
        self.env["DBUS_SESSION_BUS_ADDRESS"] = start_bus(self.env)
        self.bus = connect(self.env["DBUS_SESSION_BUS_ADDRESS"])
        # The installed binary has cap_sys_resource, which this machine will not execute;
        # a copy has none. Its name must stay kwin_wayland, or Qt finds no platform plugin.
        binary = os.path.join(self.workdir, "bin", "kwin_wayland")
        os.makedirs(os.path.dirname(binary))
        shutil.copy(shutil.which("kwin_wayland"), binary)
        width, height = SCREEN
        with open(self.log, "w", encoding="utf-8") as file:
            self.kwin = subprocess.Popen(
                [binary, "--virtual", "--width", str(width), "--height", str(height),
                 "--socket", self.SOCKET, "--no-lockscreen", "--no-global-shortcuts",
                 "--no-kactivities"],
                env=dict(self.env, KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1"),
                stdout=file, stderr=subprocess.STDOUT)
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], self.SOCKET)
        wait_for(lambda: self._check() and os.path.exists(socket) and
                 has_owner(self.bus, "org.kde.KWin") and self._screenshot_served(),
                 SESSION_TIMEOUT, "kwin_wayland and its ScreenShot2 interface")
        self.env["WAYLAND_DISPLAY"] = self.SOCKET

    def _check(self):
        if self.kwin.poll() is not None:
            raise SetupError(f"kwin_wayland ended with status {self.kwin.returncode}:\n"
                             + tail(self.log))
        return True

    def _screenshot_served(self):
        try:
            get_property(self.bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                         "org.kde.KWin.ScreenShot2", "Version")
            return True
        except Exception:  # KWin, or its screenshot plugin, is not on the bus yet
            return False

    def screenshot(self):
        """The workspace as KWin composites it, through org.kde.KWin.ScreenShot2: the
        image comes down a pipe, in the format the reply names (QImage's ARGB32, which
        is B, G, R, A in memory here)."""
        from gi.repository import Gio, GLib
        read_end, write_end = os.pipe()
        chunks = []

        def reader():
            with os.fdopen(read_end, "rb") as pipe:
                chunks.append(pipe.read())

        thread = threading.Thread(target=reader, daemon=True)
        thread.start()
        fds = Gio.UnixFDList.new()
        fds.append(write_end)
        os.close(write_end)
        try:
            reply, _ = self.bus.call_with_unix_fd_list_sync(
                "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
                "CaptureWorkspace",
                GLib.Variant("(a{sv}h)", ({"native-resolution": GLib.Variant("b", True)}, 0)),
                GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 10_000, fds, None)
        finally:
            # The list holds a copy of the write end: the reader sees the end of the image
            # only once that is closed too.
            for fd in fds.steal_fds():
                os.close(fd)
        thread.join(10)
        if not chunks:
            raise CheckFailed("KWin's ScreenShot2 sent no image")
        info = reply.unpack()[0]
        if info.get("format") not in (4, 5, 6):  # RGB32, ARGB32, ARGB32_Premultiplied
            raise CheckFailed(f"KWin's screenshot is in a format this script cannot read: {info}")
        width, height, stride = info["width"], info["height"], info["stride"]
        data = chunks[0]
        pixels = bytearray(width * height * 3)
        for y in range(height):
            row = data[y * stride:y * stride + width * 4]
            out = y * width * 3
            pixels[out:out + width * 3:3] = row[2::4]
            pixels[out + 1:out + width * 3:3] = row[1::4]
            pixels[out + 2:out + width * 3:3] = row[0::4]
        return Picture(width, height, pixels)

    def pixel(self, point):
        return self.screenshot().at(*point)

    def script(self, source):
        """Runs a KWin script; returns the lines it printed with print("QUILLORA ...")."""
        from gi.repository import GLib
        self.scripts += 1
        marker = f"QUILLORA-{self.scripts}-"
        path = os.path.join(self.workdir, f"kwin-script-{self.scripts}.js")
        with open(path, "w", encoding="utf-8") as file:
            file.write(source.replace("QUILLORA", marker))
        name = f"quillora-{self.scripts}"
        number = call(self.bus, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                      "loadScript", GLib.Variant("(ss)", (path, name)), "(i)")[0]
        # KWin 5.27 puts a loaded script's object at /<number>. What it prints goes to
        # KWin's standard error, so to its log.
        call(self.bus, "org.kde.KWin", f"/{number}", "org.kde.kwin.Script", "run")
        deadline = time.monotonic() + TIMEOUT
        lines = []
        while time.monotonic() < deadline:
            lines = [line.partition(marker)[2].strip() for line in tail(self.log, 400).splitlines()
                     if marker in line]
            if "END" in lines:
                break
            time.sleep(0.1)
        lines = [line for line in lines if line != "END"]
        call(self.bus, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
             GLib.Variant("(s)", (name,)), "(b)")
        return lines

    def windows(self):
        """KWin's windows: caption, class, desktop, full-screen."""
        lines = self.script("""
            const clients = workspace.clientList();
            for (let i = 0; i < clients.length; i++) {
                const c = clients[i];
                print("QUILLORA " + JSON.stringify({
                    caption: c.caption, resourceClass: c.resourceClass, desktop: c.desktop,
                    onAllDesktops: c.onAllDesktops, fullScreen: c.fullScreen}));
            }
            print("QUILLORA END");
        """)
        return [json.loads(line) for line in lines]

    def make_full_screen(self, resource_class):
        self.script("""
            const clients = workspace.clientList();
            for (let i = 0; i < clients.length; i++) {
                if (clients[i].resourceClass == "%s") clients[i].fullScreen = true;
            }
            print("QUILLORA END");
        """ % resource_class)

    def set_desktop(self, number):
        from gi.repository import GLib
        call(self.bus, "org.kde.KWin", "/KWin", "org.kde.KWin", "setCurrentDesktop",
             GLib.Variant("(i)", (number,)), "(b)")

    def current_desktop(self):
        return call(self.bus, "org.kde.KWin", "/KWin", "org.kde.KWin", "currentDesktop",
                    reply_type="(i)")[0]


def loads(web, page):
    """How often the stand-in web app's page `page` has said it loaded."""
    return len(web.reports_of(page, "loaded"))


def start_cover(session, workdir):
    """tests/e2e/cover_window.py, made full-screen (and so the active window) by KWin."""
    with open(os.path.join(workdir, "cover.log"), "a", encoding="utf-8") as cover_log:
        cover = subprocess.Popen([sys.executable, os.path.join(E2E, "cover_window.py")],
                                 env=dict(session.env, GDK_BACKEND="wayland"), stdout=cover_log,
                                 stderr=subprocess.STDOUT)
    wait_for(lambda: any(w["resourceClass"] == "quillora-cover" for w in session.windows()),
             START_TIMEOUT, "the cover window", CheckFailed)
    session.make_full_screen("quillora-cover")
    corners = [OUTSIDE, (5, 5), (SCREEN[0] - 5, 5), (5, SCREEN[1] - 5)]
    full = poll(lambda: all(near(session.pixel(point), COVER, 8) for point in corners), TIMEOUT)
    listed = [w for w in session.windows() if w["resourceClass"] == "quillora-cover"]
    if not full or not listed or not listed[0]["fullScreen"]:
        raise CheckFailed(f"the cover window did not fill the screen: {listed}")
    return cover


def run_overlay(arguments, workdir, web, results, lap):
    check = Checks(results).check
    session = KWinWayland(workdir)
    session.start()
    lap("KWin (Wayland) up")
    web.overrides["/overlay/focus"] = coloured_page(web.page, OVERLAY)
    app = App(arguments.app, workdir, AREAS, session.env, SETUP, name="app-wayland")
    # Counted from before the start: the tray's run of the app loaded main's page too. A
    # launcher action goes to the app once main's page is loaded (it owns its bus name by
    # then; an action sent earlier would start a second app).
    main_loads, setup_loads = loads(web, "/today"), loads(web, "setup")
    app.start()
    try:
        web.wait_loaded("/today", main_loads + 1)
    except TimeoutError as error:
        raise CheckFailed(f"main's page did not load: {error}") from None
    app.check_running()
    main = [w for w in session.windows() if w["caption"] == MAIN_TITLE]
    check("main is a window of KWin's", main, f"{main}")
    # setup's page, whose bridge carries set_stay_on_top, loads once setup is shown.
    app.action("edit")
    web.wait_loaded("setup", setup_loads + 1)
    [closed] = web.run("setup", [{"command": "close_setup"}])
    if not closed.get("ok"):
        raise CheckFailed(f"setup did not close: {closed}")
    lap("app up")

    cover = start_cover(session, workdir)

    app.action("overlay")
    above = poll(lambda: near(session.pixel(IN_OVERLAY), OVERLAY, 8), START_TIMEOUT)
    picture = session.screenshot()
    path = os.path.join(arguments.out_dir, "plasma-overlay-above-full-screen.png")
    picture.save(path)
    log(f"screenshot: {path}")
    check("the overlay above a full-screen window", above,
          f"{picture.at(*IN_OVERLAY)} in the overlay's corner (its page is {OVERLAY}), "
          f"{picture.at(*OUTSIDE)} beside it (the cover is {COVER})")
    listed = [w for w in session.windows() if w["caption"] == FOCUS_TITLE]
    check("the overlay is a layer surface, not a window", not listed,
          "not among KWin's windows" if not listed else f"KWin lists it: {listed}")
    lap("overlay above the full-screen window")

    session.set_desktop(2)
    moved = poll(lambda: session.current_desktop() == 2 and
                 not near(session.pixel(OUTSIDE), COVER, 8), TIMEOUT)
    picture = session.screenshot()
    path = os.path.join(arguments.out_dir, "plasma-overlay-other-desktop.png")
    picture.save(path)
    log(f"screenshot: {path}")
    if not moved:
        raise CheckFailed(f"virtual desktop 2 did not come: desktop {session.current_desktop()}, "
                          f"{picture.at(*OUTSIDE)} where the cover was")
    check("the overlay on virtual desktop 2", near(picture.at(*IN_OVERLAY), OVERLAY, 8),
          f"{picture.at(*IN_OVERLAY)} in the overlay's corner, {picture.at(*OUTSIDE)} beside "
          "it (the empty desktop)")
    session.set_desktop(1)
    wait_for(lambda: near(session.pixel(OUTSIDE), COVER, 8), TIMEOUT,
             "the cover back on desktop 1", CheckFailed)

    # Off from setup's page, as the app's own page turns it off. The app applies it to
    # the overlay at the overlay's next move, focus or scale event (as under Sway);
    # KWin 5.27 offers layer shell version 3, without on-demand keyboard focus, so a
    # shown overlay gets none of them here.
    web.run("setup", [{"command": "set_stay_on_top", "args": {"enabled": False}}])
    time.sleep(3)
    log(f"note: \"stay on top\" turned off while the overlay is shown: after 3 s "
        f"{session.pixel(IN_OVERLAY)} in the overlay's corner (the app takes it at the "
        "overlay's next move, focus or scale event, which KWin gives it none of here)")
    app.stop()
    floats = [line for line in app.output().splitlines() if "float" in line]
    check("the app found the layer shell", not floats,
          "no line about the overlay's floating" if not floats else floats[0])
    cover.terminate()
    cover.wait(TIMEOUT)

    # So: off before the overlay shows, in a new run of the app, whose overlay takes its
    # placement as it is shown. WAYLAND_DEBUG: its requests to KWin go to its log, which
    # tells what it asked for when "stay on top" comes on again.
    app = App(arguments.app, workdir, AREAS, session.env, dict(SETUP, WAYLAND_DEBUG="1"),
              name="app-wayland-again")
    main_loads, setup_loads = loads(web, "/today"), loads(web, "setup")
    app.start()
    try:
        web.wait_loaded("/today", main_loads + 1)
        app.action("edit")
        web.wait_loaded("setup", setup_loads + 1)
    except TimeoutError as error:
        raise CheckFailed(f"the app's second run did not load its pages: {error}") from None
    answer = web.run("setup", [{"command": "set_stay_on_top", "args": {"enabled": False}},
                               {"command": "close_setup"}])
    cover = start_cover(session, workdir)
    overlay_loads = loads(web, "/overlay/focus")
    app.action("overlay")
    try:
        web.wait_loaded("/overlay/focus", overlay_loads + 1)
    except TimeoutError as error:
        raise CheckFailed(f"the overlay's page did not load: {error}") from None
    time.sleep(2)  # drawn, wherever it is
    picture = session.screenshot()
    path = os.path.join(arguments.out_dir, "plasma-overlay-turned-off.png")
    picture.save(path)
    log(f"screenshot: {path}")
    covered = all(near(session.pixel(IN_OVERLAY), COVER, 8) for _ in range(3))
    check("\"stay on top\" off: the full-screen window covers the overlay", covered,
          f"set_stay_on_top and close_setup gave {answer}; {picture.at(*IN_OVERLAY)} in the "
          f"overlay's corner")
    mark = os.path.getsize(app.log)
    web.run("setup", [{"command": "set_stay_on_top", "args": {"enabled": True}}])
    back = poll(lambda: near(session.pixel(IN_OVERLAY), OVERLAY, 8), TIMEOUT)
    with open(app.log, encoding="utf-8", errors="replace") as file:
        file.seek(mark)
        requests = [line.split("-> ", 1)[1] for line in file.read().splitlines()
                    if "-> zwlr_layer_surface_v1" in line]
    check("\"stay on top\" on again: the overlay above it again", back,
          f"{session.pixel(IN_OVERLAY)} in the overlay's corner after {TIMEOUT:.0f} s; "
          f"the app's layer-surface requests meanwhile: {requests or 'none'}")
    app.stop()
    lap("overlay checks done")


# --- main --------------------------------------------------------------------------------

def install():
    log("installing: apt-get install --no-install-recommends " + " ".join(PACKAGES))
    started = time.monotonic()
    status = subprocess.run(["apt-get", "install", "-y", "-q", "--no-install-recommends",
                             *PACKAGES], env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                            stdout=subprocess.DEVNULL).returncode
    log(f"  apt-get ended with status {status} after {time.monotonic() - started:.0f} s")
    return status == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out_dir", help="the folder for the plasma-*.png screenshots")
    parser.add_argument("--app", default=DEFAULT_APP, help="the app's test build")
    parser.add_argument("--logs", help="a folder to keep every program's output in")
    parser.add_argument("--install", action="store_true",
                        help="apt-get install what the check needs first")
    parser.add_argument("--only", choices=("tray", "overlay"), help="run one half")
    arguments = parser.parse_args()
    arguments.app = os.path.abspath(arguments.app)
    arguments.out_dir = os.path.abspath(arguments.out_dir)
    if arguments.logs:
        arguments.logs = os.path.abspath(arguments.logs)

    if arguments.install and not install():
        return 2
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        log(f"ERROR: missing {missing}; install with: apt-get install "
            f"--no-install-recommends {' '.join(PACKAGES)} (or run with --install)")
        return 2
    private_network(PORT)
    versions = subprocess.run(["dpkg-query", "-W", "kwin-x11", "kwin-wayland",
                               "plasma-workspace"], capture_output=True, text=True).stdout
    log("using " + ", ".join(line.replace("\t", " ") for line in versions.splitlines()))
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        if os.environ.pop(name, None) is not None:
            log(f"note: {name} is set; the script ignores it and runs its own sessions")

    take_charge_of_processes()

    started = time.monotonic()
    timings = []

    def lap(name):
        timings.append((name, time.monotonic() - started))

    workdir = tempfile.mkdtemp(prefix="quillora-kde-")
    status = 2
    results = []
    web = None
    try:
        web = WebApp()
        if arguments.only in (None, "tray"):
            run_tray(arguments, workdir, results, lap)
        if arguments.only in (None, "overlay"):
            run_overlay(arguments, workdir, web, results, lap)
        status = 0 if all(results) else 1
        log(f"{'OK' if all(results) else 'FAILED'}: {results.count(True)} checks passed, "
            f"{results.count(False)} failed")
    except (CheckFailed, TimeoutError, SetupError, OSError) as error:
        status = 1 if isinstance(error, (CheckFailed, TimeoutError)) else 2
        log(f"{'FAIL' if status == 1 else 'ERROR'}: {error}")
        log(f"{results.count(True)} checks passed before, {results.count(False)} failed")
        for name in sorted(os.listdir(workdir)):
            if name.endswith(".log"):
                log(f"{name} (last lines):\n" + tail(os.path.join(workdir, name), 12))
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)  # the clean-up runs to its end
        stop(descendants(os.getpid()))
        if web is not None:
            web.stop()
        if arguments.logs:
            os.makedirs(arguments.logs, exist_ok=True)
            for name in os.listdir(workdir):
                if name.endswith(".log"):
                    shutil.copy(os.path.join(workdir, name), arguments.logs)
        shutil.rmtree(workdir, ignore_errors=True)
        for name, seconds in timings:
            log(f"  {seconds:6.1f} s  {name}")
        log(f"total {time.monotonic() - started:.1f} s")
    return status


if __name__ == "__main__":
    sys.exit(main())
