"""The setup page and the offline notice through the real app (the test build):
- with no focus file the setup window shows; the user types with the keyboard (xdotool)
  and the page's commands cross the real bridge to the program, which writes focus.json
  and updates the tray item, read over D-Bus from a stand-in tray watcher;
- when the web app answers with empty documents, the main window shows the notice, and
  its buttons work through the app's own navigation handling.
The pages are observed through their pixels, as a user sees them."""

import json
import subprocess
import time
import unittest

from app_harness import (BASE, MAIN_TITLE, SETUP_TITLE, START_TIMEOUT, AppTestCase,
                         activate, focus_record, is_mapped, wait_for)
from sni_support import ItemClient, StandInWatcher, pump_for, pump_until, session_connection

# The accent border of the focused field in the light scheme: it shows once the page has
# read the record, built its rows and put the keyboard focus into the first one.
FOCUSED_FIELD_BORDER = bytes.fromhex("AF356C")
# The notice's primary button in the light scheme: a solid run of #1E1D1A far wider than
# any stroke of text in the same colour.
PRIMARY_BUTTON = bytes.fromhex("1E1D1A")


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, capture_output=True, timeout=30)


def screenshot(window):
    """The window's pixels as (width, height, RGB bytes, rows top to bottom), or None."""
    shot = subprocess.run(["/usr/bin/import", "-window", str(window), "-depth", "8", "ppm:-"],
                          capture_output=True)
    if shot.returncode != 0:
        return None
    magic, width, height, maximum, rgb = shot.stdout.split(maxsplit=4)
    assert magic == b"P6" and maximum == b"255", "an 8-bit binary PPM"
    return int(width), int(height), rgb


def pixel_count(window, colour):
    shot = screenshot(window)
    if shot is None:
        return 0
    _, _, rgb = shot
    return sum(1 for at in range(0, len(rgb), 3) if rgb[at:at + 3] == colour)


def shows_focused_field(window):
    return pixel_count(window, FOCUSED_FIELD_BORDER) > 100


def primary_button(window):
    """The bounding box (left, top, right, bottom) of the notice's "Try again" button."""
    shot = screenshot(window)
    if shot is None:
        return None
    width, height, rgb = shot
    solid = PRIMARY_BUTTON * 40
    spans = []  # (y, left, right) of the solid runs
    for y in range(height):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        at = row.find(solid)
        while at != -1 and at % 3:
            at = row.find(solid, at + 1)
        if at == -1:
            continue
        end = at + len(solid)
        while row[end:end + 3] == PRIMARY_BUTTON:
            end += 3
        spans.append((y, at // 3, end // 3 - 1))
    if len(spans) < 10:
        return None
    return (min(left for _, left, _ in spans), spans[0][0],
            max(right for _, _, right in spans), spans[-1][0])


class SetupThroughTheApp(AppTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.connection = session_connection()
        self.addCleanup(self.connection.close_sync, None)
        watcher = StandInWatcher().start()
        self.addCleanup(watcher.stop)
        self.app = self.start_app()  # no focus file
        pump_until(lambda: self.app.alive() and watcher.services(), START_TIMEOUT,
                   "the app's tray registration")
        self.tray = ItemClient(self.connection, watcher.services()[0])
        self.addCleanup(self.tray.close)
        self.setup = self.app.window(SETUP_TITLE)
        pump_until(lambda: is_mapped(self.setup), START_TIMEOUT, "the setup window on screen")
        activate(self.setup)
        pump_until(lambda: shows_focused_field(self.setup), START_TIMEOUT,
                   "the setup page's rows with the focus in the first")

    def test_typing_two_areas_and_control_return_stores_them(self):
        xdotool("type", "--delay", "20", "Deep work")
        xdotool("key", "Return")
        xdotool("type", "--delay", "20", "Email")
        xdotool("key", "ctrl+Return")
        pump_until(lambda: not is_mapped(self.setup), what="the setup window hidden")
        pump_until(lambda: self.app.focus_file() is not None, what="focus.json written")
        self.assertEqual(json.loads(self.app.focus_file()), {
            "areas": [{"name": "Deep work"}, {"name": "Email"}], "current": 0, "rotate": True})
        pump_until(lambda: self.tray.property("XAyatanaLabel") == "Deep work",
                   what="the tray label showing the first area")
        self.assertTrue(self.app.alive())

    def test_escape_hides_the_window_without_saving(self):
        xdotool("type", "--delay", "20", "Draft")
        xdotool("key", "Escape")
        pump_until(lambda: not is_mapped(self.setup), what="the setup window hidden")
        pump_for(1.0)
        self.assertIsNone(self.app.focus_file())
        self.assertEqual(self.tray.property("XAyatanaLabel"), "Set focus")
        self.assertTrue(self.app.alive())



class OfflineNoticeInTheApp(AppTestCase, unittest.TestCase):
    """The web app answers with empty documents: the main window shows the notice, whose
    buttons work through the app's own handling of navigation."""

    def setUp(self):
        super().setUp()
        self.page = self.web.page
        self.web.page = b""
        self.app = self.start_app(record=focus_record(["Write"]))
        self.main = self.app.window(MAIN_TITLE)
        wait_for(lambda: is_mapped(self.main), START_TIMEOUT, "main on screen")
        self.button = wait_for(lambda: primary_button(self.main), START_TIMEOUT,
                               "the offline notice in main")

    def click_at(self, x, y):
        time.sleep(0.6)  # past the double-click time
        xdotool("mousemove", "--window", str(self.main), str(x), str(y), "click", "1")

    def test_open_in_browser_hands_the_main_address_to_the_system(self):
        left, top, right, bottom = self.button
        self.click_at(right + 8 + 24, (top + bottom) // 2)  # "Open in browser", 8 px right
        opened = wait_for(self.app.opened, what="an xdg-open run")
        self.assertEqual(opened, [f"1:{BASE}/today"])
        self.assertTrue(primary_button(self.main), "the notice stays")

    def test_try_again_loads_the_main_address(self):
        self.web.page = self.page
        left, top, right, bottom = self.button
        self.click_at((left + right) // 2, (top + bottom) // 2)
        self.web.wait_loaded("/today")
        self.assertEqual(self.web.run("/today", [{"where": True}])[0]["href"], f"{BASE}/today")
        self.assertEqual(self.app.opened(), [])


if __name__ == "__main__":
    unittest.main()
