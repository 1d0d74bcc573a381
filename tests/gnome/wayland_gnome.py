#!/usr/bin/python3
"""The app in GNOME 43's Wayland session (Debian 12's gnome-shell and mutter 43, headless):
it runs through XWayland, its tray item works in the top bar as on X11, the focus timer
overlay stays above ordinary windows on every workspace, and what happens to the overlay
beside a full-screen window, with "stay on top" on and off.

Run as root on Debian 12, outside any desktop session (it makes its own), from the
repository's top folder:

    apt-get install --no-install-recommends gnome-shell gnome-shell-extension-appindicator xwayland
    /usr/bin/python3 tests/gnome/wayland_gnome.py --screenshots docs/screenshots

It also needs dbus-daemon, xprop, ImageMagick's `convert` and python3-gi, which the
project's end-to-end tests already install. Optional: `--app PATH` (the test build;
build/default/tests/e2e/quillora-desktop-e2e by default), `--logs DIR` (keeps the
shell's and the app's output there), `--screenshots DIR` (keeps its screenshots there,
each taken before the checks it shows, so also when those fail: gnome-wayland-tray-menu
(the top right with the menu open after the second area was chosen),
-overlay-other-workspace, -full-screen-wayland ("stay on top" on, a focused full-screen
native Wayland window) and -full-screen-off ("stay on top" off, that window clicked
right after the overlay)).
The session, the process handling and the tray checks are shared with
tray_menu_gnome.py, the same tray check on X11, through gnome_session.py.

What it does: in a network namespace of its own (as root; the stand-in web app takes the
test build's port, 47810, which the end-to-end tests use too), starts a private session
bus and system bus, then `gnome-shell --wayland --headless --virtual-monitor 1280x800`
with the AppIndicator extension and this folder's probe extension (shell-probe/) under a
temporary HOME. Mutter starts XWayland and sets DISPLAY and XAUTHORITY in its own
environment, which the probe reads; the app gets them with WAYLAND_DISPLAY, as a user's
session gives them, and no GDK_BACKEND, so it chooses X11 itself. The web app is the
end-to-end tests' stand-in (tests/e2e/app_harness.py), the overlay's page a colour of its
own, and the setup page the bridge runner, through which "stay on top" (the web app's
setting; the tray menu has no entry for it) is turned off and on. Every click and key
goes through the probe's virtual pointer and keyboard, the way a user's go into the shell
(xdotool reaches only XWayland clients, and the top bar is the shell's), and every
screenshot is the shell's own picture of the screen (X tools see only XWayland's
windows; org.gnome.Shell.Screenshot answers only its allowed callers). The full-screen
windows are tests/e2e/cover_window.py, once an XWayland client (GDK_BACKEND=x11) and
once a native Wayland one, made full screen with mutter's toggle-fullscreen key (set to
Super+F here: GNOME has it unbound) once brought forward as a click on it in the
Activities overview would (the probe's Activate), and then clicked beside the overlay.

With "stay on top" off, the full-screen window must cover the overlay at the first click
on it after one on the overlay: mutter raises a window whose keep-above is cleared, set
or not, so an app that sent its ordinary hints again at each focus change would stay on
top there.

Lines starting "note:" tell of a host failure it got past by starting the shell or the
app again. Every process it starts, and any process those start, is stopped by PID at the
end (it makes itself their subreaper). Exit status: 0 when every check passes, 1 when one
fails, 2 when the session or the app cannot be run."""

import argparse
import os
import shutil
import subprocess
import sys
import time

from gnome_session import (AREAS, ROOT, SCREEN, TIMEOUT, App, CheckFailed, Run, Session,
                           SetupError, add_common_arguments, log, main, menu_region, stop,
                           wait_for)

E2E = os.path.join(ROOT, "tests", "e2e")
sys.path.insert(0, E2E)
from app_harness import FOCUS_TITLE, MAIN_TITLE, PORT, WebApp, bridge_page  # noqa: E402
from outside_run import private_network  # noqa: E402
from wayland_overlay_test import COVER, OVERLAY, coloured_page  # noqa: E402

