"""End-to-end tests of the tray item (StatusNotifierItem + dbusmenu) on a private
session bus: sni_host makes the item, a stand-in watcher plays the tray host.

Usage: desktop-session --no-wm -- /usr/bin/python3 sni_item_test.py PATH/TO/sni_host"""

import ctypes
import sys
import unittest

from gi.repository import GLib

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
}


def argb(rgba):
    """RGBA bytes as the ARGB the IconPixmap property carries."""
    result = []
    for at in range(0, len(rgba), 4):
        r, g, b, a = rgba[at:at + 4]
        result += [a, r, g, b]
    return result


PLAIN_ARGB = argb(ICON_RGBA)


def white_in_bottom_right(width, height, data):
    """How many opaque white pixels the bottom right quarter of a pixmap has: the
    badge's disc; the test icon has none."""
    return sum(
        list(data[(y * width + x) * 4:(y * width + x) * 4 + 4]) == [255, 255, 255, 255]
        for y in range(height // 2, height) for x in range(width // 2, width)
    )


def set_program_name(name):
    """Renames this process as the kernel shows it (/proc/self/comm), which is how the
    item tells the program behind a watcher."""
    PR_SET_NAME = 15
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_NAME, name.encode(), 0, 0, 0)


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


def entry_ids(client, menu):
    """The dbusmenu id of each entry of `menu`, the menu shown, by its item id."""
    layout = client.layout()
    assert len(layout) == len(menu)
    return {item["id"]: id for item, (id, _) in zip(menu, layout) if "id" in item}


def shown(entries):
    """What a host draws of each entry: label, sensitivity, check mark, shortcut."""
    return [
        (props.get("label"), enabled(props), props.get("toggle-state"), props.get("shortcut"))
        for _, props in entries
    ]


def shown_menu(menu):
    """shown() as it should be for a menu sent to the host."""
    keys = {"CmdOrCtrl+E": [["Control", "E"]], "CmdOrCtrl+Q": [["Control", "Q"]]}
    return [
        (None, True, None, None) if item.get("kind") == "separator" else (
            item["text"].replace("_", "__"),
            item.get("enabled", True),
            int(item.get("checked", False)) if item.get("kind") == "check" else None,
            keys[item["accelerator"]] if "accelerator" in item else None,
        )
        for item in menu
    ]


def touched(signals):
    """(dbusmenu id, property) for every property that ItemsPropertiesUpdated set or
    removed."""
    changes = set()
    for member, arguments in signals:
        if member == "ItemsPropertiesUpdated":
            updated, removed = arguments
            changes |= {(id, name) for id, props in updated for name in props}
            changes |= {(id, name) for id, names in removed for name in names}
    return changes


def layout_updates(signals):
    return sum(member == "LayoutUpdated" for member, _ in signals)


