"""When the web app cannot be reached, `main` shows the app's own page in place of the
engine's error text, and recovers by itself once the server answers: after a short
backoff, or at once with "Try again". Set UNREACHABLE_SCREENSHOT_DIR to keep
screenshots of the page in the light and the dark scheme."""

import os
import socket
import subprocess
import unittest

from app_harness import (APP, BASE, MAIN_TITLE, PORT, START_TIMEOUT, App, WebApp, click,
                         focus_record, is_mapped, pixel, wait_for)
from pages_app_test import primary_button

LIGHT_BACKGROUND = (0xF7, 0xF6, 0xF3)
DARK_BACKGROUND = (0x1A, 0x19, 0x17)


def shows_page(window, background=LIGHT_BACKGROUND):
    """Whether the window shows the unreachable page: its background, and (in the light
    scheme, where it is dark on light) its primary button."""
    if pixel(window, 40, 40) != background:
        return False
    return background != LIGHT_BACKGROUND or primary_button(window) is not None


def keep_screenshot(window, name):
    folder = os.environ.get("UNREACHABLE_SCREENSHOT_DIR")
    if folder:
        subprocess.run(["import", "-window", str(window), os.path.join(folder, name)],
                       check=True)


class UnreachableTestCase:
    """Mixin for unittest.TestCase: the web app's server is started only when a test
    says so."""

    def setUp(self):
        if not APP or not os.access(APP, os.X_OK):
            self.fail("QUILLORA_E2E_APP does not name the test build")
        self.web = None

    def start_server(self):
        self.web = WebApp()
        self.addCleanup(self.web.stop)
        return self.web

    def start_app(self, dark=False, **env):
        app = App(record=focus_record(["Write"]), env=env)
        if dark:
            # As a user who prefers dark applications sets it in GTK's own settings.
            settings = os.path.join(app.home, "config", "gtk-3.0")
            os.makedirs(settings)
            with open(os.path.join(settings, "settings.ini"), "w", encoding="utf-8") as file:
                file.write("[Settings]\ngtk-application-prefer-dark-theme=1\n")
        app.start()
        self.addCleanup(app.remove)
        self.addCleanup(app.stop)
        main = app.window(MAIN_TITLE)
        wait_for(lambda: is_mapped(main), START_TIMEOUT, "main on screen")
        return app, main

    def assert_back_on_the_app(self):
        loaded = self.web.wait_loaded("/today")
        self.assertEqual(loaded["href"], f"{BASE}/today")
        [where] = self.web.run("/today", [{"where": True}])
        self.assertEqual(where["history"], 1, "the attempts added no history entries")


class ServerDown(UnreachableTestCase, unittest.TestCase):
    def test_the_page_shows_and_the_app_loads_once_the_server_answers(self):
        _, main = self.start_app(QUILLORA_E2E_RETRY_MS="1000")
        wait_for(lambda: shows_page(main, LIGHT_BACKGROUND), START_TIMEOUT,
                 "the unreachable page in main")
        keep_screenshot(main, "unreachable-light.png")
        self.start_server()  # no input from here on
        self.assert_back_on_the_app()

    def test_the_page_follows_the_dark_scheme(self):
        _, main = self.start_app(dark=True, QUILLORA_E2E_RETRY_MS="600000")
        wait_for(lambda: shows_page(main, DARK_BACKGROUND), START_TIMEOUT,
                 "the unreachable page in the dark scheme")
        keep_screenshot(main, "unreachable-dark.png")

    def test_try_again_loads_the_app_at_once(self):
        # Far too long a backoff for the test to see: only the button can bring it back.
        _, main = self.start_app(QUILLORA_E2E_RETRY_MS="600000")
        wait_for(lambda: shows_page(main, LIGHT_BACKGROUND), START_TIMEOUT,
                 "the unreachable page in main")
        self.start_server()
        click(main, primary_button(main))
        self.assert_back_on_the_app()


class ServerSilent(UnreachableTestCase, unittest.TestCase):
    def test_a_server_that_never_answers_counts_as_unreachable(self):
        silent = socket.socket()
        silent.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        silent.bind(("127.0.0.1", PORT))
        silent.listen(16)  # connections are taken, never answered
        self.addCleanup(silent.close)
        _, main = self.start_app(QUILLORA_E2E_LOAD_DEADLINE_MS="1500",
                                 QUILLORA_E2E_RETRY_MS="1000")
        wait_for(lambda: shows_page(main, LIGHT_BACKGROUND), START_TIMEOUT,
                 "the unreachable page in main")
        silent.close()
        self.start_server()
        self.assert_back_on_the_app()


if __name__ == "__main__":
    unittest.main()