WAYLAND_DISPLAY = "wayland-quillora"
# What the app writes once at start when it runs through XWayland
# (src/shell/gtk/display_choice.cpp), and what it writes when the overlay cannot float.
XWAYLAND_LINE = "the overlay runs through XWayland"
CANNOT_FLOAT = "the overlay cannot float"
FULL_SCREEN_KEYS = ["Super_L", "f"]
COVER_TITLE = "cover"


class WaylandSession(Session):
    """Two private buses and GNOME Shell as a headless Wayland compositor, with XWayland,
    under a temporary HOME."""

    session_type = "wayland"

    def shell_command(self):
        width, height = SCREEN
        return ["gnome-shell", "--wayland", "--headless", "--virtual-monitor",
                f"{width}x{height}", "--wayland-display", WAYLAND_DISPLAY, "--sm-disable"]

    def settings(self):
        return super().settings() + [
            # GNOME has no key for it; a user who wants one sets it as here.
            ("org.gnome.desktop.wm.keybindings", "toggle-fullscreen", "['<Super>f']"),
            # As root the shell shows a "Logged in as a privileged user" banner that
            # would sit in the screenshots.
            ("org.gnome.desktop.notifications", "show-banners", "false"),
        ]

    def after_shell(self, state):
        if not state["wayland"] or not state["display"]:
            raise SetupError(f"the shell is no Wayland compositor with XWayland: {state}")
        # What a session hands every program: mutter's XWayland and its key, and the
        # compositor's socket.
        self.env.update(DISPLAY=state["display"], XAUTHORITY=state["xauthority"],
                        WAYLAND_DISPLAY=state["waylandDisplay"])

    def press_escape(self):
        self.keys("Escape")

    def keys(self, *names):
        from gi.repository import GLib
        self.probe("PressKeys", GLib.Variant("(as)", (list(names),)))

    def activate(self, pid, title):
        from gi.repository import GLib
        self.probe("Activate", GLib.Variant("(is)", (pid, title)))

    def click_at(self, x, y):
        from gi.repository import GLib
        self.probe("Click", GLib.Variant("(ii)", (x, y)))

    def click(self, box):
        x, y, width, height = box
        self.click_at(x + width // 2, y + height // 2)

    def screenshot(self, path, region=None):
        """The screen as the shell composites it, or `region` (x, y, w, h) of it."""
        from gi.repository import GLib
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        whole = os.path.join(self.workdir, "screen.png")
        self.probe("Screenshot", GLib.Variant("(s)", (whole,)))
        if region is None:
            shutil.copyfile(whole, path)
        else:
            x, y, width, height = region
            subprocess.run(["convert", whole, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                            path], check=True)

    def pixels(self):
        """The screen as a Screen of RGB pixels."""
        path = os.path.join(self.workdir, "pixels.png")
        self.screenshot(path)
        data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                              check=True).stdout
        return Screen(data)


class Screen:
    def __init__(self, data):
        self.data = data

    def at(self, point):
        x, y = point
        offset = (y * SCREEN[0] + x) * 3
        return tuple(self.data[offset:offset + 3])

    def patch(self, point, radius=3):
        """The colours of a small square around `point`."""
        x, y = point
        return {self.at((x + dx, y + dy)) for dx in range(-radius, radius + 1)
                for dy in range(-radius, radius + 1)}

    def shows(self, point, colour):
        return self.patch(point) == {colour}


def hex_colour(colour):
    return "#%02x%02x%02x" % colour


