"""The overlay's native settings as the window manager sees them (EWMH
_NET_WM_STATE), shown through the tray menu as a user would."""

import unittest

from app_harness import (FOCUS_TITLE, MAIN_TITLE, AppTestCase, activate, bridge_page,
                         close_with_window_manager, focus_record, is_mapped, load_setup_page,
                         move, net_wm_state, on_all_desktops, wait_for)
from sni_support import item_of_process

ON_TOP = {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}


def sticky(window):
    # openbox keeps "on every workspace" in _NET_WM_DESKTOP and drops the STICKY
    # state atom, which it does not support; other window managers show the atom.
    return "_NET_WM_STATE_STICKY" in net_wm_state(window) or on_all_desktops(window)


def on_top(window):
    return ON_TOP <= net_wm_state(window) and sticky(window)


def ordinary(window):
    return not (ON_TOP & net_wm_state(window)) and not sticky(window)


class Overlay(AppTestCase, unittest.TestCase):
    def show_overlay(self):
        app = self.start_app(record=focus_record(["Write"]), setup_page=bridge_page("setup"))
        load_setup_page(app, self.web)
        self.tray = item_of_process(app.process.pid)
        self.addCleanup(self.tray.close)
        overlay = self.click_overlay_entry(app)
        wait_for(lambda: on_top(overlay), what=f"on-top states, have {net_wm_state(overlay)}")
        return app, overlay

    def click_overlay_entry(self, app):
        self.tray.click(self.tray.id_of_label("Focus timer overlay"))
        overlay = app.window(FOCUS_TITLE)
        wait_for(lambda: is_mapped(overlay), what="the overlay on screen")
        return overlay

    def test_on_top_settings_follow_stay_on_top_and_the_move_that_reapplies_them(self):
        _, overlay = self.show_overlay()

        # The local page turns the setting off; it applies to its own window at once
        # and reaches the overlay at the overlay's next move.
        results = self.web.run("setup", [
            {"command": "set_stay_on_top", "args": {"enabled": False}},
            {"command": "stay_on_top"}])
        self.assertEqual([r.get("value") for r in results], [None, False])
        self.assertTrue(on_top(overlay), "unchanged until the overlay moves")

        move(overlay, 300, 200)
        wait_for(lambda: ordinary(overlay),
                 what=f"on-top states gone, have {net_wm_state(overlay)}")

        # And back on: the page's call plus the periodic re-application bring them back.
        self.web.run("setup", [{"command": "set_stay_on_top", "args": {"enabled": True}}])
        wait_for(lambda: on_top(overlay), timeout=10,
                 what="on-top states back within the 2-second period")

    def test_gaining_keyboard_focus_reapplies_them_too(self):
        app, overlay = self.show_overlay()
        activate(app.window(MAIN_TITLE))
        self.web.run("setup", [{"command": "set_stay_on_top", "args": {"enabled": False}}])
        self.assertTrue(on_top(overlay), "unchanged until an event of the overlay")
        activate(overlay)
        wait_for(lambda: ordinary(overlay),
                 what=f"on-top states gone, have {net_wm_state(overlay)}")

    def test_a_hidden_overlay_takes_a_change_made_elsewhere_as_it_is_shown(self):
        app, overlay = self.show_overlay()
        close_with_window_manager(overlay)
        wait_for(lambda: not is_mapped(overlay), what="the overlay hidden")
        self.web.run("setup", [{"command": "set_stay_on_top", "args": {"enabled": False}}])
        overlay = self.click_overlay_entry(app)
        wait_for(lambda: ordinary(overlay),
                 what=f"on-top states gone as it is shown, have {net_wm_state(overlay)}")


if __name__ == "__main__":
    unittest.main()
