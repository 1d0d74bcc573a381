"""Zoom in `main` as a user does it, through the X server's keyboard and mouse: Ctrl+Plus,
Ctrl+=, Ctrl+Minus, Ctrl+0 and Ctrl with the wheel change the page's zoom (seen as the page's viewport width in CSS
pixels), and the zoom is there again after a restart."""

import subprocess
import unittest

from app_harness import MAIN_TITLE, AppTestCase, activate, focus_record, press, wait_for

PAGE = "/today"
WIDTH = 1280  # main's page area at 100 %


def press_in(window, keys):
    activate(window)
    press(keys)


class Zoom(AppTestCase, unittest.TestCase):
    def viewport(self):
        return self.web.run(PAGE, [{"viewport": True}])[0]["width"]

    def zooms_to(self, level):
        expected = round(WIDTH / level)
        return wait_for(lambda: abs(self.viewport() - expected) <= 1,
                        what=f"the page at {level:.0%} ({expected} px wide)")

    def test_the_keys_zoom_and_the_zoom_survives_a_restart(self):
        app = self.start_app(record=focus_record(["Write"]))
        self.web.wait_loaded(PAGE)
        main = app.window(MAIN_TITLE)
        self.assertEqual(self.viewport(), WIDTH)

        for keys, level in [("ctrl+plus", 1.1), ("ctrl+equal", 1.25), ("ctrl+0", 1.0),
                            ("ctrl+minus", 0.9), ("ctrl+minus", 0.8), ("ctrl+0", 1.0),
                            ("ctrl+plus", 1.1), ("ctrl+plus", 1.25)]:
            with self.subTest(keys=keys, level=level):
                press_in(main, keys)
                self.zooms_to(level)

        app.stop()
        again = self.start_app(home=app.home)
        self.web.wait_loaded(PAGE, count=2)
        self.zooms_to(1.25)

        # Ctrl with the wheel: a step out per notch down, in per notch up.
        main = again.window(MAIN_TITLE)
        for button, level in [("5", 1.1), ("4", 1.25)]:
            with self.subTest(wheel=button):
                subprocess.run(["xdotool", "mousemove", "--window", str(main), "400", "400",
                                "keydown", "ctrl", "click", button, "keyup", "ctrl"],
                               check=True, timeout=20)
                self.zooms_to(level)


if __name__ == "__main__":
    unittest.main()
