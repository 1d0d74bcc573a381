"""The program's tray item end to end: the test build under a virtual X server with a
private session bus and a stand-in tray watcher. The item is read and clicked over
D-Bus as a tray host does; the focus file is read from disk and windows are found
through X11."""

import json
import shutil
import signal
import unittest

from app_harness import (FOCUS_TITLE, MAIN_TITLE, SETUP_TITLE, START_TIMEOUT, App,
                         AppTestCase, close_with_window_manager, focus_record, is_mapped)
from sni_support import (ItemClient, StandInWatcher, pump_for, pump_until,
                         session_connection)

NO_AREAS_TOOLTIP = ("Quillora — no focus areas set yet", "")
ROTATE = "Move through them automatically"
# From the first separator down; ROTATE's entry depends on the record.
FIXED_ENTRIES = [
    ("separator", None, True, None, None),
    ROTATE,
    ("standard", "Edit focus areas…", True, None, [["Control", "E"]]),
    ("separator", None, True, None, None),
    ("standard", "Open Quillora", True, None, None),
    ("standard", "Focus timer overlay", True, None, None),
    ("separator", None, True, None, None),
    ("standard", "Quit Quillora", True, None, [["Control", "Q"]]),
]


def describe(layout):
    """Each entry as (type, label, enabled, (toggle-type, toggle-state), shortcut);
    dbusmenu leaves out properties that have their default value."""
    return [
        (
            props.get("type", "standard"),
            props.get("label"),
            props.get("enabled", True),
            (props["toggle-type"], props.get("toggle-state")) if "toggle-type" in props else None,
            props.get("shortcut"),
        )
        for _, props in layout
    ]


def expected_menu(names, current, rotate):
    """The whole menu for a record, labels written as dbusmenu carries them."""
    if names:
        top = [("standard", "My focus right now", False, None, None)] + [
            ("standard", name.replace("_", "__"), True, ("checkmark", int(index == current)), None)
            for index, name in enumerate(names)
        ]
    else:
        top = [("standard", "No focus areas yet", False, None, None)]
    rotate_entry = ("standard", ROTATE, len(names) >= 2, ("checkmark", int(rotate)), None)
    return top + [rotate_entry if entry == ROTATE else entry for entry in FIXED_ENTRIES]


class TrayTestCase(AppTestCase):
    """Each test gets a session connection; start() runs a watcher and the app and
    gives a client for the app's registered item."""

    def setUp(self):
        super().setUp()
        self.connection = session_connection()
        self.addCleanup(self.connection.close_sync, None)

    def start_watcher(self):
        watcher = StandInWatcher().start()
        self.addCleanup(watcher.stop)
        return watcher

    def client_for(self, bus_name):
        client = ItemClient(self.connection, bus_name)
        self.addCleanup(client.close)
        return client

    def start(self, record=None, env=None):
        watcher = self.start_watcher()
        self.app = App(record=record)
        self.app.env.update(env or {})
        self.addCleanup(self.app.remove)
        self.addCleanup(self.app.stop)
        self.app.start()
        pump_until(lambda: self.check_running() and watcher.services(), START_TIMEOUT,
                   "the app's tray registration")
        self.client = self.client_for(watcher.services()[0])
        return self.client

    def check_running(self):
        self.assertTrue(self.app.alive(), "the app ended")
        return True

    def focus(self):
        return json.loads(self.app.focus_file())

    def assert_item_shows(self, names, current, rotate, label, tooltip):
        self.assertEqual(self.client.property("XAyatanaLabel"), label)
        self.assertEqual(self.client.property("ToolTip")[2:], tooltip)
        self.assertEqual(describe(self.client.layout()), expected_menu(names, current, rotate))


