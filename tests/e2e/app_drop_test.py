"""An address dropped on a window does not replace its page, nor goes anywhere; a page that
takes drops for itself still gets them. Drags come from tests/e2e/drag_source.py, moved
by the X pointer as a hand does."""

import os
import subprocess
import sys
import time
import unittest

from app_harness import (BASE, MAIN_TITLE, SETUP_TITLE, START_TIMEOUT, AppTestCase, bridge_page,
                         focus_record, is_mapped, move, wait_for)

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "drag_source.py")


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True,
                          timeout=30).stdout


def centre(window):
    values = dict(line.split("=") for line in
                  xdotool("getwindowgeometry", "--shell", str(window)).split())
    return (int(values["X"]) + int(values["WIDTH"]) // 2,
            int(values["Y"]) + int(values["HEIGHT"]) // 2)


class Drops(AppTestCase, unittest.TestCase):
    def drag_onto(self, window, address):
        source = subprocess.Popen([sys.executable, SOURCE, address])
        self.addCleanup(source.wait)
        self.addCleanup(source.terminate)
        found = wait_for(lambda: xdotool("search", "--sync", "--name", "^drag source$").split(),
                         START_TIMEOUT, "the drag source")
        move(window, 300, 100)
        start_x, start_y = centre(int(found[0]))
        end_x, end_y = centre(window)
        time.sleep(0.6)
        xdotool("mousemove", "--sync", str(start_x), str(start_y))
        xdotool("mousedown", "1")
        for step in range(1, 21):
            xdotool("mousemove", str(start_x + (end_x - start_x) * step // 20),
                    str(start_y + (end_y - start_y) * step // 20))
            time.sleep(0.05)
        time.sleep(0.5)
        xdotool("mouseup", "1")

    def test_an_address_dropped_on_main_does_not_replace_the_web_app(self):
        app = self.start_app(record=focus_record(["Write"]))
        self.web.wait_loaded("/today")
        main = app.window(MAIN_TITLE)
        self.web.run("/today", [{"watch_drags": True}])
        self.drag_onto(main, f"{BASE}/dropped")
        wait_for(lambda: self.web.reports_of("/today", "drag"), what="the drag over the page")
        time.sleep(2)  # the engine would have loaded the drop by now
        self.assertNotIn("/dropped", self.web.requests)
        [where] = self.web.run("/today", [{"where": True}])
        self.assertEqual(where["href"], f"{BASE}/today")

    def test_an_address_dropped_on_setup_goes_nowhere(self):
        # Setup keeps to its local page and would hand a web address to the browser: a
        # drop neither replaces the page nor opens anything.
        app = self.start_app(setup_page=bridge_page("setup"))
        setup = app.window(SETUP_TITLE)
        wait_for(lambda: is_mapped(setup), START_TIMEOUT, "setup on screen")
        self.web.wait_loaded("setup")
        self.drag_onto(setup, f"{BASE}/dropped")
        time.sleep(3)  # the engine would have asked to load the drop by now
        self.assertEqual(app.opened(), [])
        [where] = self.web.run("setup", [{"where": True}])
        self.assertTrue(where["href"].startswith("quillora://localhost/e2e/bridge.html"), where)

    def test_a_page_that_takes_drops_still_gets_them(self):
        app = self.start_app(record=focus_record(["Write"]))
        self.web.wait_loaded("/today")
        self.web.run("/today", [{"dropzone": True}])
        self.drag_onto(app.window(MAIN_TITLE), f"{BASE}/for-the-page")
        [drop] = wait_for(lambda: self.web.reports_of("/today", "drop"), what="the page's drop")
        self.assertEqual(drop["uris"].strip(), f"{BASE}/for-the-page")


if __name__ == "__main__":
    unittest.main()
