"""Test support for the tray item over D-Bus: a stand-in StatusNotifierWatcher, a
StatusNotifierItem / dbusmenu client, and a driver for the sni_host process.

Runs under Debian's /usr/bin/python3 (python3-gi) inside tests/support/desktop-session,
which provides the private session bus."""

import json
import os
import queue
import subprocess
import threading
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

ITEM_PATH = "/StatusNotifierItem"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"
WATCHER_NAME = "org.kde.StatusNotifierWatcher"

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem">
      <arg name="service" type="s" direction="in"/>
    </method>
    <method name="RegisterStatusNotifierHost">
      <arg name="service" type="s" direction="in"/>
    </method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>
"""


def pump_until(predicate, timeout=10.0, what="condition"):
    """Runs the default GLib main context until predicate() gives a true value."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out waiting for {what}")
        if not context.iteration(False):
            time.sleep(0.005)


def pump_for(seconds):
    """Runs the main context for a while, to give things that must NOT happen a chance."""
    deadline = time.monotonic() + seconds
    pump_until(lambda: time.monotonic() > deadline, timeout=seconds + 5)


def session_connection():
    """A private connection to the session bus, closed by the caller."""
    return Gio.DBusConnection.new_for_address_sync(
        Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None),
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None,
        None,
    )


class StandInWatcher:
    """Owns org.kde.StatusNotifierWatcher on its own connection and records every
    RegisterStatusNotifierItem call. stop() drops the connection, as a crashing tray
    host would."""

    def __init__(self):
        self.registrations = []  # (sender, service)
        self.connection = None

    def start(self):
        self.connection = session_connection()
        info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
        self.connection.register_object(
            "/StatusNotifierWatcher", info, self._on_call, self._on_get_property, None
        )
        reply = self.connection.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", GLib.Variant("(su)", (WATCHER_NAME, 4)),
            GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, -1, None,
        )
        assert reply.unpack() == (1,), "the stand-in watcher could not own its name"
        return self

    def stop(self):
        if self.connection is not None:
            self.connection.close_sync(None)
            self.connection = None

    def services(self):
        return [service for _, service in self.registrations]

    def _on_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            self.registrations.append((sender, parameters.unpack()[0]))
        invocation.return_value(None)

    def _on_get_property(self, connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", self.services())
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)


class ItemClient:
    """Reads and drives one StatusNotifierItem and its dbusmenu as a tray host would."""

    def __init__(self, connection, bus_name):
        self.connection = connection
        self.bus_name = bus_name
        # Signals are matched on the owner's unique name: GDBus learns a well-known
        # name's owner asynchronously and drops what comes from it before then.
        self.owner = bus_call(connection, "GetNameOwner", GLib.Variant("(s)", (bus_name,)))[0]
        self.signals = []  # (interface, member, unpacked arguments)
        self._subscriptions = [
            connection.signal_subscribe(
                self.owner, interface, None, None, None, Gio.DBusSignalFlags.NONE,
                self._on_signal,
            )
            for interface in (ITEM_INTERFACE, MENU_INTERFACE)
        ]
        # A round trip after the AddMatch calls: the bus has them in place on return.
        bus_call(connection, "GetId", None)

    def close(self):
        for subscription in self._subscriptions:
            self.connection.signal_unsubscribe(subscription)

    def _on_signal(self, connection, sender, path, interface, member, parameters):
        self.signals.append((interface, member, parameters.unpack()))

    def signals_named(self, member):
        return [arguments for _, name, arguments in self.signals if name == member]

    def wait_for_signal(self, member, count=1, timeout=10.0):
        return pump_until(
            lambda: len(self.signals_named(member)) >= count and self.signals_named(member),
            timeout, f"{count} {member} signal(s)",
        )

    def _call(self, path, interface, method, arguments, reply_type):
        return self.connection.call_sync(
            self.bus_name, path, interface, method, arguments,
            GLib.VariantType(reply_type), Gio.DBusCallFlags.NONE, 5000, None,
        ).unpack()

    def call_item(self, method, arguments):
        """Calls a method of the item, as a host does on a click or scroll."""
        return self._call(ITEM_PATH, ITEM_INTERFACE, method, arguments, "()")

    def property(self, name):
        return self._call(
            ITEM_PATH, "org.freedesktop.DBus.Properties", "Get",
            GLib.Variant("(ss)", (ITEM_INTERFACE, name)), "(v)",
        )[0]

    def all_properties(self):
        return self._call(
            ITEM_PATH, "org.freedesktop.DBus.Properties", "GetAll",
            GLib.Variant("(s)", (ITEM_INTERFACE,)), "(a{sv})",
        )[0]

    def menu_path(self):
        return self.property("Menu")

    def menu_answers(self):
        """Whether the item's menu is on the bus yet: it comes a main-loop pass or more
        after the item, and a host asks for it only once the item has registered."""
        try:
            self._call(self.menu_path(), "org.freedesktop.DBus.Properties", "Get",
                       GLib.Variant("(ss)", (MENU_INTERFACE, "Version")), "(v)")
        except GLib.Error:
            return False
        return True

    def layout_tree(self):
        """The whole menu: (revision, root id, root properties, [(dbusmenu id,
        properties), ...]) with the entries top to bottom."""
        revision, (root_id, root_props, children) = self._call(
            self.menu_path(), MENU_INTERFACE, "GetLayout",
            GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))",
        )
        return revision, root_id, root_props, [(child[0], child[1]) for child in children]

    def layout(self):
        """The menu's entries as (dbusmenu id, properties) pairs, top to bottom."""
        return self.layout_tree()[3]

    def click(self, dbusmenu_id, time=0):
        """Clicks an entry as a host does, with the time of the user's click (0: none)."""
        self._call(
            self.menu_path(), MENU_INTERFACE, "Event",
            GLib.Variant("(isvu)", (dbusmenu_id, "clicked", GLib.Variant("s", ""), time)), "()",
        )

    def id_of_label(self, label):
        matches = [id for id, props in self.layout() if props.get("label") == label]
        assert len(matches) == 1, f"{len(matches)} menu entries labelled {label!r}"
        return matches[0]


