"""What the web app uses of the engine keeps working with its web process in the sandbox:
a file picked through `<input type=file>` is read by the page, a clipboard write on a
click reaches the desktop's clipboard, a click can take the window full screen,
IndexedDB keeps its data across a restart, and a service worker registers. (Drops on
the page's own drop zone, notifications, spell checking and cookies have their own
modules.)"""

import os
import subprocess
import time
import unittest

from app_harness import (BASE, MAIN_TITLE, START_TIMEOUT, App, AppTestCase, active_window, click,
                         focus_record, net_wm_state, wait_for, window_title)

PAGE = "/today"


def clipboard_text():
    """The desktop's clipboard as another program reads it."""
    script = ("import gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk, Gdk;"
              "print(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or '', end='')")
    return subprocess.run(["/usr/bin/python3", "-c", script], capture_output=True, text=True,
                          timeout=20).stdout


def dialog_of(app, known):
    """A window of the app that was not there before."""
    return next((window for window in app.windows() if window not in known), None)


class WebFeatures(AppTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.app = self.start_app(record=focus_record(["Write"]))
        self.main = self.app.window(MAIN_TITLE)
        self.web.wait_loaded(PAGE)

    def arm_and_click(self, action):
        self.web.run(PAGE, [{"arm": action}])
        click(self.main)

    def test_a_picked_file_is_read_by_the_page(self):
        picked = os.path.join(self.app.home, "notes.txt")
        with open(picked, "w", encoding="utf-8") as file:
            file.write("from the user's folder")
        known = set(self.app.windows())
        self.arm_and_click({"pick_file": True})
        chooser = wait_for(lambda: dialog_of(self.app, known), what="the file chooser")
        self.assertEqual(window_title(chooser), "Select File")
        # Typed keys go to the active window (GTK ignores keys sent to a window directly).
        wait_for(lambda: active_window() == chooser, what="the chooser active")
        # The location field takes a typed path; Return picks it. GTK puts the keyboard in
        # the field from an idle callback after Ctrl+L, so the typing waits a moment.
        subprocess.run(["xdotool", "key", "ctrl+l"], check=True)
        time.sleep(0.5)
        subprocess.run(["xdotool", "type", picked], check=True)

        def picked_or_confirmed():
            # Return picks the file once the chooser has found it there (it checks the typed
            # path in the background, and ignores Return until then).
            if not self.web.reports_of(PAGE, "picked") and chooser in self.app.windows():
                subprocess.run(["xdotool", "key", "Return"], check=True)
            return self.web.reports_of(PAGE, "picked")
        [answer] = wait_for(picked_or_confirmed, what="the pick", interval=1.0)
        self.assertEqual(answer, {"name": "notes.txt", "text": "from the user's folder"})

    def test_a_click_writes_the_clipboard(self):
        self.arm_and_click({"clipboard": "copied on a click"})
        [answer] = wait_for(lambda: self.web.reports_of(PAGE, "clipboard"), what="the write")
        self.assertEqual(answer, {"written": True})
        wait_for(lambda: clipboard_text() == "copied on a click", what="the desktop's clipboard")

    def test_a_click_takes_the_window_full_screen(self):
        self.arm_and_click({"fullscreen": True})
        [answer] = wait_for(lambda: self.web.reports_of(PAGE, "fullscreen"), what="full screen")
        self.assertEqual(answer, {"full": True})
        wait_for(lambda: "_NET_WM_STATE_FULLSCREEN" in net_wm_state(self.main),
                 what="main full screen for the window manager")

    def test_a_service_worker_registers(self):
        self.web.overrides["/sw.js"] = b"self.addEventListener('fetch', function () {});\n"
        self.web.content_types["/sw.js"] = "text/javascript"
        [answer] = self.web.run(PAGE, [{"service_worker": "/sw.js"}], timeout=START_TIMEOUT)
        self.assertEqual(answer, {"active": True, "scope": f"{BASE}/"})

    def test_indexeddb_keeps_its_data_across_a_restart(self):
        self.assertEqual(self.web.run(PAGE, [{"keep": "kept across restarts"}]),
                         [{"value": "value"}])
        home = self.app.home
        self.app.stop()
        again = App(home=home).start()
        self.addCleanup(again.stop)
        self.web.wait_loaded(PAGE, count=2)
        self.assertEqual(self.web.run(PAGE, [{"kept": True}]), [{"value": "kept across restarts"}])


if __name__ == "__main__":
    unittest.main()
