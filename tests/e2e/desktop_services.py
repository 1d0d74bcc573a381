"""Stand-ins for two desktop services on the session bus, in a process of their own:
a notification server (org.freedesktop.Notifications) and, with --watcher yes|no, a tray
watcher (org.kde.StatusNotifierWatcher) that says whether a tray host is registered.
Each call it gets is written to the log file as one JSON line, and so is each time the
watcher takes or gives up its name; "ready" once the notification server's name is
owned, and the watcher's too unless --watcher-after SECONDS has it claim its name only
that long after start.

The test drives the process through CONTROL_PATH (interface CONTROL_INTERFACE), on the
notification server's name, which it keeps all along:
- Click(id) plays the user clicking a notification: the server reports the default
  action; Invoke(id, key) reports the button whose action key is `key`;
- DropWatcher() gives up the watcher's name, as a panel that ends does; ClaimWatcher()
  takes it again;
- SetHost(registered) changes whether the watcher has a host and sends the signal a
  watcher sends when a host registers or unregisters.

    desktop_services.py LOG [--watcher yes|no] [--watcher-after SECONDS]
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
  <method name="DropWatcher"/>
  <method name="ClaimWatcher"/>
  <method name="SetHost"><arg type="b" direction="in"/></method>
</interface></node>
"""

NOTIFICATIONS_NAME = "org.freedesktop.Notifications"
WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
WATCHER_XML = f"""
<node><interface name="{WATCHER_NAME}">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <signal name="StatusNotifierHostRegistered"/>
  <signal name="StatusNotifierHostUnregistered"/>
</interface></node>
"""

HOST_ASKED = {"call": "Get", "property": "IsStatusNotifierHostRegistered"}


class StandInServices:
    """This script in a process of its own, for a test: started at once, stopped when the
    test ends (unittest's addCleanup)."""

    def __init__(self, test, watcher=None, wait_for=None, watcher_after=None):
        self.log = tempfile.mktemp(prefix="quillora-services-", suffix=".jsonl")
        open(self.log, "w").close()
        test.addCleanup(os.remove, self.log)
        command = [sys.executable, os.path.abspath(__file__), self.log]
        if watcher:
            command += ["--watcher", watcher]
        if watcher_after is not None:
            command += ["--watcher-after", str(watcher_after)]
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
        self._control("Invoke", GLib.Variant("(us)", (notification, key)))

    def host_asks(self):
        """How often someone has asked the watcher whether a host is registered."""
        return self.calls().count(HOST_ASKED)

    def drop_watcher(self):
        """Gives up the watcher's name, as a panel that ends does."""
        self._control("DropWatcher")

    def claim_watcher(self):
        """Takes the watcher's name again, as a panel that starts again does."""
        self._control("ClaimWatcher")

    def set_host(self, registered):
        """Has a host register with the watcher, or the last one unregister."""
        self._control("SetHost", GLib.Variant("(b)", (registered,)))

    @staticmethod
    def _control(method, parameters=None):
        connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        connection.call_sync(NOTIFICATIONS_NAME, CONTROL_PATH, CONTROL_INTERFACE, method,
                             parameters, None, Gio.DBusCallFlags.NONE, -1, None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--watcher", choices=["yes", "no"])
    parser.add_argument("--watcher-after", type=float, default=0, metavar="SECONDS")
    arguments = parser.parse_args()
    log = open(arguments.log, "a", buffering=1, encoding="utf-8")

    def record(**entry):
        log.write(json.dumps(entry) + "\n")

    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    counter = [0]
    host = [arguments.watcher == "yes"]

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

    def own(name):
        owned = connection.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"),
            Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
        if owned != 1:
            sys.exit(f"cannot own {name}")

    def release(name):
        connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "ReleaseName", GLib.Variant("(s)", (name,)),
                             GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, -1, None)

    def claim_watcher():
        own(WATCHER_NAME)
        record(call="watcher claimed")
        return GLib.SOURCE_REMOVE

    def on_control(connection, sender, path, interface, method, parameters, invocation):
        if method == "DropWatcher":
            release(WATCHER_NAME)
            record(call="watcher dropped")
        elif method == "ClaimWatcher":
            claim_watcher()
        elif method == "SetHost":
            host[0] = parameters.unpack()[0]
            connection.emit_signal(
                None, WATCHER_PATH, WATCHER_NAME,
                "StatusNotifierHostRegistered" if host[0] else "StatusNotifierHostUnregistered",
                None)
        else:
            notification, key = (parameters.unpack() + ("default",))[:2]
            connection.emit_signal(None, "/org/freedesktop/Notifications", NOTIFICATIONS_NAME,
                                   "ActionInvoked", GLib.Variant("(us)", (notification, key)))
        invocation.return_value(None)

    def on_watcher(connection, sender, path, interface, method, parameters, invocation):
        record(call=method, item=parameters.unpack()[0])
        invocation.return_value(None)

    def on_watcher_property(connection, sender, path, interface, name):
        record(call="Get", property=name)
        return GLib.Variant("b", host[0])

    def serve(path, xml, on_call, on_property=None):
        info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
        connection.register_object(path, info, on_call, on_property, None)

    serve(CONTROL_PATH, CONTROL_XML, on_control)
    serve("/org/freedesktop/Notifications", NOTIFICATIONS_XML, on_notifications)
    own(NOTIFICATIONS_NAME)
    if arguments.watcher:
        serve(WATCHER_PATH, WATCHER_XML, on_watcher, on_watcher_property)
        if arguments.watcher_after > 0:
            GLib.timeout_add(int(arguments.watcher_after * 1000), claim_watcher)
        else:
            claim_watcher()
    record(call="ready")
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
