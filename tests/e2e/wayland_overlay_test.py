"""The app as a native Wayland client on a compositor with the layer shell (a headless
Sway with swaybar), seen from outside: Sway's window tree (swaymsg), screenshots (grim),
and the tray item over D-Bus and in swaybar's tray.

Runs inside tests/support/wayland-session. With QUILLORA_E2E_SCREENSHOTS set, the
screenshots that prove each point are kept there as PNG files."""

import json
import os
import subprocess
import sys
import unittest

from app_harness import (FOCUS_TITLE, IDENTIFIER, MAIN_TITLE, SETUP_TITLE, START_TIMEOUT,
                         TIMEOUT, AppTestCase, bridge_page, focus_record, load_setup_page,
                         wait_for)
from sni_support import item_of_process

HERE = os.path.dirname(os.path.abspath(__file__))
SCREENSHOTS = os.environ.get("QUILLORA_E2E_SCREENSHOTS")

# The session's output, 1280 x 800 at scale 1, its background and its bar's.
WIDTH, HEIGHT = 1280, 800
BACKGROUND = (0x20, 0x30, 0x40)
BAR = (0x10, 0x10, 0x10)
COVER = (0x20, 0xC0, 0x40)  # cover_window.py
OVERLAY = (0xD0, 0x20, 0x8F)  # the overlay page served below

# A point well inside the overlay's page wherever its corner margin and title bar put it
# (it is 400 x 600 at the bottom right).
IN_OVERLAY = (WIDTH - 200, HEIGHT - 150)
# A point the overlay never covers.
OUTSIDE = (200, 400)


def swaymsg(*arguments):
    result = subprocess.run(["swaymsg", "-r", *arguments], capture_output=True, text=True,
                            timeout=TIMEOUT, check=True)
    return json.loads(result.stdout) if result.stdout.strip() else None


def views():
    """Every window in Sway's tree, tiled, floating or full-screen."""
    found = []

    def walk(node):
        if node.get("type") in ("con", "floating_con") and "app_id" in node:
            found.append(node)
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)

    walk(swaymsg("-t", "get_tree"))
    return found


def view_titled(title):
    return next((view for view in views() if view.get("name") == title), None)


def screenshot():
    """The whole output as (width, height, RGB bytes)."""
    data = subprocess.run(["grim", "-t", "ppm", "-"], capture_output=True, timeout=TIMEOUT,
                          check=True).stdout
    # grim writes "P6\n<width> <height>\n255\n" and the pixels, which may begin with
    # bytes that look like white space.
    magic, size, depth, pixels = data.split(b"\n", 3)
    assert magic == b"P6" and depth == b"255", data[:20]
    width, height = map(int, size.split())
    return width, height, pixels


def pixel(x, y):
    width, _, pixels = screenshot()
    at = (y * width + x) * 3
    return tuple(pixels[at:at + 3])


def keep_screenshot(name):
    if SCREENSHOTS:
        os.makedirs(SCREENSHOTS, exist_ok=True)
        subprocess.run(["grim", os.path.join(SCREENSHOTS, name)], timeout=TIMEOUT, check=True)


def coloured_page(page, colour):
    """The bridge runner on a background of `colour`, title bar included."""
    style = "<style>html, body { background: #%02x%02x%02x; }</style>" % colour
    return page.replace(b"<head>", b"<head>" + style.encode(), 1)


class WaylandTestCase(AppTestCase):
    def setUp(self):
        super().setUp()
        if not os.environ.get("SWAYSOCK"):
            self.fail("run this inside tests/support/wayland-session")
        self.addCleanup(swaymsg, "workspace", "number", "1")

    def start_cover(self):
        """A full-screen window of another program on the current workspace."""
        cover = subprocess.Popen([sys.executable, os.path.join(HERE, "cover_window.py")])
        self.addCleanup(cover.wait, 10)
        self.addCleanup(cover.kill)
        wait_for(lambda: any(view["app_id"] == "quillora-cover" for view in views()),
                 START_TIMEOUT, "the cover window")
        swaymsg('[app_id="quillora-cover"]', "fullscreen", "enable")
        wait_for(lambda: pixel(*OUTSIDE) == COVER, what="the cover window full-screen")


