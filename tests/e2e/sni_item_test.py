"""End-to-end tests of the tray item (StatusNotifierItem + dbusmenu) on a private
session bus: sni_host makes the item, a stand-in watcher plays the tray host.

Usage: desktop-session --no-wm -- /usr/bin/python3 sni_item_test.py PATH/TO/sni_host"""

import sys
import unittest

from sni_support import (
    CachingHost, ItemClient, SniHost, StandInWatcher, name_has_owner, pump_for, pump_until,
    session_connection,
)

HOST = None  # set from the command line

# A 32x32 icon whose every pixel differs in all four channels, so any channel swap or
# row mix-up shows.
ICON_SIDE = 32
ICON_RGBA = [
    value
    for index in range(ICON_SIDE * ICON_SIDE)
    for value in (index % 256, (index * 7) % 256, (index * 13 + 5) % 256, 255 - index % 200)
]

MENU = [
    {"id": "heading", "text": "My focus right now", "enabled": False},
    {"kind": "check", "id": "area:0", "text": "Deep work", "checked": False},
    {"kind": "check", "id": "area:1", "text": "snake_case review", "checked": True},
    {"kind": "separator"},
    {"kind": "check", "id": "rotate", "text": "Move through them automatically",
     "enabled": False, "checked": True},
    {"id": "edit", "text": "Edit focus areas…", "accelerator": "CmdOrCtrl+E"},
    {"kind": "separator"},
    {"id": "quit", "text": "Quit Quillora", "accelerator": "CmdOrCtrl+Q"},
]

OPTIONS = {
    "id": "quillora-focus",
    "title": "snake_case review",
    "tooltip": "My focus right now\n   Deep work\n▸ snake_case review",
    "menu": MENU,
    "menu_on_left_click": True,
    "icon": {"width": ICON_SIDE, "height": ICON_SIDE, "rgba": ICON_RGBA},
    "icon_is_template": True,
}


def enabled(props):
    return props.get("enabled", True)  # dbusmenu leaves out default values


def focus_menu(areas=("Deep work", "snake_case review"), current=0, rotate=True,
               rotate_enabled=True, edit_accelerator="CmdOrCtrl+E"):
    """The tray menu as the app builds it, for the focus areas and settings given."""
    edit = {"id": "edit", "text": "Edit focus areas…"}
    if edit_accelerator:
        edit["accelerator"] = edit_accelerator
    return [
        {"id": "heading", "text": "My focus right now", "enabled": False},
        *({"kind": "check", "id": f"area:{index}", "text": text, "checked": index == current}
          for index, text in enumerate(areas)),
        {"kind": "separator"},
        {"kind": "check", "id": "rotate", "text": "Move through them automatically",
         "enabled": rotate_enabled, "checked": rotate},
        edit,
        {"kind": "separator"},
        {"id": "quit", "text": "Quit Quillora", "accelerator": "CmdOrCtrl+Q"},
    ]


