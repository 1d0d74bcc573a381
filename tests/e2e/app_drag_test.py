"""Moving a window by a drag strip of its page, in the real app under openbox: a press
in setup's header strip, or on plain text inside a strip, moves the window with the
pointer; a press on a control or outside the strip, a page's own request with no press
behind it, and any press in a remote page (in the window or in a frame of a local page)
leave the window in place."""

import subprocess
import time
import unittest

from app_harness import (BASE, MAIN_TITLE, SETUP_TITLE, START_TIMEOUT, AppTestCase,
                         activate, bridge_page, focus_record, is_mapped, move, wait_for)
from pages_app_test import FOCUSED_FIELD_BORDER, screenshot

DRAG = (120, 80)
# How far from the expected place a moved window may land (the window manager snaps
# to whole pixels and may apply the last motion event or the one before).
SLACK = 4
# The colours of the parts of the test page's drag strip.
STRIP_PARTS = {
    "strip": bytes.fromhex("2A6B4E"),
    "text": bytes.fromhex("4E2A6B"),
    "button": bytes.fromhex("6B2A4E"),
}


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, capture_output=True, timeout=30)


def position(window):
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                              capture_output=True, text=True, check=True).stdout
    values = dict(line.split("=") for line in geometry.split())
    return int(values["X"]), int(values["Y"])


