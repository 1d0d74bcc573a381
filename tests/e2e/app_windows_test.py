"""The app's windows as the window manager sees them."""

import subprocess
import time
import unittest

from app_harness import (FOCUS_TITLE, MAIN_TITLE, SETUP_TITLE, App, AppTestCase, colours,
                         close_with_window_manager, focus_record, is_mapped, wait_for)


class FirstStart(AppTestCase, unittest.TestCase):
    def test_shows_main_and_setup_and_leaves_focus_unmapped(self):
        app = self.start_app()
        main = app.window(MAIN_TITLE)
        setup = app.window(SETUP_TITLE)
        wait_for(lambda: is_mapped(main) and is_mapped(setup), what="main and setup mapped")
        self.web.wait_loaded("/today")
        focus = [w for w in app.windows() if is_mapped(w) and w not in (main, setup)]
        self.assertEqual(focus, [], "only main and setup are on screen")


class LoadingOrder(AppTestCase, unittest.TestCase):
    def test_the_hidden_overlay_loads_its_page_when_first_shown(self):
        # A page nobody looks at would hold its memory and compete with the one on screen.
        app = self.start_app(record=focus_record(["Write"]))
        self.web.wait_loaded("/today")
        time.sleep(3)  # as long again as a hidden page used to wait after main's
        with self.web.lock:
            self.assertNotIn(("requested", "/overlay/focus"), self.web.timeline)
        app.open_overlay()
        wait_for(lambda: is_mapped(app.window(FOCUS_TITLE)), what="the overlay on screen")
        self.web.wait_loaded("/overlay/focus")


SETUP_PAGE_BACKGROUND = (0xF7, 0xF6, 0xF3)


class SetupTitleBar(AppTestCase, unittest.TestCase):
    def test_shows_no_title_text_and_takes_the_pages_colour(self):
        app = self.start_app()
        setup = app.window(SETUP_TITLE)
        wait_for(lambda: is_mapped(setup), what="setup on screen")
        # Pixels of a covered window are undefined without a compositor: keep it on top.
        subprocess.run(["xdotool", "windowraise", str(setup)], check=True)

        def title_bar():  # its left part; the buttons sit on the right
            return colours(setup, 20, 10, 250, 20)

        # One colour, no text, and the setup page's background (#F7F6F3) rather than
        # the theme's: the title bar has taken the page's colour.
        wait_for(lambda: title_bar() == {SETUP_PAGE_BACKGROUND}, timeout=30,
                 what=f"a plain title bar in {SETUP_PAGE_BACKGROUND}, have {title_bar()}")
        self.assertEqual(colours(setup, 100, 420, 1, 1), {SETUP_PAGE_BACKGROUND})


class StartWithAreas(AppTestCase, unittest.TestCase):
    def test_shows_only_main(self):
        app = self.start_app(record=focus_record(["Write"]))
        main = app.window(MAIN_TITLE)
        wait_for(lambda: is_mapped(main), what="main mapped")
        self.web.wait_loaded("/today")
        mapped = [w for w in app.windows() if is_mapped(w)]
        self.assertEqual(mapped, [main])


class Closing(AppTestCase, unittest.TestCase):
    def test_closing_main_unmaps_it_and_the_process_lives_on(self):
        app = self.start_app(record=focus_record(["Write"]))
        main = app.window(MAIN_TITLE)
        wait_for(lambda: is_mapped(main), what="main mapped")
        self.web.wait_loaded("/today")
        close_with_window_manager(main)
        wait_for(lambda: not is_mapped(main), what="main unmapped")
        self.assertTrue(app.alive())
        # The window is hidden, not destroyed: its X window is still there.
        self.assertIn(main, app.windows())
        self.assertTrue(app.alive())


class StartupFailure(AppTestCase, unittest.TestCase):
    def test_a_failing_start_up_step_ends_the_app_with_a_message(self):
        # The tray item needs the session bus; without one the start-up step fails.
        app = App()
        self.addCleanup(app.remove)
        app.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent/bus"
        app.start()
        self.addCleanup(app.stop)
        self.assertNotEqual(app.process.wait(timeout=60), 0)
        message = app.process.stderr.read().decode()
        self.assertTrue(message.startswith("error while running Quillora: "), message)
        self.assertIn("session bus", message)


if __name__ == "__main__":
    unittest.main()
