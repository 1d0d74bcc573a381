"""The installed app while apt upgrades its package under it: the user is told once that a
restart is due, with a "Restart" button; Restart (asked for over D-Bus, as the
notification's button does) runs the new program in the same process, which says its new
version, keeps its tray item and leaves the focus file as it was.
  tests/support/desktop-session -- python3 tests/package/upgrade_check.py \\
      OLD_VERSION NEXT_PACKAGE NEXT_VERSION
Run by upgrade_check.sh, in a network namespace of its own, with the old package installed."""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
INSTALLED = "/usr/bin/quillora-desktop"
os.environ["QUILLORA_E2E_APP"] = INSTALLED

from gi.repository import Gio, GLib  # noqa: E402

import desktop_services  # noqa: E402
from app_harness import IDENTIFIER, START_TIMEOUT, App, focus_record, wait_for  # noqa: E402
from sni_support import item_of_process  # noqa: E402

UPDATED = "Quillora was updated: restart to continue."
old_version, next_package, next_version = sys.argv[1:4]
failures = 0


def check(what, holds):
    global failures
    print(("ok: " if holds else "FAILED: ") + what, flush=True)
    failures += 0 if holds else 1


def version_installed():
    return subprocess.run([INSTALLED, "--version"], capture_output=True, text=True,
                          check=True).stdout.strip()


class Cleanups:
    """What StandInServices needs of a test: somewhere to leave its clean-ups."""

    def __init__(self):
        self.calls = []

    def addCleanup(self, call, *arguments):  # noqa: N802 (unittest's name)
        self.calls.append((call, arguments))

    def run(self):
        for call, arguments in reversed(self.calls):
            call(*arguments)


def tray_label(pid):
    client = item_of_process(pid, START_TIMEOUT)
    try:
        return client.property("XAyatanaLabel")
    finally:
        client.close()


def main():
    cleanups = Cleanups()
    app = None
    try:
        check(f"the installed program says {old_version}",
              version_installed() == f"quillora-desktop {old_version}")
        services = desktop_services.StandInServices(cleanups, watcher="yes", wait_for=wait_for)
        app = App(record=focus_record(["Write", "Review"]))
        app.start()
        pid = app.process.pid
        check("the tray item shows the current area", tray_label(pid) == "Write")
        record = app.focus_file()

        upgraded = subprocess.run(["apt-get", "install", "-y", "--no-install-recommends",
                                   next_package], capture_output=True, text=True)
        check(f"apt-get installs {next_version} under the running app", upgraded.returncode == 0)
        check("the running program is the old one, replaced on disk",
              os.readlink(f"/proc/{pid}/exe") == f"{INSTALLED} (deleted)")
        notices = wait_for(lambda: [n for n in services.notices() if n["summary"] == UPDATED],
                           START_TIMEOUT, "the notice that a restart is due")
        check("the notice says which file", f"{INSTALLED} was replaced on disk" in notices[0]["body"])
        check("the notice has Restart", "Restart" in notices[0]["actions"])

        # As the notification's button does: the application's action, over D-Bus.
        bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        bus.call_sync(IDENTIFIER, "/" + IDENTIFIER.replace(".", "/"), "org.gtk.Actions",
                      "Activate", GLib.Variant("(sava{sv})", ("restart", [], {})), None,
                      Gio.DBusCallFlags.NONE, 5000, None)
        wait_for(lambda: os.readlink(f"/proc/{pid}/exe") == INSTALLED, START_TIMEOUT,
                 "the new program in the same process")
        check("the same process runs on", app.alive())
        check(f"the installed program says {next_version}",
              version_installed() == f"quillora-desktop {next_version}")
        check("the tray item is back, on the same area", tray_label(pid) == "Write")
        check("the focus file is as it was", app.focus_file() == record)
        time.sleep(1)
        check("told once", len([n for n in services.notices() if n["summary"] == UPDATED]) == 1)
        stderr = app.stop_and_read_stderr()
        check("nothing failed on the way", "cannot" not in stderr)
    finally:
        if app is not None:
            app.stop()
            app.remove()
        cleanups.run()
    if failures:
        print(f"{failures} upgrade check(s) failed", file=sys.stderr)
        sys.exit(1)
    print("upgrade checks passed")


if __name__ == "__main__":
    main()
