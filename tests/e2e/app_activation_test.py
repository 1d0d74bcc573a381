"""Windows come forward when the user asks, under window managers that prevent focus
stealing, GNOME's mutter (on X11) and Xfce's xfwm4 (prevent_focus_stealing on), with the
Xfce panel as the tray host. The user worked in main, then gave another program the
keyboard; "Open Quillora" chosen in the panel's tray menu brings main forward with the
keyboard, shown again from hidden or raised from behind: the app asks with the time of
that click, which the panel sends with the menu event. (Mutter refuses a request with the
app's older input time, which is what the app sent before; xfwm4 grants it either way.)
A start from a launcher (the program again, or its "Open Quillora" action, with a startup
id that carries the time of the click) and a click on one of the app's notifications bring
main forward the same way. And an overlay turned ordinary goes under the window clicked
after it, as any window does.

Run in a session without a window manager (desktop-session --no-wm): each class starts
its own."""

import os
import subprocess
import sys
import time
import unittest

from app_harness import (FOCUS_TITLE, MAIN_TITLE, AppTestCase, activate, active_window,
                         bridge_page, click, close_with_window_manager, focus_record, is_mapped,
                         load_setup_page, net_wm_state, press, settled_popup_menu, wait_for,
                         windows_named)
from desktop_services import StandInServices
from sni_panel import XfcePanel
from sni_support import item_of_process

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


def other_program_with_the_keyboard(test):
    """Starts the other program once, and gives it the keyboard with a click."""
    if not windows_named(OTHER_TITLE):
        process = subprocess.Popen([sys.executable, "-c", OTHER_PROGRAM])
        test.addCleanup(process.wait, 10)
        test.addCleanup(process.terminate)
    [window] = wait_for(lambda: windows_named(OTHER_TITLE), what="the other program")
    # Raised from the taskbar, then clicked: input of its own, newer than main's.
    activate(window)
    click(window)
    wait_for(lambda: active_window() == window, what="the other program with the keyboard")
    return window


def stacking():
    """The shown windows, bottom first, as the window manager stacks them."""
    result = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"],
                            capture_output=True, text=True, check=True)
    return [int(word.strip(","), 16) for word in result.stdout.split() if word.startswith("0x")]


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
        return other_program_with_the_keyboard(self)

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



class OrdinaryOverlayUnderMutter(AppTestCase, unittest.TestCase):
    """With "stay on top" off the overlay is an ordinary window, and a window the user
    clicks comes over it. Mutter raises a window whose keep-above is cleared even when it
    was never set, so the app must not send its hints again at each focus change."""

    def test_the_window_clicked_after_the_overlay_stays_over_it(self):
        panel = XfcePanel(window_manager="mutter")
        self.addCleanup(panel.stop)
        app = self.start_app(record=focus_record(["Write"]), setup_page=bridge_page("setup"))
        load_setup_page(app, self.web)
        tray = item_of_process(app.process.pid)
        self.addCleanup(tray.close)
        tray.click(tray.id_of_label("Focus timer overlay"))
        overlay = app.window(FOCUS_TITLE)
        wait_for(lambda: is_mapped(overlay), what="the overlay on screen")
        self.web.run("setup", [{"command": "set_stay_on_top", "args": {"enabled": False}}])
        # The overlay takes the change at its next focus change: the other program's.
        other = other_program_with_the_keyboard(self)
        wait_for(lambda: "_NET_WM_STATE_ABOVE" not in net_wm_state(overlay),
                 what="the overlay ordinary")
        # The user works in the overlay, then clicks the other program.
        click(overlay)
        wait_for(lambda: active_window() == overlay, what="the overlay with the keyboard")
        click(other)
        wait_for(lambda: active_window() == other, what="the other program with the keyboard")
        wait_for(lambda: stacking().index(other) > stacking().index(overlay),
                 what="the other program over the overlay")
        # The overlay's focus-out comes after the click; give a late raise its chance.
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            order = stacking()
            self.assertGreater(order.index(other), order.index(overlay),
                               "the overlay came back over the window clicked")
            time.sleep(0.1)


class UnderMutter(ComingForward, unittest.TestCase):
    window_manager = "mutter"


class UnderXfwm4(ComingForward, unittest.TestCase):
    window_manager = "xfwm4"


if __name__ == "__main__":
    unittest.main()