def bounds(window, colour):
    """The bounding box (left, top, right, bottom) of the window's pixels in `colour`."""
    shot = screenshot(window)
    if shot is None:
        return None
    width, _, rgb = shot
    found = [at // 3 for at in range(0, len(rgb), 3) if rgb[at:at + 3] == colour]
    if len(found) < 100:
        return None
    xs = [at % width for at in found]
    ys = [at // width for at in found]
    return min(xs), min(ys), max(xs), max(ys)


def drag(window, x, y, dx, dy):
    """Presses the primary button at (x, y) in the window, moves the pointer by
    (dx, dy) in steps, as a hand does, and releases it."""
    left, top = position(window)
    start_x, start_y = left + x, top + y
    time.sleep(0.6)  # past the double-click time, so the press stands alone
    xdotool("mousemove", "--sync", str(start_x), str(start_y))
    xdotool("mousedown", "1")
    time.sleep(1.0)  # the press reaches the page and comes back as a move request
    steps = 6
    for step in range(1, steps + 1):
        xdotool("mousemove", str(start_x + dx * step // steps), str(start_y + dy * step // steps))
        time.sleep(0.1)
    time.sleep(0.3)
    xdotool("mouseup", "1")


class DragTestCase(AppTestCase):
    def assertMovedBy(self, window, before, delta):
        expected = (before[0] + delta[0], before[1] + delta[1])
        try:
            wait_for(lambda: all(abs(a - b) <= SLACK for a, b in zip(position(window), expected)),
                     what=f"the window at {expected}")
        except TimeoutError:
            self.fail(f"the window went from {before} to {position(window)}, not {expected}")

    def assertStays(self, window, before):
        time.sleep(1.5)  # a move, if one had begun, has long been applied
        self.assertEqual(position(window), before)

    def place(self, window, x, y):
        """Puts the window (its frame, where the window manager draws one) at (x, y),
        with room around it for the drags; returns where its own area then is."""
        move(window, x, y)  # waits until the window has moved
        return position(window)


class SetupDragStrip(DragTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.app = self.start_app()  # no focus file: setup shows
        self.setup = self.app.window(SETUP_TITLE)
        wait_for(lambda: is_mapped(self.setup), START_TIMEOUT, "the setup window on screen")
        activate(self.setup)
        # The first row's field, focused once the page has built its rows: the header
        # strip lies above the list of rows.
        self.field = wait_for(lambda: bounds(self.setup, FOCUSED_FIELD_BORDER), START_TIMEOUT,
                              "the setup page's first field, focused")
        self.before = self.place(self.setup, 300, 200)

    def test_dragging_the_header_strip_moves_the_window(self):
        left, top, _, _ = self.field
        # The strip's bottom padding, left of its text: clear of GTK's own title bar
        # above the page, and of every control.
        drag(self.setup, left, top - 30, *DRAG)
        self.assertMovedBy(self.setup, self.before, DRAG)
        self.assertTrue(self.app.alive())

    def test_dragging_from_a_text_field_leaves_the_window_in_place(self):
        left, top, right, bottom = self.field
        drag(self.setup, (left + right) // 2, (top + bottom) // 2, *DRAG)
        self.assertStays(self.setup, self.before)


class DragStripParts(DragTestCase, unittest.TestCase):
    """The test page's strip (tests/e2e/pages/bridge.html), once as a local page in setup
    and once as the remote web app in main."""

    def strip_in(self, app, title, page):
        window = app.window(title)
        wait_for(lambda: is_mapped(window), START_TIMEOUT, f"{title!r} on screen")
        self.web.wait_loaded(page)
        self.assertEqual(self.web.run(page, [{"strip": True}]), [{"strip": True}])
        boxes = {name: wait_for(lambda: bounds(window, colour), START_TIMEOUT,
                                f"the strip's {name} in {title!r}")
                 for name, colour in STRIP_PARTS.items()}
        # The strip's own background shows only around its parts: its top left corner.
        left, top, _, _ = boxes["strip"]
        spots = {"strip": (left + 15, top + 15)}
        for name in ("text", "button"):
            left, top, right, bottom = boxes[name]
            spots[name] = ((left + right) // 2, (top + bottom) // 2)
        return window, spots

    def drag_from(self, window, spot):
        before = self.place(window, 200, 150)
        drag(window, *spot, *DRAG)
        return before

    def test_a_local_page_moves_its_window_from_a_press_in_its_strip_off_its_controls(self):
        app = self.start_app(setup_page=bridge_page("strip"))  # no focus file: setup shows
        setup, spots = self.strip_in(app, SETUP_TITLE, "strip")
        for name, moves in (("button", False), ("strip", True), ("text", True)):
            with self.subTest(press_on=name):
                before = self.drag_from(setup, spots[name])
                if moves:
                    self.assertMovedBy(setup, before, DRAG)
                else:
                    self.assertStays(setup, before)
        with self.subTest("the page's own scripts cannot reach the drag handler"):
            # It lives in a script world of the shell's own: a page cannot ask for a move.
            self.assertEqual(self.web.run("strip", [{"post": "quillora-drag"}]),
                             [{"posted": False}])

    def test_a_remote_frame_in_a_local_page_cannot_move_its_window(self):
        app = self.start_app(setup_page=bridge_page("holder"))  # no focus file: setup shows
        setup = app.window(SETUP_TITLE)
        wait_for(lambda: is_mapped(setup), START_TIMEOUT, "setup on screen")
        self.web.wait_loaded("holder")
        self.web.run("holder", [{"frame": f"{BASE}/framed", "width": 400, "height": 300}])
        self.web.wait_loaded("/framed")
        self.assertEqual(self.web.run("/framed", [{"post": "quillora-drag"}]), [{"posted": False}])
        self.web.run("/framed", [{"strip": True}])
        strip = wait_for(lambda: bounds(setup, STRIP_PARTS["strip"]), START_TIMEOUT,
                         "the framed page's strip")
        before = self.place(setup, 200, 150)
        drag(setup, strip[0] + 15, strip[1] + 15, *DRAG)
        self.assertStays(setup, before)

    def test_a_remote_page_cannot_move_its_window(self):
        app = self.start_app(record=focus_record(["Write"]))  # only main shows
        main, spots = self.strip_in(app, MAIN_TITLE, "/today")
        for name in ("strip", "text"):
            with self.subTest(press_on=name):
                self.assertStays(main, self.drag_from(main, spots[name]))


if __name__ == "__main__":
    unittest.main()
