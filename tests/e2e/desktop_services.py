"""Stand-ins for two desktop services on the session bus, in a process of their own:
a notification server (org.freedesktop.Notifications) and, with --watcher yes|no, a tray
watcher (org.kde.StatusNotifierWatcher) that says whether a tray host is registered.
Each call it gets is written to the log file as one JSON line; "ready" once both names
are owned. A test plays the user clicking a notification by calling Click(id) on
CONTROL_PATH (interface CONTROL_INTERFACE): the server then reports the default action;
Invoke(id, key) reports the button whose action key is `key`.

    desktop_services.py LOG [--watcher yes|no]
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NOTIFICATIONS_XML = """
<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
    <arg type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
</interface></node>
"""

CONTROL_PATH = "/org/quillora/test/Notifications"
CONTROL_INTERFACE = "org.quillora.test.Notifications"
CONTROL_XML = f"""
<node><interface name="{CONTROL_INTERFACE}">
  <method name="Click"><arg type="u" direction="in"/></method>
  <method name="Invoke"><arg type="u" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>
"""

WATCHER_XML = """
<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
</interface></node>
"""


class StandInServices:
    """This script in a process of its own, for a test: started at once, stopped when the
    test ends (unittest's addCleanup)."""

    def __init__(self, test, watcher=None, wait_for=None):
        self.log = tempfile.mktemp(prefix="quillora-services-", suffix=".jsonl")
        open(self.log, "w").close()
        test.addCleanup(os.remove, self.log)
        command = [sys.executable, os.path.abspath(__file__), self.log]
        if watcher:
            command += ["--watcher", watcher]
        process = subprocess.Popen(command)
        test.addCleanup(process.wait, 10)
        test.addCleanup(process.terminate)
        wait_for(lambda: {"call": "ready"} in self.calls(), what="the stand-in services")

    def calls(self):
        with open(self.log, encoding="utf-8") as log:
            return [json.loads(line) for line in log if line.strip()]

    def notices(self):
        return [call for call in self.calls() if call["call"] == "Notify"]

    def click(self, notification):
        """Plays the user clicking notification `notification` (the id Notify returned)."""
        self.invoke(notification, "default")

    def invoke(self, notification, key):
        """Plays the user choosing the action `key` (one of the keys in the notice's
        "actions", which alternate keys and labels) of notification `notification`."""
        connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        connection.call_sync("org.freedesktop.Notifications", CONTROL_PATH, CONTROL_INTERFACE,
                             "Invoke", GLib.Variant("(us)", (notification, key)), None,
                             Gio.DBusCallFlags.NONE, -1, None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--watcher", choices=["yes", "no"])
    arguments = parser.parse_args()
    log = open(arguments.log, "a", buffering=1, encoding="utf-8")

    def record(**entry):
        log.write(json.dumps(entry) + "\n")

    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    counter = [0]

    def on_notifications(connection, sender, path, interface, method, parameters, invocation):
        if method == "Notify":
            app_name, replaces, icon, summary, body, actions, hints, timeout = parameters.unpack()
            counter[0] += 1
            record(call="Notify", id=counter[0], app_name=app_name, summary=summary, body=body,
                   icon=icon, image_path=hints.get("image-path"), actions=actions,
                   desktop_entry=hints.get("desktop-entry"))
            invocation.return_value(GLib.Variant("(u)", (counter[0],)))
        elif method == "CloseNotification":
            record(call="CloseNotification", id=parameters.unpack()[0])
            invocation.return_value(None)
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body", "actions"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "test", "1", "1.2")))
        else:
            invocation.return_value(None)

    def on_control(connection, sender, path, interface, method, parameters, invocation):
        notification, key = (parameters.unpack() + ("default",))[:2]
        connection.emit_signal(None, "/org/freedesktop/Notifications",
                               "org.freedesktop.Notifications", "ActionInvoked",
                               GLib.Variant("(us)", (notification, key)))
        invocation.return_value(None)

    def on_watcher(connection, sender, path, interface, method, parameters, invocation):
        record(call=method, item=parameters.unpack()[0])
        invocation.return_value(None)

    def on_watcher_property(connection, sender, path, interface, name):
        record(call="Get", property=name)
        return GLib.Variant("b", arguments.watcher == "yes")

    control = Gio.DBusNodeInfo.new_for_xml(CONTROL_XML).interfaces[0]
    connection.register_object(CONTROL_PATH, control, on_control, None, None)
    services = [("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                 NOTIFICATIONS_XML, on_notifications, None)]
    if arguments.watcher:
        services.append(("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                         WATCHER_XML, on_watcher, on_watcher_property))
    for name, path, xml, on_call, on_property in services:
        info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
        connection.register_object(path, info, on_call, on_property, None)
        owned = connection.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"),
            Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
        if owned != 1:
            sys.exit(f"cannot own {name}")
    record(call="ready")
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