class WaylandRun(Run):
    def __init__(self, session, app, web, screenshots):
        super().__init__(session, app)
        self.web = web
        self.screenshots = screenshots
        self.covers = []

    def keep(self, name, region=None):
        if self.screenshots and name:
            path = os.path.join(self.screenshots, f"gnome-wayland-{name}.png")
            self.session.screenshot(path, region)
            log(f"screenshot: {path}")

    def windows(self, title=None):
        self.app.check_running()
        return [window for window in self.session.state()["windows"]
                if title is None or window["title"] == title]

    def window(self, title, pid=None, timeout=60.0, condition=lambda _: True):
        """Mutter's description of the window titled `title` (of process `pid`) once
        condition(window) holds."""
        def find():
            for window in self.windows(title):
                if (pid is None or window["pid"] == pid) and condition(window):
                    return window
            return None
        try:
            return wait_for(find, timeout, f"the window {title!r}")
        except SetupError as error:
            raise CheckFailed(f"{error}; windows, bottom first: " + "; ".join(
                f"{window['title']!r} (pid {window['pid']}): {self.window_state(window)}"
                for window in self.windows())) from None

    # --- 1. through XWayland ---------------------------------------------------------

    def check_through_xwayland(self):
        main = self.window(MAIN_TITLE, self.app.process.pid)
        display = self.session.env["DISPLAY"]
        ours = [window for window in self.windows() if window["pid"] == self.app.process.pid]
        self.check("the app's windows are X11 clients",
                   all(window["client"] == "x11" for window in ours),
                   ", ".join(f"{window['title']!r}: {window['client']}" for window in ours))
        result = subprocess.run(["xprop", "-display", display, "-id", str(main["xid"]),
                                 "WM_CLASS"], capture_output=True, text=True,
                                env=self.session.env)
        self.check(f"main is a window of mutter's XWayland ({display})",
                   result.returncode == 0 and "app.quillora.desktop" in result.stdout,
                   (result.stdout or result.stderr).strip())
        # Written once start-up is over, which goes on after main is on screen.
        def lines():
            return [line for line in self.app.output().splitlines() if "overlay" in line]
        try:
            wait_for(lines, TIMEOUT, "the app's line about the overlay")
        except SetupError:
            pass
        self.check("the app's line about the overlay",
                   any(XWAYLAND_LINE in line for line in lines()) and
                   not any(CANNOT_FLOAT in line for line in lines()), repr(lines()))
        return main

    # --- 3. the overlay on every workspace -------------------------------------------

    def overlay(self, condition=lambda _: True):
        return self.window(FOCUS_TITLE, self.app.process.pid, TIMEOUT, condition)

    def points(self, overlay):
        """A point well inside the overlay's page, and one on the side of the screen the
        overlay leaves free."""
        x, y, width, height = overlay["rect"]
        inside = (x + width // 2, y + height // 2)
        outside = (SCREEN[0] - 160 if x + width // 2 < SCREEN[0] // 2 else 160, SCREEN[1] // 2)
        return inside, outside

    def open_overlay(self):
        self.choose("Focus timer overlay")
        overlay = self.overlay()
        inside, _ = self.points(overlay)
        wait_for(lambda: self.session.pixels().shows(inside, OVERLAY), 60,
                 "the overlay's page on screen", CheckFailed)
        overlay = self.overlay()
        self.check("the overlay is an X11 window kept above and on every workspace",
                   overlay["client"] == "x11" and overlay["above"] and
                   overlay["onAllWorkspaces"] and overlay["skipTaskbar"],
                   self.window_state(overlay))
        return overlay

    def window_state(self, window):
        return (f"{window['client']}, layer {window['layer']}, above {window['above']}, "
                f"on all workspaces {window['onAllWorkspaces']}, skip taskbar "
                f"{window['skipTaskbar']}, focused {window['focused']}, full screen "
                f"{window['fullscreen']}, at {window['rect']}")

    def check_other_workspace(self, overlay):
        inside, outside = self.points(overlay)
        before = self.session.pixels().at(outside)
        self.session.keys("Super_L", "Page_Down")
        wait_for(lambda: self.session.state()["workspace"] == 1, TIMEOUT,
                 "workspace 2 (Super+Page Down)", CheckFailed)
        screen = wait_for(lambda: (lambda s: s if s.at(outside) != before else None)(
            self.session.pixels()), TIMEOUT, "the other workspace drawn", CheckFailed)
        self.keep("overlay-other-workspace")
        main = self.window(MAIN_TITLE, self.app.process.pid)
        self.check("on another workspace the overlay shows and main does not",
                   screen.shows(inside, OVERLAY) and main["workspace"] == 0,
                   f"overlay's page {sorted(map(hex_colour, screen.patch(inside)))}, expected "
                   f"{hex_colour(OVERLAY)}; main on workspace {main['workspace'] + 1}, "
                   f"there {hex_colour(before)}, now {hex_colour(screen.at(outside))}")
        self.session.keys("Super_L", "Page_Up")
        wait_for(lambda: self.session.state()["workspace"] == 0, TIMEOUT,
                 "workspace 1 (Super+Page Up)", CheckFailed)

    # --- 4. beside a full-screen window ----------------------------------------------

    def start_cover(self, backend):
        """cover_window.py as a client of `backend` (x11: XWayland; wayland: native),
        brought forward and focused, and full screen (mutter's toggle-fullscreen key), as a
        user makes a video player."""
        for process in self.covers:
            stop([process.pid])
        self.covers = [subprocess.Popen(
            [sys.executable, os.path.join(E2E, "cover_window.py")],
            env=dict(self.session.env, GDK_BACKEND=backend), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)]
        pid = self.covers[0].pid
        cover = self.window(COVER_TITLE, pid)
        if cover["client"] != backend:
            raise CheckFailed(f"the cover window is a {cover['client']} client, not {backend}")
        # Mutter may leave a window started without a user's action unfocused, or put it
        # below the focused one: the user picks it in the overview, once it is on screen
        # (listed, a Wayland window is not yet placed).
        wait_for(lambda: not self.window(COVER_TITLE, pid)["hidden"], TIMEOUT,
                 "the cover window shown", CheckFailed)
        time.sleep(0.5)
        self.session.activate(pid, COVER_TITLE)
        self.window(COVER_TITLE, pid, TIMEOUT, lambda window: window["focused"])
        self.session.keys(*FULL_SCREEN_KEYS)
        self.window(COVER_TITLE, pid, TIMEOUT, lambda window: window["fullscreen"])
        # Drawn full screen, not only sized so in mutter's books: until then a click
        # beside the overlay lands on the window below.
        _, outside = self.points(self.overlay())
        wait_for(lambda: self.session.pixels().shows(outside, COVER), TIMEOUT,
                 "the cover window drawn full screen", CheckFailed)
        return pid

    def focus_cover(self, pid, outside):
        """A click on the full-screen window, beside the overlay."""
        self.session.click_at(*outside)
        return self.window(COVER_TITLE, pid, TIMEOUT,
                           lambda window: window["focused"] and window["fullscreen"])

    def beside_full_screen(self, pid, expected_above, what, name):
        """After a click on the full-screen window of process `pid` (beside the overlay),
        checks by the pixels in the overlay's place that the overlay is above it (or
        covered by it)."""
        overlay = self.overlay()
        inside, outside = self.points(overlay)
        cover = self.focus_cover(pid, outside)
        expected = OVERLAY if expected_above else COVER

        def settled():
            screen = self.session.pixels()
            return screen if screen.shows(inside, expected) and screen.shows(
                outside, COVER) else None
        try:
            wait_for(settled, 5.0, "the expected picture")
        except SetupError:
            pass
        time.sleep(1.0)  # what it shows once nothing moves any more
        screen = self.session.pixels()
        self.keep(name)
        state = self.session.state()
        overlay = self.overlay()
        cover = self.window(COVER_TITLE, pid)
        seen = ("above it" if screen.shows(inside, OVERLAY) else
                "covered" if screen.shows(inside, COVER) else
                f"neither: {sorted(map(hex_colour, screen.patch(inside)))}")
        detail = (f"{seen}; full-screen window {self.window_state(cover)}; overlay "
                  f"{self.window_state(overlay)}; mutter's stack, bottom first: "
                  f"{[window['title'] for window in state['windows']]}, painted: "
                  f"{state['painted']}")
        self.check(f"{what}: the overlay is {'above it' if expected_above else 'covered'}",
                   screen.shows(inside, expected) and screen.shows(outside, COVER), detail)

    def set_stay_on_top(self, enabled):
        """The web app's setting, from the setup page."""
        results = self.web.run("setup", [{"command": "set_stay_on_top",
                                          "args": {"enabled": enabled}}])
        if not results or not results[0].get("ok"):
            raise CheckFailed(f"set_stay_on_top({enabled}) failed: {results}")


def load_setup_page(app, web):
    """The setup window's page loaded (its bridge is how the web app turns "stay on top"
    off) and the window put away again: the page loads when the window is first shown,
    here by the launcher's "Edit focus areas…" action once main's page is up."""
    web.wait_loaded("/today")
    app.action("edit")
    web.wait_loaded("setup")
    [closed] = web.run("setup", [{"command": "close_setup"}])
    if not closed.get("ok"):
        raise CheckFailed(f"setup did not close: {closed}")


def run(arguments, workdir, timings):
    started = time.monotonic()

    def lap(name):
        timings.append((name, time.monotonic() - started))

    private_network(PORT)
    try:
        web = WebApp(hosts=("127.0.0.1",))
    except OSError as error:
        raise SetupError(f"the stand-in web app cannot listen on 127.0.0.1:47810: {error}")
    web.overrides["/overlay/focus"] = coloured_page(web.page, OVERLAY)
    session = WaylandSession(workdir)
    app = test = None
    try:
        session.start()
        lap("GNOME Shell up")
        app = App(arguments.app, workdir, AREAS, session.env,
                  {"QUILLORA_E2E_SETUP_PAGE": bridge_page("setup")})
        app.start()
        test = WaylandRun(session, app, web, arguments.screenshots)

        # 1. Through XWayland.
        test.check_through_xwayland()
        lap("main on screen")

        # 2. The tray as on X11.
        indicator = test.check_tray_menu(lap)
        test.keep("tray-menu", menu_region(indicator))
        test.check_shows("after choosing the second area", indicator, AREAS[1])
        session.keys("Escape")
        test.until(lambda i: not i["menuOpen"], TIMEOUT)

        # 3. The overlay above ordinary windows, on every workspace.
        load_setup_page(app, web)
        lap("setup page loaded")
        overlay = test.open_overlay()
        inside, outside = test.points(overlay)
        # main, an ordinary window, clicked beside the overlay: focused and raised.
        session.click_at(*outside)
        test.window(MAIN_TITLE, app.process.pid, TIMEOUT, lambda window: window["focused"])
        screen = wait_for(lambda: (lambda s: s if s.shows(inside, OVERLAY) else None)(
            session.pixels()), TIMEOUT, "the overlay above main", CheckFailed)
        test.check("the overlay above main, focused", screen.shows(inside, OVERLAY),
                   test.window_state(test.overlay()))
        test.check_other_workspace(overlay)
        lap("overlay checked")

        # 4. Beside a full-screen window, "stay on top" on, then off, then on again.
        pid = test.start_cover("x11")
        test.beside_full_screen(pid, True, "stay on top on, focused full-screen XWayland "
                                "window", None)
        pid = test.start_cover("wayland")
        test.beside_full_screen(pid, True, "stay on top on, focused full-screen Wayland "
                                "window", "full-screen-wayland")
        lap("full screen, stay on top on")
        test.set_stay_on_top(False)
        # The overlay takes the setting at its next focus change: a click on it.
        session.click_at(*inside)
        test.overlay(lambda window: window["focused"] and not window["above"])
        # The overlay applies its placement again at every focus change, and mutter raises
        # a window told it is no longer kept above, so one sent that at each change stayed
        # over the window clicked right after it.
        test.beside_full_screen(pid, False, "stay on top off, one click on the full-screen "
                                "Wayland window after one on the overlay", "full-screen-off")
        pid = test.start_cover("x11")
        test.beside_full_screen(pid, False, "stay on top off, focused full-screen XWayland "
                                "window", None)
        lap("full screen, stay on top off")
        # On again: the overlay's own timer puts it back above, within 2 s.
        test.set_stay_on_top(True)
        test.overlay(lambda window: window["above"])
        test.beside_full_screen(pid, True, "stay on top on again, focused full-screen "
                                "XWayland window", None)
        lap("checks done")
        return test.results
    finally:
        if test is not None:
            for process in test.covers:
                stop([process.pid])
        if app is not None:
            app.stop()
        session.stop()
        web.stop()


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    add_common_arguments(parser)
    parser.add_argument("--screenshots", help="a folder to keep gnome-wayland-*.png in")
    sys.exit(main(parser.parse_args(), run, ("Xwayland", "xprop", "convert", "ip"),
                  "xwayland x11-utils imagemagick iproute2"))
