"""The tray item in a real tray host: the Xfce panel's Status Tray draws the icon
from IconPixmap, opens the dbusmenu menu on a click and sends the chosen entry back.

Usage: desktop-session -- /usr/bin/python3 sni_panel_test.py PATH/TO/sni_host"""

import subprocess
import sys
import time
import unittest

from sni_panel import XfcePanel
from sni_support import SniHost

HOST = None  # set from the command line

MAGENTA = (255, 0, 255)
SIDE = 32
# A magenta square on a transparent border, a colour nothing else in the panel has.
ICON_RGBA = [
    value
    for y in range(SIDE)
    for x in range(SIDE)
    for value in (MAGENTA + (255,) if 2 <= x < SIDE - 2 and 2 <= y < SIDE - 2 else (0, 0, 0, 0))
]
OPTIONS = {
    "id": "quillora-focus",
    "title": "Deep work",
    "tooltip": "My focus right now\n▸ Deep work\n   Email",
    "menu": [
        {"id": "heading", "text": "My focus right now", "enabled": False},
        {"kind": "check", "id": "area:0", "text": "Deep work", "checked": True},
        {"kind": "check", "id": "area:1", "text": "Email"},
        {"kind": "separator"},
        {"id": "quit", "text": "Quit Quillora", "accelerator": "CmdOrCtrl+Q"},
    ],
    "menu_on_left_click": True,
    "icon": {"width": SIDE, "height": SIDE, "rgba": ICON_RGBA},
}


def screen_pixels(x, y, width, height):
    """The RGB pixels of a rectangle of the screen, row by row."""
    raw = subprocess.run(
        ["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8", "rgb:-"],
        capture_output=True, check=True,
    ).stdout
    return [tuple(raw[at:at + 3]) for at in range(0, len(raw), 3)]


def near(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def mapped_menus():
    """Visible popup menus, which GTK gives the window type hint of a popup menu. The
    status tray runs in a plugin process of its own, so every window is looked at."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "."],
                           capture_output=True, text=True).stdout.split()
    menus = []
    for window in found:
        kind = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"],
                              capture_output=True, text=True).stdout
        if "POPUP_MENU" in kind or "DROPDOWN_MENU" in kind:
            menus.append(window)
    return menus


class PanelTest(unittest.TestCase):
    def setUp(self):
        self.panel = XfcePanel()
        self.addCleanup(self.panel.stop)
        self.host = SniHost(HOST, OPTIONS)
        self.addCleanup(self.host.stop)
        self.host.expect("ready")
        self.panel.wait_for_item()

    def wait(self, condition, what, timeout=20):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                self.fail(f"timed out waiting for {what}\n{self.panel.log()}")
            time.sleep(0.1)

    def test_the_panel_draws_the_icon(self):
        x, y, width, height = self.panel.geometry()

        def icon_drawn():
            pixels = screen_pixels(x, y, width, height)
            return sum(near(pixel, MAGENTA) for pixel in pixels) >= 100

        self.wait(icon_drawn, "the magenta icon in the panel")

    def test_the_panel_draws_the_badge_and_redraws_the_icon_when_it_changes(self):
        # Xfce draws no label, so the item draws the current area's number into its
        # icon: a white disc with a dark ring and digit, where the icon has neither.
        x, y, width, height = self.panel.geometry()

        def badge_pixels():
            pixels = screen_pixels(x, y, width, height)
            if sum(near(pixel, MAGENTA) for pixel in pixels) < 50:
                return None  # the icon is not drawn yet
            return sum(near(pixel, (31, 31, 31), tolerance=50) for pixel in pixels)

        self.assertTrue(self.host.send(badge="2")["ok"])
        self.wait(lambda: (badge_pixels() or 0) >= 10, "the badge in the panel")
        self.assertTrue(self.host.send(badge="")["ok"])
        self.wait(lambda: badge_pixels() == 0, "the icon without its badge")

    def test_an_entry_chosen_in_the_panel_menu_reaches_the_item(self):
        x, y = self.panel.icon_position()
        # The panel makes its button only once it has read the item, so a click that
        # comes too early is repeated.
        for _ in range(10):
            subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)
            deadline = time.monotonic() + 2
            while not mapped_menus() and time.monotonic() < deadline:
                time.sleep(0.1)
            if mapped_menus():
                break
        self.wait(mapped_menus, "the panel's menu", timeout=1)
        # The heading is disabled, so the first entry the keyboard reaches is "Deep
        # work"; the second is "Email".
        subprocess.run(["xdotool", "key", "Down", "Down", "Return"], check=True)
        self.wait(lambda: self.host.activations(), "an activation")
        self.assertEqual(self.host.activations(), ["area:1"])


if __name__ == "__main__":
    HOST = sys.argv.pop(1)
    unittest.main(verbosity=2)
