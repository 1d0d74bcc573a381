"""`main` remembers its size and place: resized through the window manager it comes back
at that size after a restart, and a remembered position that is off every screen (a
monitor since unplugged) is not used."""

import json
import os
import re
import subprocess
import tempfile
import unittest

from app_harness import (IDENTIFIER, MAIN_TITLE, START_TIMEOUT, AppTestCase, focus_record,
                         is_mapped, wait_for)

SCREEN = (1600, 1000)  # tests/support/desktop-session's Xvfb screen


def geometry(window):
    """(x, y, width, height) of the window on the screen, as xwininfo gives it."""
    text = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                          check=True).stdout
    values = {key: int(re.search(rf"{key}:\s+(-?\d+)", text).group(1))
              for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
    return tuple(values.values())


def remembered(app):
    try:
        with open(os.path.join(app.config_dir, "windows.json"), encoding="utf-8") as file:
            return json.load(file)["windows"].get("main", {})
    except (FileNotFoundError, ValueError, KeyError):
        return {}


class Geometry(AppTestCase, unittest.TestCase):
    def start_with_main(self, **options):
        app = self.start_app(record=focus_record(["Write"]), **options)
        main = app.window(MAIN_TITLE)
        wait_for(lambda: is_mapped(main), START_TIMEOUT, "main on screen")
        return app, main

    def test_a_resized_main_comes_back_at_that_size(self):
        app, main = self.start_with_main()
        self.assertEqual(geometry(main)[2:], (1280, 840))
        subprocess.run(["xdotool", "windowsize", "--sync", str(main), "1000", "700"], check=True,
                       timeout=20)
        wait_for(lambda: (remembered(app).get("width"), remembered(app).get("height"))
                 == (1000, 700), what="the new size saved")

        app.stop()
        again, main = self.start_with_main(home=app.home)
        wait_for(lambda: geometry(main)[2:] == (1000, 700),
                 what=f"main at 1000 x 700, is {geometry(main)}")

    def start_remembering(self, main):
        home = tempfile.mkdtemp(prefix="quillora-e2e-")
        config = os.path.join(home, "config", IDENTIFIER)
        os.makedirs(config)
        with open(os.path.join(config, "windows.json"), "w", encoding="utf-8") as file:
            json.dump({"windows": {"main": main}}, file)
        return self.start_with_main(home=home)

    def test_a_position_on_a_screen_is_used_and_one_off_every_screen_is_not(self):
        app, main = self.start_remembering({"width": 900, "height": 600, "x": 320, "y": 180})
        x, y, width, height = geometry(main)
        self.assertEqual((width, height), (900, 600))
        # The frame's corner is where it was; the page area is below the title bar.
        self.assertTrue(320 <= x <= 340 and 180 <= y <= 240, (x, y))
        app.stop()

        _, main = self.start_remembering({"width": 900, "height": 600, "x": 5000, "y": 5000})
        x, y, width, height = geometry(main)
        self.assertEqual((width, height), (900, 600), "the size is still restored")
        self.assertTrue(0 <= x < SCREEN[0] and 0 <= y < SCREEN[1], (x, y))


if __name__ == "__main__":
    unittest.main()