class ItemContents(TrayTestCase, unittest.TestCase):
    def test_no_areas(self):
        client = self.start()
        props = client.all_properties()
        self.assertRegex(client.bus_name, rf"^org\.kde\.StatusNotifierItem-{self.app.process.pid}-")
        self.assertEqual(props["Id"], "quillora-focus")
        self.assertEqual(props["Title"], "Quillora")
        self.assertEqual(props["Category"], "ApplicationStatus")
        self.assertEqual(props["Status"], "Active")
        self.assertIs(props["ItemIsMenu"], True)
        self.assertEqual([(w, h) for w, h, _ in props["IconPixmap"]],
                         [(32, 32), (22, 22), (16, 16)])
        self.assertTrue(any(pixel for pixel in props["IconPixmap"][0][2]), "the icon is blank")
        self.assert_item_shows([], 0, True, "Set focus", NO_AREAS_TOOLTIP)

    def test_one_area(self):
        self.start(focus_record(["Deep_work"], current=0, rotate=False))
        self.assert_item_shows(["Deep_work"], 0, False, "Deep_work",
                               ("My focus right now", "▸ Deep_work"))

    def test_three_areas_with_the_second_current(self):
        names = ["Deep work", "Write the quarterly planning memo", "Exercise"]
        self.start(focus_record(names, current=1, rotate=True))
        self.assert_item_shows(
            names, 1, True, "Write the quarterly…",
            ("My focus right now", "   Deep work\n▸ Write the quarterly planning memo\n   Exercise"))

    def test_current_out_of_range(self):
        self.start(focus_record(["Deep work", "Email"], current=7))
        self.assert_item_shows(["Deep work", "Email"], 7, True, "Set focus",
                               ("My focus right now", "   Deep work\n   Email"))


class MenuActions(TrayTestCase, unittest.TestCase):
    def test_an_area_click_selects_it_saves_and_refreshes_the_item(self):
        names = ["Deep work", "Email", "Exercise"]
        client = self.start(focus_record(names, current=0, rotate=False))
        self.assert_item_shows(names, 0, False, "Deep work",
                               ("My focus right now", "▸ Deep work\n   Email\n   Exercise"))
        first_icon = client.property("IconPixmap")
        client.click(client.id_of_label("Email"))
        self.assertEqual(client.wait_for_signal("XAyatanaNewLabel")[-1], ("Email", "Email"))
        # The stand-in watcher is no host known to draw the label, so the icon carries the
        # current area's number, and is drawn again for the new one.
        client.wait_for_signal("NewIcon")
        self.assertNotEqual(client.property("IconPixmap"), first_icon)
        pump_until(lambda: self.focus()["current"] == 1, what="the saved selection")
        self.assertEqual(self.focus(), focus_record(names, current=1, rotate=False))
        self.assert_item_shows(names, 1, False, "Email",
                               ("My focus right now", "   Deep work\n▸ Email\n   Exercise"))

    def test_rotate_inverts_the_stored_flag_each_time(self):
        names = ["Deep work", "Email"]
        client = self.start(focus_record(names, current=0, rotate=True))
        for rotate in (False, True, False):
            client.click(client.id_of_label(ROTATE))
            pump_until(lambda: self.focus()["rotate"] is rotate, what=f"rotate {rotate} saved")
            pump_until(lambda: describe(client.layout()) == expected_menu(names, 0, rotate),
                       what=f"the menu with rotate {rotate}")
            self.assertEqual(self.focus(), focus_record(names, current=0, rotate=rotate))

    def test_disabled_entries_do_nothing(self):
        record = focus_record(["Deep work"], current=0, rotate=True)
        client = self.start(record)
        before = self.app.focus_file()
        client.click(client.id_of_label("My focus right now"))
        client.click(client.id_of_label(ROTATE))  # disabled with one area
        pump_for(1.0)
        self.assertEqual(self.app.focus_file(), before)
        self.assertEqual(client.signals_named("XAyatanaNewLabel"), [])
        self.check_running()

    def test_quit_ends_the_app_with_status_zero(self):
        client = self.start(focus_record(["Deep work"]))
        client.click(client.id_of_label("Quit Quillora"))
        self.assertEqual(self.app.process.wait(timeout=20), 0)

    def test_window_entries_show_their_windows(self):
        client = self.start(focus_record(["Deep work"]))
        main = self.app.window(MAIN_TITLE)
        pump_until(lambda: is_mapped(main), START_TIMEOUT, "main mapped")
        close_with_window_manager(main)
        pump_until(lambda: not is_mapped(main), what="main hidden")

        for label, title in (("Open Quillora", MAIN_TITLE), ("Edit focus areas…", SETUP_TITLE),
                             ("Focus timer overlay", FOCUS_TITLE)):
            client.click(client.id_of_label(label))
            window = self.app.window(title)
            pump_until(lambda: is_mapped(window), what=f"{title!r} mapped")


