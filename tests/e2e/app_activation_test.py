"""Windows come forward when the user asks, under window managers that prevent focus
stealing, GNOME's mutter (on X11) and Xfce's xfwm4 (prevent_focus_stealing on), with the
Xfce panel as the tray host. The user worked in main, then gave another program the
keyboard; "Open Quillora" chosen in the panel's tray menu brings main forward with the
keyboard, shown again from hidden or raised from behind: the app asks with the time of
that click, which the panel sends with the menu event. (Mutter refuses a request with the
app's older input time, which is what the app sent before; xfwm4 grants it either way.)

Run in a session without a window manager (desktop-session --no-wm): each class starts
its own."""

import subprocess
import sys
import time
import unittest

from app_harness import (MAIN_TITLE, AppTestCase, active_window, click,
                         close_with_window_manager, focus_record, is_mapped, press, wait_for,
                         windows_named)
from sni_panel import XfcePanel

PAGE = "/today"
OTHER_TITLE = "Another program"
# A window of another program, with a text field that takes the keyboard.
OTHER_PROGRAM = f"""
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title={OTHER_TITLE!r})
window.set_default_size(500, 400)
window.add(Gtk.Entry())
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""


class ComingForward(AppTestCase):
    window_manager = None

    def setUp(self):
        super().setUp()
        self.panel = XfcePanel(window_manager=self.window_manager)
        self.addCleanup(self.panel.stop)
        self.app = self.start_app(record=focus_record(["Write"]))
        self.web.wait_loaded(PAGE)
        self.main = self.app.window(MAIN_TITLE)
        wait_for(lambda: is_mapped(self.main), what="main on screen")
        self.panel.wait_for_item()
        self.web.run(PAGE, [{"keys": {"hold": []}}])
        # The user worked in main before turning to another program: the app's last input
        # is older than the other program's, as a window manager weighs them.
        click(self.main)
        wait_for(lambda: active_window() == self.main, what="main with the keyboard")

    def other_program_with_the_keyboard(self):
        process = subprocess.Popen([sys.executable, "-c", OTHER_PROGRAM])
        self.addCleanup(process.wait, 10)
        self.addCleanup(process.terminate)
        [window] = wait_for(lambda: windows_named(OTHER_TITLE), what="the other program")
        click(window)
        wait_for(lambda: active_window() == window, what="the other program with the keyboard")
        return window

    def choose_open_quillora(self):
        """Opens the tray menu with a click on the panel's icon and picks "Open Quillora" by
        keys, as a user may: from the bottom, past "Quit Quillora" and "Focus timer
        overlay"."""
        x, y = self.panel.icon_position()
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True,
                       timeout=20)
        time.sleep(1.5)  # the panel fetches the menu and maps it
        press("Up", "Up", "Up", "Return")

    def main_has_the_keyboard(self):
        wait_for(lambda: active_window() == self.main, what="main the active window")
        before = len(self.web.reports_of(PAGE, "key"))
        press("x")
        wait_for(lambda: "x" in [k["key"] for k in self.web.reports_of(PAGE, "key")[before:]],
                 what="main's page given the key")

    def test_open_quillora_brings_a_hidden_main_forward(self):
        close_with_window_manager(self.main)
        wait_for(lambda: not is_mapped(self.main), what="main hidden")
        self.other_program_with_the_keyboard()
        self.choose_open_quillora()
        wait_for(lambda: is_mapped(self.main), what="main shown again")
        self.main_has_the_keyboard()

    def test_open_quillora_raises_main_from_behind_another_program(self):
        self.other_program_with_the_keyboard()
        self.choose_open_quillora()
        self.main_has_the_keyboard()



class UnderMutter(ComingForward, unittest.TestCase):
    window_manager = "mutter"


class UnderXfwm4(ComingForward, unittest.TestCase):
    window_manager = "xfwm4"


if __name__ == "__main__":
    unittest.main()