class TrayItemTest(unittest.TestCase):
    maxDiff = None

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
        # As a host, which hears of the item when it registers, once its menu answers.
        pump_until(client.menu_answers, what="the item's menu on the bus")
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

    def test_icon_pixmaps_are_argb_in_network_order_in_three_sizes(self):
        host, client, ready = self.start_item()
        pixmaps = client.property("IconPixmap")
        self.assertEqual([(w, h) for w, h, _ in pixmaps], [(32, 32), (22, 22), (16, 16)])
        self.assertEqual(list(pixmaps[0][2]), PLAIN_ARGB)
        for width, height, data in pixmaps[1:]:
            self.assertEqual(len(data), width * height * 4)

    def test_the_badge_is_drawn_into_every_size_where_the_host_shows_no_label(self):
        # The stand-in watcher runs in this process, a program no host is known by.
        watcher = self.start_watcher()
        host, client, ready = self.start_item(dict(OPTIONS, badge="2"))
        pump_until(watcher.services, what="a registration")
        two = client.property("IconPixmap")
        self.assertEqual([(w, h) for w, h, _ in two], [(32, 32), (22, 22), (16, 16)])
        for width, height, data in two:
            self.assertGreaterEqual(white_in_bottom_right(width, height, data), 4, width)
        # The rest of the icon is untouched.
        self.assertEqual(list(two[0][2])[:4 * 8], PLAIN_ARGB[:4 * 8])

        self.assertTrue(host.send(badge="3")["ok"])
        client.wait_for_signal("NewIcon")
        three = client.property("IconPixmap")
        for (width, _, old), (_, _, new) in zip(two, three):
            self.assertNotEqual(list(old), list(new), f"the {width}-pixel icon")

        self.assertTrue(host.send(badge="")["ok"])
        client.wait_for_signal("NewIcon", count=2)
        self.assertEqual(list(client.property("IconPixmap")[0][2]), PLAIN_ARGB)
        # The tooltip's icon is the item's icon.
        self.assertEqual(client.property("ToolTip")[1], client.property("IconPixmap"))

    def test_no_badge_where_the_host_draws_the_label(self):
        set_program_name("gnome-shell")
        self.addCleanup(set_program_name, "python3")
        watcher = self.start_watcher()
        host, client, ready = self.start_item(dict(OPTIONS, badge="2"))
        pump_until(watcher.services, what="a registration")
        self.assertEqual(list(client.property("IconPixmap")[0][2]), PLAIN_ARGB)
        icon_signals = len(client.signals_named("NewIcon"))
        self.assertTrue(host.send(badge="3")["ok"])
        pump_for(0.3)
        self.assertEqual(len(client.signals_named("NewIcon")), icon_signals)
        self.assertEqual(list(client.property("IconPixmap")[0][2]), PLAIN_ARGB)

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
        cache = CachingHost(client)
        # The check moves in a menu whose last entry is bad: nothing of it may show.
        moved = [dict(item) for item in MENU]
        moved[1]["checked"], moved[2]["checked"] = True, False
        moved[-1]["accelerator"] = "CmdOrCtrl+Nope"
        for menu, reason in (
            ([{"id": "edit", "text": "Edit", "accelerator": "CmdOrCtrl+"}], "accelerator"),
            ([{"id": "open", "text": "A"}, {"id": "open", "text": "B"}], "used twice"),
            (moved, "accelerator"),
            (moved[:-1] + [dict(moved[1], text="Again")], "used twice"),
        ):
            done = host.send(menu=menu)
            self.assertFalse(done["ok"])
            self.assertIn(reason, done["error"])
            self.assertEqual(client.layout(), shown)
        pump_for(0.4)
        self.assertEqual(cache.catch_up(), [])

    # What a caching host sees

    def change_menu(self, host, cache, menu):
        """Sets `menu`, lets the caching host take in the signals it causes and returns
        them, after checking that the host's copy is the menu GetLayout reports."""
        self.assertTrue(host.send(menu=menu)["ok"])
        # dbusmenu sends its signals from idle: wait until they have brought the host's
        # copy up to date, then a little longer for any that should not come at all.
        signals = []

        def caught_up():
            signals.extend(cache.catch_up())
            return cache.view() == cache.client.layout_tree()[1:]

        try:
            pump_until(caught_up, timeout=2, what="the host's copy to catch up")
        except TimeoutError:
            pass  # the comparison below shows where it stayed behind
        pump_for(0.3)
        signals.extend(cache.catch_up())
        _, root_id, root_props, children = cache.client.layout_tree()
        self.assertEqual(cache.view(), (root_id, root_props, children))
        reported = {root_id: root_props, **dict(children)}
        for member, arguments in signals:
            if member == "ItemsPropertiesUpdated":
                for id, names in arguments[1]:
                    for name in names:
                        self.assertNotIn(
                            name, reported.get(id, {}),
                            f"a signal removed {name!r} of entry {id}, which GetLayout reports",
                        )
        self.assertEqual(root_props.get("children-display"), "submenu")
        self.assertEqual(shown(cache.view()[2]), shown_menu(menu))
        return signals

    def test_a_caching_host_sees_changed_entries_through_property_signals_alone(self):
        start = focus_menu(current=0)
        host, client, ready = self.start_item(dict(OPTIONS, menu=start))
        ids = entry_ids(client, start)
        cache = CachingHost(client)
        renamed = ("Deep work", "Code review")
        steps = (
            ("another area", focus_menu(current=1),
             {("area:0", "toggle-state"), ("area:1", "toggle-state")}),
            ("rotation off", focus_menu(current=1, rotate=False), {("rotate", "toggle-state")}),
            ("area renamed", focus_menu(renamed, current=1, rotate=False), {("area:1", "label")}),
            ("rotation unavailable",
             focus_menu(renamed, current=1, rotate=False, rotate_enabled=False),
             {("rotate", "enabled")}),
            ("accelerator dropped",
             focus_menu(renamed, current=1, rotate=False, rotate_enabled=False,
                        edit_accelerator=None),
             {("edit", "shortcut")}),
            ("nothing changed",
             focus_menu(renamed, current=1, rotate=False, rotate_enabled=False,
                        edit_accelerator=None),
             set()),
            ("all back", start,
             {("area:0", "toggle-state"), ("area:1", "toggle-state"), ("area:1", "label"),
              ("rotate", "toggle-state"), ("rotate", "enabled"), ("edit", "shortcut")}),
        )
        for what, menu, expected in steps:
            with self.subTest(what):
                signals = self.change_menu(host, cache, menu)
                self.assertEqual(layout_updates(signals), 0)
                self.assertEqual(
                    touched(signals), {(ids[entry], name) for entry, name in expected}
                )

    def test_entries_that_come_go_or_move_change_the_layout(self):
        host, client, ready = self.start_item(dict(OPTIONS, menu=focus_menu(current=0)))
        cache = CachingHost(client)
        three = focus_menu(("Deep work", "snake_case review", "Exercise"), current=0)
        steps = (
            ("an area added", three, set()),
            ("an entry moved", [three[0], three[-1], *three[1:-1]], set()),
            ("areas dropped as the check moved", focus_menu(current=1),
             {("area:0", "toggle-state"), ("area:1", "toggle-state")}),
            ("a separator dropped", focus_menu(current=1)[:-2] + focus_menu()[-1:], set()),
            ("an area added back", three, {("area:0", "toggle-state"), ("area:1", "toggle-state")}),
        )
        for what, menu, expected in steps:
            with self.subTest(what):
                known = dict(cache.view()[2])
                signals = self.change_menu(host, cache, menu)
                self.assertGreaterEqual(layout_updates(signals), 1)
                ids = entry_ids(client, menu)
                # Entries the host already knew get signals for what changed on them only.
                self.assertEqual(
                    {(id, name) for id, name in touched(signals) if id in known},
                    {(ids[entry], name) for entry, name in expected},
                )
        # Entries that came in later are as live as the first ones.
        ids = entry_ids(client, three)
        client.click(ids["area:2"])
        client.click(ids["quit"])
        pump_until(lambda: host.activations() == ["area:2", "quit"], what="two activations")

    # Activations

    def test_a_left_click_on_the_item_is_refused_so_that_hosts_open_the_menu(self):
        # KDE Plasma calls Activate on a left click and opens the menu when it fails.
        host, client, ready = self.start_item()
        at = GLib.Variant("(ii)", (5, 5))
        with self.assertRaisesRegex(GLib.Error, "UnknownMethod"):
            client.call_item("Activate", at)
        self.assertEqual(client.call_item("SecondaryActivate", at), ())
        # An item that is no menu takes the click.
        host, client, ready = self.start_item(dict(OPTIONS, menu_on_left_click=False))
        self.assertEqual(client.call_item("Activate", at), ())

    def test_a_click_reaches_the_handler_with_the_item_id_and_the_clicks_time(self):
        host, client, ready = self.start_item()
        # The time a host sends with a click is the user's, passed on for windows the click
        # brings forward; a host that sends none sends 0.
        for label, id, time in (("snake__case review", "area:1", 4000000000),
                                ("Quit Quillora", "quit", 0), ("Deep work", "area:0", 1234)):
            client.click(client.id_of_label(label), time)
            pump_until(lambda: id in host.activations(), what=f"activation of {id}")
        self.assertEqual(host.activations(with_time=True),
                         [("area:1", 4000000000), ("quit", 0), ("area:0", 1234)])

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
