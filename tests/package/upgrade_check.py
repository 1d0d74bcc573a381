"""The installed app while its web engine is reinstalled under it, and then while apt
upgrades its own package under it: each time the user is told once that a restart is due,
with a "Restart" button, and Restart (asked for over D-Bus, as the notification's button
does) runs the program now on disk in the same process, which keeps its tray item and
leaves the focus file as it was; after the upgrade it says its new version.
  tests/support/desktop-session -- python3 tests/package/upgrade_check.py \\
      OLD_VERSION NEXT_PACKAGE NEXT_VERSION ENGINE_PACKAGES_FOLDER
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
old_version, next_package, next_version, engine_folder = sys.argv[1:5]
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


def notices(services):
    return [notice for notice in services.notices() if notice["summary"] == UPDATED]


def restart(pid, program_now):
    """Restart, as the notification's button asks for it; waits for `program_now` to run."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    bus.call_sync(IDENTIFIER, "/" + IDENTIFIER.replace(".", "/"), "org.gtk.Actions",
                  "Activate", GLib.Variant("(sava{sv})", ("restart", [], {})), None,
                  Gio.DBusCallFlags.NONE, 5000, None)
    wait_for(program_now, START_TIMEOUT, "the program now on disk in the same process")


def engine_maps(pid):
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        return [line.split(None, 5)[-1].strip() for line in maps
                if "libwebkit2gtk-4.1.so" in line or "libjavascriptcoregtk-4.1.so" in line]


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

        engine = sorted(os.path.join(engine_folder, name) for name in os.listdir(engine_folder))
        if len(engine) == 2:
            reinstalled = subprocess.run(["dpkg", "-i", *engine], capture_output=True, text=True)
            check("the engine's packages are reinstalled under the running app",
                  reinstalled.returncode == 0)
            told = wait_for(lambda: notices(services), START_TIMEOUT, "the notice of the engine")
            check("the notice names the engine's library",
                  "-4.1.so" in told[0]["body"] and "was replaced on disk" in told[0]["body"])
            check("the running app maps the engine's old files",
                  any(path.endswith("(deleted)") for path in engine_maps(pid)))
            restart(pid, lambda: engine_maps(pid) and
                    not any(path.endswith("(deleted)") for path in engine_maps(pid)))
            check("after Restart the same process maps the engine now on disk", app.alive())
            check("the tray item is back after the engine's restart", tray_label(pid) == "Write")
        else:
            print("skipped: the engine's reinstall (its packages at the installed versions are "
                  "not in the registry)", flush=True)
        before = len(notices(services))

        upgraded = subprocess.run(["apt-get", "install", "-y", "--no-install-recommends",
                                   next_package], capture_output=True, text=True)
        check(f"apt-get installs {next_version} under the running app", upgraded.returncode == 0)
        check("the running program is the old one, replaced on disk",
              os.readlink(f"/proc/{pid}/exe") == f"{INSTALLED} (deleted)")
        told = wait_for(lambda: notices(services)[before:], START_TIMEOUT,
                        "the notice that a restart is due")
        check("the notice says which file", f"{INSTALLED} was replaced on disk" in told[0]["body"])
        check("the notice has Restart", "Restart" in told[0]["actions"])
        restart(pid, lambda: os.readlink(f"/proc/{pid}/exe") == INSTALLED)
        check("the same process runs on", app.alive())
        check(f"the installed program says {next_version}",
              version_installed() == f"quillora-desktop {next_version}")
        check("the tray item is back, on the same area", tray_label(pid) == "Write")
        check("the focus file is as it was", app.focus_file() == record)
        time.sleep(1)
        check("told once a run", len(notices(services)) == before + 1)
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