class CachingHost:
    """The menu as a caching tray host keeps it (GNOME Shell's AppIndicator extension,
    for one): the whole layout once, then only what the signals say.
    ItemsPropertiesUpdated changes the cached properties; LayoutUpdated fetches the
    structure again but keeps the properties it holds for ids it already knows, so a
    change that reaches the host only as a new layout is never seen there. A
    LayoutUpdated for a revision it has already fetched (one sent while the item started,
    say) is passed over."""

    def __init__(self, client):
        self.client = client
        self._read = len(client.signals)
        self.revision, self.root_id, root_props, children = client.layout_tree()
        self.props = {self.root_id: dict(root_props)}
        self.props.update((id, dict(props)) for id, props in children)
        self.order = [id for id, _ in children]

    def catch_up(self):
        """Applies the menu signals that came since the last call and returns them as
        (member, arguments) pairs."""
        signals = [
            (member, arguments)
            for interface, member, arguments in self.client.signals[self._read:]
            if interface == MENU_INTERFACE
            and not (member == "LayoutUpdated" and arguments[0] <= self.revision)
        ]
        self._read = len(self.client.signals)
        for member, arguments in signals:
            if member == "ItemsPropertiesUpdated":
                updated, removed = arguments
                for id, props in updated:
                    if id in self.props:
                        self.props[id].update(props)
                for id, names in removed:
                    for name in names:
                        self.props.get(id, {}).pop(name, None)
            elif member == "LayoutUpdated" and arguments[0] > self.revision:
                self.revision, root_id, root_props, children = self.client.layout_tree()
                known = self.props
                self.props = {
                    id: known.get(id, dict(props))
                    for id, props in [(root_id, root_props), *children]
                }
                self.root_id = root_id
                self.order = [id for id, _ in children]
        return signals

    def view(self):
        """What the host shows: (root id, root properties, entries), as
        ItemClient.layout_tree() gives them after the revision."""
        return (
            self.root_id,
            self.props[self.root_id],
            [(id, self.props[id]) for id in self.order],
        )


class SniHost:
    """The sni_host process: a tray item made from `options`, driven by JSON lines."""

    def __init__(self, executable, options, env=None):
        self.process = subprocess.Popen(
            [executable, json.dumps(options)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
            env=dict(os.environ, **(env or {})),
        )
        self.events = []
        self._lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self._lines.put(json.loads(line))

    def _drain(self):
        while True:
            try:
                self.events.append(self._lines.get_nowait())
            except queue.Empty:
                return

    def expect(self, event, timeout=10.0):
        """Waits for the next event of this kind and removes it from the record."""

        def found():
            self._drain()
            for index, recorded in enumerate(self.events):
                if recorded["event"] == event:
                    return self.events.pop(index)
            return None

        return pump_until(found, timeout, f"the host's {event!r} event")

    def activations(self, with_time=False):
        """The ids of the entries activated, in order; with the time of each click too."""
        self._drain()
        return [(event["id"], event["time"]) if with_time else event["id"]
                for event in self.events if event["event"] == "activated"]

    def send(self, **command):
        self.process.stdin.write(json.dumps(command) + "\n")
        self.process.stdin.flush()
        return self.expect("done")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=10)
        self.process.stdin.close()
        self.process.stdout.close()


def bus_call(connection, method, arguments):
    """A call to the bus itself (org.freedesktop.DBus), unpacked."""
    return connection.call_sync(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        method, arguments, None, Gio.DBusCallFlags.NONE, -1, None,
    ).unpack()


def name_has_owner(connection, name):
    return bus_call(connection, "NameHasOwner", GLib.Variant("(s)", (name,)))[0]


def item_of_process(pid, timeout=60.0):
    """A client for the tray item that process `pid` put on the session bus, once it is
    there."""
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    prefix = f"org.kde.StatusNotifierItem-{pid}-"

    def item_name():
        names = bus_call(connection, "ListNames", None)[0]
        return next((name for name in names if name.startswith(prefix)), None)

    deadline = time.monotonic() + timeout
    while not (name := item_name()):
        if time.monotonic() > deadline:
            raise TimeoutError(f"no tray item of process {pid} after {timeout:.0f} s")
        time.sleep(0.1)
    return ItemClient(connection, name)
