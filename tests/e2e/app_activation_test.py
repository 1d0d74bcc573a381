"""Windows come forward when the user asks, under window managers that prevent focus
stealing, GNOME's mutter (on X11) and Xfce's xfwm4 (prevent_focus_stealing on), with the
Xfce panel as the tray host. The user worked in main, then gave another program the
keyboard; "Open Quillora" chosen in the panel's tray menu brings main forward with the
keyboard, shown again from hidden or raised from behind: the app asks with the time of
that click, which the panel sends with the menu event. (Mutter refuses a request with the
app's older input time, which is what the app sent before; xfwm4 grants it either way.)
A start from a launcher (the program again, or its "Open Quillora" action, with a startup
id that carries the time of the click) and a click on one of the app's notifications bring
main forward the same way.

Run in a session without a window manager (desktop-session --no-wm): each class starts
its own."""

import os
import subprocess
import sys
import unittest

from app_harness import (MAIN_TITLE, AppTestCase, activate, active_window, click,
                         close_with_window_manager, focus_record, is_mapped, press,
                         settled_popup_menu, wait_for, windows_named)
from desktop_services import StandInServices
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
# The X server's time now, as a launcher reads it when the user clicks.
SERVER_TIME = """
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GdkX11, Gtk
window = Gtk.Invisible()  # a window of our own, whose property changes we hear of
window.realize()
print(GdkX11.x11_get_server_time(window.get_window()))
"""


def server_time():
    return int(subprocess.run([sys.executable, "-c", SERVER_TIME], check=True, timeout=20,
                              capture_output=True, text=True).stdout)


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
        """Starts the other program once, and gives it the keyboard with a click."""
        if not windows_named(OTHER_TITLE):
            process = subprocess.Popen([sys.executable, "-c", OTHER_PROGRAM])
            self.addCleanup(process.wait, 10)
            self.addCleanup(process.terminate)
        [window] = wait_for(lambda: windows_named(OTHER_TITLE), what="the other program")
        # Raised from the taskbar, then clicked: input of its own, newer than main's.
        activate(window)
        click(window)
        wait_for(lambda: active_window() == window, what="the other program with the keyboard")
        return window

    def choose_open_quillora(self):
        """Opens the tray menu with a click on the panel's icon and picks "Open Quillora" by
        keys, as a user may: from the bottom, past "Quit Quillora" and "Focus timer
        overlay", once the panel has filled the menu in."""
        x, y = self.panel.icon_position()
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True,
                       timeout=20)
        settled_popup_menu()
        # From the last entry, wherever the pointer left the highlight.
        press("End", "Up", "Up", "Return")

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

    def test_a_start_from_a_launcher_brings_main_forward(self):
        # A launcher starts the program again (its "Open Quillora" action, or the program
        # itself) with a startup id that carries the time of the user's click; the first
        # instance shows main with it.
        for arguments in [(), ("--action=open",)]:
            with self.subTest(arguments=arguments):
                self.other_program_with_the_keyboard()
                launched = self.app.launch(*arguments, env={
                    "DESKTOP_STARTUP_ID": f"launcher-{os.getpid()}_TIME{server_time()}"})
                self.assertEqual(launched.wait(timeout=30), 0)
                launched.stderr.close()
                self.main_has_the_keyboard()

    def test_a_click_on_a_notification_brings_main_forward(self):
        services = StandInServices(self, wait_for=wait_for)
        self.web.run(PAGE, [{"notify": {"title": "Focus done", "body": "Time for a break"}}])
        [notice] = wait_for(services.notices, what="the notification")
        self.other_program_with_the_keyboard()
        services.click(notice["id"])
        self.main_has_the_keyboard()



class UnderMutter(ComingForward, unittest.TestCase):
    window_manager = "mutter"


class UnderXfwm4(ComingForward, unittest.TestCase):
    window_manager = "xfwm4"


if __name__ == "__main__":
    unittest.main()
