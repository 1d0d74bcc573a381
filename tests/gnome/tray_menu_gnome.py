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
shell's and the app's output there). What it shares with wayland_gnome.py, the same
check in GNOME's Wayland session, is in gnome_session.py.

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
import os
import shutil
import subprocess
import sys
import time

from gnome_session import (AREAS, SCREEN, App, Run, Session, add_common_arguments, log, main,
                           menu_region)
from outside_run import start_xvfb


class X11Session(Session):
    """Xvfb, two private buses and GNOME Shell on X11 under a temporary HOME."""

    session_type = "x11"

    def before_shell(self):
        self.env["DISPLAY"] = start_xvfb(os.path.join(self.workdir, "xvfb.log"), *SCREEN)

    def shell_command(self):
        return ["gnome-shell", "--x11", "--replace", "--sm-disable"]

    def press_escape(self):
        self.xdotool("key", "Escape")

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


def run(arguments, workdir, timings):
    started = time.monotonic()

    def lap(name):
        timings.append((name, time.monotonic() - started))

    session = X11Session(workdir)
    app = None
    try:
        session.start()
        lap("GNOME Shell up")
        app = App(arguments.app, workdir, AREAS, session.env, {"GDK_BACKEND": "x11"})
        app.start()
        test = Run(session, app)

        # As a user: click the item, then the second area; open the menu again.
        indicator = test.check_tray_menu(lap)
        session.screenshot(arguments.screenshot, menu_region(indicator))
        log(f"screenshot of the open menu: {arguments.screenshot}")

        test.check_shows("after choosing the second area", indicator, AREAS[1])
        session.xdotool("key", "Escape")
        lap("checks done")
        return test.results
    finally:
        if app is not None:
            app.stop()
        session.stop()


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("screenshot", help="where to save the screenshot of the open menu")
    add_common_arguments(parser)
    sys.exit(main(parser.parse_args(), run, ("Xvfb", "xdotool", "import"),
                  "xvfb xdotool imagemagick"))