class QuitKeepsTheLastChange(TrayTestCase, unittest.TestCase):
    def test_a_quit_right_after_a_change_leaves_it_on_disk(self):
        # Fifty rounds: the menu's Quit clicked right after an area, or SIGTERM sent as
        # soon as the item shows the change. The save runs off the main thread; the app
        # waits for it before it ends.
        names = ["Deep work", "Email", "Exercise"]
        watcher = self.start_watcher()
        home = None
        for round_ in range(50):
            chosen = 1 + round_ % 2
            app = App(record=focus_record(names, current=0, rotate=False), home=home)
            home = app.home
            self.addCleanup(app.stop)
            registered = len(watcher.services())
            app.start()
            pump_until(lambda: app.alive() and len(watcher.services()) > registered,
                       START_TIMEOUT, "the app's tray registration")
            client = self.client_for(watcher.services()[-1])
            client.click(client.id_of_label(names[chosen]))
            if round_ % 2 == 0:
                client.click(client.id_of_label("Quit Quillora"))
            else:
                client.wait_for_signal("XAyatanaNewLabel")
                app.process.send_signal(signal.SIGTERM)
            self.assertEqual(app.process.wait(timeout=20), 0, f"round {round_}")
            self.assertEqual(json.loads(app.focus_file())["current"], chosen, f"round {round_}")
        shutil.rmtree(home, ignore_errors=True)


class Rotation(TrayTestCase, unittest.TestCase):
    def test_the_rotation_thread_moves_the_item_on_until_rotation_is_switched_off(self):
        # The rotation thread's refreshes reach the item on the main thread.
        names = ["Deep work", "Email", "Exercise"]
        client = self.start(focus_record(names, current=0, rotate=True),
                            env={"QUILLORA_E2E_ROTATION_MS": "200"})
        labels = client.wait_for_signal("XAyatanaNewLabel", 4)
        # Passes may have run before this client listened, so check the steps only.
        indices = [names.index(label) for label, _ in labels[:4]]
        self.assertEqual(indices[1:], [(index + 1) % 3 for index in indices[:-1]], labels)

        client.click(client.id_of_label(ROTATE))
        pump_until(lambda: self.focus()["rotate"] is False, what="rotation switched off")
        pump_for(0.5)  # a pass that had already begun may still land
        settled = self.focus()
        count = len(client.signals_named("XAyatanaNewLabel"))
        pump_for(1.5)
        self.assertEqual(len(client.signals_named("XAyatanaNewLabel")), count)
        self.assertEqual(self.focus(), settled)
        current = settled["current"]
        self.assert_item_shows(names, current, False, names[current],
                               ("My focus right now", "\n".join(
                                   ("▸ " if index == current else "   ") + name
                                   for index, name in enumerate(names))))


class Registration(TrayTestCase, unittest.TestCase):
    def test_a_watcher_that_starts_after_the_app_still_gets_the_item(self):
        self.app = self.start_app(record=focus_record(["Deep work"]))
        prefix = f"org.kde.StatusNotifierItem-{self.app.process.pid}-"

        def item_name():
            self.check_running()
            names = self.connection.call_sync(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "ListNames", None, None, 0, -1, None).unpack()[0]
            return next((name for name in names if name.startswith(prefix)), None)

        bus_name = pump_until(item_name, START_TIMEOUT, "the app's tray item")
        pump_for(0.5)
        watcher = self.start_watcher()
        pump_until(watcher.services, what="the late registration")
        self.assertEqual(watcher.services(), [bus_name])
        self.assertEqual(self.client_for(bus_name).property("XAyatanaLabel"), "Deep work")


class NoSessionBus(AppTestCase, unittest.TestCase):
    def test_start_up_fails_when_the_tray_item_cannot_reach_the_session_bus(self):
        app = App(record=focus_record(["Deep work"]))
        app.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent/bus"
        self.addCleanup(app.remove)
        self.addCleanup(app.stop)
        app.start()
        self.assertNotEqual(app.process.wait(timeout=START_TIMEOUT), 0)
        self.assertIn("cannot reach the session bus", app.process.stderr.read().decode())


if __name__ == "__main__":
    unittest.main()
