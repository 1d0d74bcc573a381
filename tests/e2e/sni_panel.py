"""A real tray host for tests: the Xfce panel (xfce4-panel 4.18) with only its Status
Tray plugin, which registers as the StatusNotifierWatcher and draws items' icons,
tooltips and menus. Needs tests/support/desktop-session with its window manager.

Run as a script to keep screenshots of an item in the panel:
  desktop-session -- /usr/bin/python3 sni_panel.py OUT_DIR -- COMMAND [ARG ...]
COMMAND starts the program that exports the item (sni_host OPTIONS, or the app); it is
stopped by PID afterwards. OUT_DIR receives panel.png, tooltip.png and menu.png."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from app_harness import wait_for

PANEL_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
"""
# Xfce's window manager with focus-stealing prevention on, as a user may set it.
XFWM4_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfwm4" version="1.0">
  <property name="general" type="empty">
    <property name="prevent_focus_stealing" type="bool" value="true"/>
    <property name="use_compositing" type="bool" value="false"/>
  </property>
</channel>
"""
XFCONFD = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"
# Window managers a test may run: Xfce's (its focus-stealing prevention
# set on by XFWM4_CONFIG) and GNOME's mutter on X11, which always prevents it.
WINDOW_MANAGERS = {
    "xfwm4": ["xfwm4", "--replace"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
}


def gdbus(*arguments):
    return subprocess.run(["gdbus", "call", "--session", *arguments],
                          capture_output=True, text=True).stdout


def name_has_owner(name):
    return "true" in gdbus("-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus",
                           "-m", "org.freedesktop.DBus.NameHasOwner", name)


def owner_process(name):
    """The process id of the connection that owns `name` on the session bus, or None."""
    reply = gdbus("-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus",
                  "-m", "org.freedesktop.DBus.GetConnectionUnixProcessID", name)
    digits = "".join(c for c in reply.partition(" ")[2] if c.isdigit())
    return int(digits) if digits else None


def registered_items():
    return gdbus("-d", "org.kde.StatusNotifierWatcher", "-o", "/StatusNotifierWatcher",
                 "-m", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                 "RegisteredStatusNotifierItems")


def window_manager_name():
    """The name the running window manager gives itself, or None."""
    check = subprocess.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"],
                           capture_output=True, text=True).stdout
    if "window id #" not in check:
        return None
    window = check.split("#")[-1].strip()
    name = subprocess.run(["xprop", "-id", window, "-notype", "_NET_WM_NAME"],
                          capture_output=True, text=True).stdout
    return name.partition("=")[2].strip().strip('"') or None


def supported_hints():
    return subprocess.run(["xprop", "-root", "-notype", "_NET_SUPPORTED"],
                          capture_output=True, text=True).stdout


class XfcePanel:
    """One panel along the top edge holding only the Status Tray, so it starts
    without asking for a first-run layout. With `window_manager` (a key of WINDOW_MANAGERS),
    that window manager is started first, in a session that has none (desktop-session
    --no-wm: mutter replacing openbox races openbox's clean-up of the root window's hints).
    Stopped by PID."""

    def __init__(self, window_manager=None):
        self.config = tempfile.mkdtemp(prefix="quillora-panel-")
        channel_dir = os.path.join(self.config, "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(channel_dir)
        with open(os.path.join(channel_dir, "xfce4-panel.xml"), "w", encoding="utf-8") as file:
            file.write(PANEL_CONFIG)
        with open(os.path.join(channel_dir, "xfwm4.xml"), "w", encoding="utf-8") as file:
            file.write(XFWM4_CONFIG)
        env = dict(os.environ, XDG_CONFIG_HOME=self.config)
        self.log_path = os.path.join(self.config, "panel.log")
        log = open(self.log_path, "w", encoding="utf-8")
        # xfconfd is started here, not by bus activation, so that it reads this config.
        xfconfd = subprocess.Popen([XFCONFD], env=env, stdout=log, stderr=log)
        self.processes = [xfconfd]
        # Ours, not one the bus started for a program that asked after another xfconfd had
        # gone: that one reads the user's settings, and the panel would come up in its
        # default layout.
        wait_for(lambda: owner_process("org.xfce.Xfconf") == xfconfd.pid, 10, "our xfconfd")
        if window_manager:
            command = WINDOW_MANAGERS[window_manager]
            self.processes.append(subprocess.Popen(command, env=env, stdout=log, stderr=log))
            wait_for(lambda: window_manager_name() is not None, 60,
                     f"{window_manager} managing the screen")
            wait_for(lambda: "_NET_ACTIVE_WINDOW" in supported_hints(), 60,
                     f"{window_manager}'s supported hints")
        self.processes.append(subprocess.Popen(["xfce4-panel", "--disable-wm-check"], env=env,
                                               stdout=log, stderr=log))
        log.close()
        wait_for(lambda: name_has_owner("org.kde.StatusNotifierWatcher"), 20,
                 "the panel's StatusNotifierWatcher")

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as file:
            return file.read()

    def wait_for_item(self, timeout=60):
        wait_for(lambda: "StatusNotifierItem-" in registered_items(), timeout,
                 "an item registered with the panel")

    def geometry(self):
        """(x, y, width, height) of the panel's window."""
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "xfce4-panel"],
                                capture_output=True, text=True).stdout.split()[0]
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                               capture_output=True, text=True).stdout
        values = dict(line.split("=") for line in shell.split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def icon_position(self):
        # The status tray is the panel's only plugin: its first icon is at the start.
        x, y, width, height = self.geometry()
        return x + height // 2, y + height // 2

    def stop(self):
        # One after the other, xfconfd last: a panel or window manager still ending when
        # xfconfd has gone asks the bus for one, which starts the system's, and it would
        # stay for the tests after this one.
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.config, ignore_errors=True)


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], check=True)


def main():
    out_dir = sys.argv[1]
    command = sys.argv[3:] if sys.argv[2] == "--" else sys.argv[2:]
    os.makedirs(out_dir, exist_ok=True)
    panel = XfcePanel()
    program = subprocess.Popen(command, stdin=subprocess.PIPE)
    try:
        panel.wait_for_item()
        time.sleep(2)  # the panel fetches the icon and draws it
        screenshot(os.path.join(out_dir, "panel.png"))
        x, y = panel.icon_position()
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
        time.sleep(2)
        screenshot(os.path.join(out_dir, "tooltip.png"))
        subprocess.run(["xdotool", "click", "1"], check=True)
        time.sleep(1.5)
        screenshot(os.path.join(out_dir, "menu.png"))
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        with open(os.path.join(out_dir, "panel.log"), "w", encoding="utf-8") as file:
            file.write(panel.log())
    finally:
        program.terminate()
        program.wait(timeout=10)
        panel.stop()


if __name__ == "__main__":
    main()