class Overlay(WaylandTestCase, unittest.TestCase):
    def test_floats_above_a_full_screen_window_on_every_workspace_until_turned_off(self):
        self.web.overrides["/overlay/focus"] = coloured_page(self.web.page, OVERLAY)
        app = self.start_app(record=focus_record(["Write"]), setup_page=bridge_page("setup"))
        main = wait_for(lambda: view_titled(MAIN_TITLE), START_TIMEOUT, "main on screen")
        self.assertEqual((main["app_id"], main["shell"]), (IDENTIFIER, "xdg_shell"))
        load_setup_page(app, self.web)
        self.start_cover()

        tray = item_of_process(app.process.pid)
        self.addCleanup(tray.close)
        tray.click(tray.id_of_label("Focus timer overlay"))
        wait_for(lambda: pixel(*IN_OVERLAY) == OVERLAY, START_TIMEOUT,
                 "the overlay above the full-screen window")
        keep_screenshot("wayland-overlay-above-full-screen.png")
        # A layer surface, not a window: nothing to tile, cycle through or list.
        self.assertIsNone(view_titled(FOCUS_TITLE))

        swaymsg("workspace", "number", "2")
        wait_for(lambda: pixel(*OUTSIDE) == BACKGROUND, what="an empty workspace")
        self.assertEqual(pixel(*IN_OVERLAY), OVERLAY, "the overlay on the other workspace")
        swaymsg("workspace", "number", "1")
        wait_for(lambda: pixel(*OUTSIDE) == COVER, what="back on the first workspace")

        # Off from `setup`: the overlay takes it at its next event (here a change of the
        # output's scale) and sinks below the full-screen window.
        results = self.web.run("setup", [{"command": "set_stay_on_top",
                                          "args": {"enabled": False}}])
        self.assertEqual([result.get("value") for result in results], [None])
        self.assertEqual(pixel(*IN_OVERLAY), OVERLAY, "unchanged until an event of the overlay")
        for scale in ("2", "1"):
            swaymsg("output", "*", "scale", scale)
        wait_for(lambda: pixel(*IN_OVERLAY) == COVER, what="the full-screen window on top")
        keep_screenshot("wayland-overlay-turned-off.png")

        # On again: the overlay's periodic re-application brings it back up.
        self.web.run("setup", [{"command": "set_stay_on_top", "args": {"enabled": True}}])
        wait_for(lambda: pixel(*IN_OVERLAY) == OVERLAY, 10, "the overlay on top again")
        self.assertNotIn("float", app.stop_and_read_stderr())


class Windows(WaylandTestCase, unittest.TestCase):
    def test_main_and_setup_are_windows_and_a_second_start_brings_main_back(self):
        app = self.start_app(record=focus_record([]))
        setup = wait_for(lambda: view_titled(SETUP_TITLE), START_TIMEOUT, "setup on screen")
        main = wait_for(lambda: view_titled(MAIN_TITLE), START_TIMEOUT, "main on screen")
        for view in (setup, main):
            self.assertEqual((view["app_id"], view["shell"]), (IDENTIFIER, "xdg_shell"))

        # Closing only hides.
        swaymsg(f'[con_id={main["id"]}]', "kill")
        wait_for(lambda: view_titled(MAIN_TITLE) is None, what="main hidden")
        self.assertTrue(app.alive())

        second = app.launch()
        self.assertEqual(second.wait(START_TIMEOUT), 0)
        second.stderr.close()
        wait_for(lambda: view_titled(MAIN_TITLE), START_TIMEOUT, "main back")
        wait_for(lambda: (view_titled(MAIN_TITLE) or {}).get("focused"), TIMEOUT,
                 "main focused as it is mapped again")


class Tray(WaylandTestCase, unittest.TestCase):
    def tray_pixels(self):
        """The bar's right end, where swaybar puts its tray, pixel by pixel."""
        width, _, pixels = screenshot()
        return [tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])
                for y in range(2, 20) for x in range(WIDTH - 120, WIDTH - 2)]

    def tray_area(self):
        return set(self.tray_pixels())

    def test_the_item_shows_in_swaybar_and_its_quit_ends_the_app(self):
        self.assertEqual(self.tray_area(), {BAR}, "an empty tray to begin with")
        app = self.start_app(record=focus_record(["Write", "Read"]))
        wait_for(lambda: len(self.tray_area()) > 1, START_TIMEOUT, "the icon in swaybar's tray")

        tray = item_of_process(app.process.pid)
        self.addCleanup(tray.close)
        # swaybar draws no label: the icon carries the current area's number, so choosing
        # another area draws it anew.
        first = self.tray_pixels()
        tray.click(tray.id_of_label("Read"))
        wait_for(lambda: self.tray_pixels() != first, TIMEOUT, "the icon with the second number")
        keep_screenshot("wayland-swaybar-tray.png")
        tray.click(tray.id_of_label("Quit Quillora"))
        self.assertEqual(app.process.wait(TIMEOUT), 0)
        wait_for(lambda: self.tray_area() == {BAR}, what="the icon gone with the app")


if __name__ == "__main__":
    unittest.main()