class TrayItemTest(unittest.TestCase):
    def setUp(self):
        self.connection = session_connection()
        self.watchers = []
        self.hosts = []
        self.clients = []

    def tearDown(self):
        for client in self.clients:
            client.close()
        for host in self.hosts:
            host.stop()
        for watcher in self.watchers:
            watcher.stop()
        self.connection.close_sync(None)

    def start_watcher(self):
        self.watchers.append(StandInWatcher().start())
        return self.watchers[-1]

    def start_host(self, options=OPTIONS, env=None):
        host = SniHost(HOST, options, env)
        self.hosts.append(host)
        return host

    def start_item(self, options=OPTIONS):
        host = self.start_host(options)
        ready = host.expect("ready")
        client = ItemClient(self.connection, ready["bus_name"])
        self.clients.append(client)
        return host, client, ready

    # Registration

    def test_registers_with_a_running_watcher_under_its_own_bus_name(self):
        watcher = self.start_watcher()
        host, client, ready = self.start_item()
        self.assertRegex(
            ready["bus_name"], rf"^org\.kde\.StatusNotifierItem-{host.process.pid}-[0-9]+$"
        )
        pump_until(watcher.services, what="a registration")
        self.assertEqual(watcher.services(), [ready["bus_name"]])
        self.assertTrue(name_has_owner(self.connection, ready["bus_name"]))

    def test_registers_with_a_watcher_that_starts_later_and_again_after_a_restart(self):
        host, client, ready = self.start_item()
        pump_for(0.3)  # no watcher yet: the item keeps running
        self.assertIsNone(host.process.poll())
        self.assertEqual(client.property("Id"), "quillora-focus")

        first = self.start_watcher()
        pump_until(first.services, what="a registration with the late watcher")
        self.assertEqual(first.services(), [ready["bus_name"]])

        first.stop()
        second = self.start_watcher()
        pump_until(second.services, what="a registration with the restarted watcher")
        self.assertEqual(second.services(), [ready["bus_name"]])

    def test_no_session_bus_is_an_error(self):
        host = self.start_host(env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"})
        error = host.expect("error")
        self.assertIn("session bus", error["message"])
        self.assertEqual(host.process.wait(timeout=10), 1)

    def test_ending_the_item_gives_up_its_bus_name(self):
        host, client, ready = self.start_item()
        host.send(quit=True)
        self.assertEqual(host.process.wait(timeout=10), 0)
        self.assertFalse(name_has_owner(self.connection, ready["bus_name"]))

    def test_a_second_item_in_the_process_is_refused_and_the_first_stays(self):
        watcher = self.start_watcher()
        host, client, ready = self.start_item()
        pump_until(watcher.services, what="a registration")
        shown = client.layout()
        done = host.send(second_item=dict(OPTIONS, id="other", menu=[{"id": "x", "text": "X"}]))
        self.assertFalse(done["ok"])
        pump_for(0.3)
        self.assertEqual(watcher.services(), [ready["bus_name"]])
        self.assertEqual(client.property("Id"), "quillora-focus")
        self.assertEqual(client.layout(), shown)
        client.click(client.id_of_label("Quit Quillora"))
        pump_until(lambda: host.activations() == ["quit"], what="activation of quit")

    # Properties

    def test_properties_describe_the_item(self):
        host, client, ready = self.start_item()
        props = client.all_properties()
        self.assertEqual(props["Id"], "quillora-focus")
        self.assertEqual(props["Category"], "ApplicationStatus")
        self.assertEqual(props["Status"], "Active")
        self.assertEqual(props["Title"], "Quillora")
        self.assertIs(props["ItemIsMenu"], True)
        self.assertEqual(props["XAyatanaLabel"], "snake_case review")
        self.assertEqual(props["XAyatanaLabelGuide"], "snake_case review")
        self.assertTrue(props["Menu"].startswith("/"))
        icon_name, tooltip_pixmaps, title, description = props["ToolTip"]
        self.assertEqual(title, "My focus right now")
        self.assertEqual(description, "   Deep work\n▸ snake_case review")
        self.assertEqual(tooltip_pixmaps, props["IconPixmap"])
        # Linux hosts know no template images; the flag is only kept and reported.
        self.assertIs(ready["icon_is_template"], True)

    def test_icon_pixmaps_are_argb_in_network_order_in_three_sizes(self):
        host, client, ready = self.start_item()
        pixmaps = client.property("IconPixmap")
        self.assertEqual([(w, h) for w, h, _ in pixmaps], [(32, 32), (22, 22), (16, 16)])
        expected = []
        for at in range(0, len(ICON_RGBA), 4):
            r, g, b, a = ICON_RGBA[at:at + 4]
            expected += [a, r, g, b]
        self.assertEqual(list(pixmaps[0][2]), expected)
        for width, height, data in pixmaps[1:]:
            self.assertEqual(len(data), width * height * 4)

    def test_an_item_without_an_icon_has_no_pixmaps(self):
        options = {key: value for key, value in OPTIONS.items() if key != "icon"}
        host, client, ready = self.start_item(options)
        self.assertEqual(client.property("IconPixmap"), [])

    def test_a_single_line_tooltip_is_a_title_alone(self):
        host, client, ready = self.start_item(
            dict(OPTIONS, tooltip="Quillora — no focus areas set yet")
        )
        self.assertEqual(client.property("ToolTip")[2:], ("Quillora — no focus areas set yet", ""))

    # The menu

    def test_layout_shows_labels_toggles_enabled_flags_shortcuts_and_separators(self):
        host, client, ready = self.start_item()
        layout = [props for _, props in client.layout()]
        self.assertEqual(len(layout), len(MENU))
        self.assertEqual(
            [props.get("type", "standard") for props in layout],
            ["standard"] * 3 + ["separator"] + ["standard"] * 2 + ["separator", "standard"],
        )
        self.assertEqual(
            [props.get("label") for props in layout],
            ["My focus right now", "Deep work", "snake__case review", None,
             "Move through them automatically", "Edit focus areas…", None, "Quit Quillora"],
        )
        self.assertEqual(
            [enabled(props) for props in layout],
            [False, True, True, True, False, True, True, True],
        )
        toggles = [(props.get("toggle-type"), props.get("toggle-state")) for props in layout]
        self.assertEqual(toggles[1], ("checkmark", 0))
        self.assertEqual(toggles[2], ("checkmark", 1))
        self.assertEqual(toggles[4], ("checkmark", 1))  # disabled, still shows the flag
        self.assertEqual(toggles[0], (None, None))
        self.assertEqual(toggles[5], (None, None))
        self.assertEqual(
            [props.get("shortcut") for props in layout],
            [None] * 5 + [[["Control", "E"]], None, [["Control", "Q"]]],
        )

    def test_set_menu_replaces_the_whole_menu_and_keeps_ids_of_the_same_items(self):
        host, client, ready = self.start_item()
        before = dict((props.get("label"), id) for id, props in client.layout())
        updates = len(client.signals_named("LayoutUpdated"))

        menu = [dict(item) for item in MENU]
        menu[1]["checked"] = True
        menu[2]["checked"] = False
        menu.insert(3, {"kind": "check", "id": "area:2", "text": "Exercise"})
        self.assertTrue(host.send(menu=menu)["ok"])
        client.wait_for_signal("LayoutUpdated", updates + 1)

        layout = client.layout()
        self.assertEqual(
            [props.get("label") for _, props in layout],
            ["My focus right now", "Deep work", "snake__case review", "Exercise", None,
             "Move through them automatically", "Edit focus areas…", None, "Quit Quillora"],
        )
        self.assertEqual(
            [props.get("toggle-state") for _, props in layout[1:4]], [1, 0, 0]
        )
        after = dict((props.get("label"), id) for id, props in layout)
        for label in ("Deep work", "snake__case review", "Quit Quillora"):
            self.assertEqual(after[label], before[label], label)
        self.assertEqual(len(set(id for id, _ in layout)), len(layout))

    def test_a_refused_menu_leaves_the_shown_one(self):
        host, client, ready = self.start_item()
        shown = client.layout()
        for menu, reason in (
            ([{"id": "edit", "text": "Edit", "accelerator": "CmdOrCtrl+"}], "accelerator"),
            ([{"id": "open", "text": "A"}, {"id": "open", "text": "B"}], "repeated"),
        ):
            done = host.send(menu=menu)
            self.assertFalse(done["ok"])
            self.assertIn(reason, done["error"])
            self.assertEqual(client.layout(), shown)

    # Activations

    def test_a_click_reaches_the_handler_with_the_item_id(self):
        host, client, ready = self.start_item()
        for label, id in (("snake__case review", "area:1"), ("Quit Quillora", "quit"),
                          ("Deep work", "area:0")):
            client.click(client.id_of_label(label))
            pump_until(lambda: id in host.activations(), what=f"activation of {id}")
        self.assertEqual(host.activations(), ["area:1", "quit", "area:0"])

    def test_clicks_on_disabled_items_and_separators_are_ignored(self):
        host, client, ready = self.start_item()
        layout = client.layout()
        separator = next(id for id, props in layout if props.get("type") == "separator")
        client.click(client.id_of_label("My focus right now"))
        client.click(client.id_of_label("Move through them automatically"))
        client.click(separator)
        # An item that a new menu disabled is ignored too, although its id is the same.
        menu = [dict(item) for item in MENU]
        menu[1]["enabled"] = False
        host.send(menu=menu)
        client.click(client.id_of_label("Deep work"))
        # A last, enabled click marks the end: everything before it has been handled.
        client.click(client.id_of_label("Edit focus areas…"))
        pump_until(lambda: "edit" in host.activations(), what="activation of edit")
        self.assertEqual(host.activations(), ["edit"])

    # Changes

    def test_title_change_updates_the_label_and_signals_it(self):
        host, client, ready = self.start_item()
        self.assertTrue(host.send(title="Deep work")["ok"])
        self.assertEqual(client.wait_for_signal("XAyatanaNewLabel"), [("Deep work", "Deep work")])
        self.assertEqual(client.property("XAyatanaLabel"), "Deep work")
        self.assertEqual(client.property("Title"), "Quillora")

    def test_tooltip_change_updates_the_tooltip_and_signals_it(self):
        host, client, ready = self.start_item()
        self.assertTrue(host.send(tooltip="Quillora — no focus areas set yet")["ok"])
        client.wait_for_signal("NewToolTip")
        self.assertEqual(client.property("ToolTip")[2:], ("Quillora — no focus areas set yet", ""))
        self.assertEqual(client.signals_named("XAyatanaNewLabel"), [])

    def test_the_tooltip_description_is_escaped_for_hosts_that_read_markup(self):
        host, client, ready = self.start_item()
        host.send(tooltip="My focus right now\n▸ R&D <draft>\n   Mail")
        client.wait_for_signal("NewToolTip")
        self.assertEqual(
            client.property("ToolTip")[2:], ("My focus right now", "▸ R&amp;D &lt;draft&gt;\n   Mail")
        )


if __name__ == "__main__":
    HOST = sys.argv.pop(1)
    unittest.main(verbosity=2)
