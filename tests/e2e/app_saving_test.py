"""How the app's files reach the disk, seen from outside the real program: a focus file
this version cannot use is kept byte for byte beside the new one and the user is told; a
save the disk refuses is written once there is room again, with no new change, and the
last change before Quit is on disk; a burst of wheel zoom steps is a few writes of
windows.json, none of them on the UI thread; and sizes no window can take are ignored."""

import errno
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from app_harness import (APP, IDENTIFIER, MAIN_TITLE, START_TIMEOUT, App, AppTestCase,
                         bridge_page, focus_record, is_mapped, wait_for)
from app_geometry_test import geometry, remembered
from desktop_services import StandInServices
from sni_support import item_of_process

UNREADABLE_TITLE = "Your focus areas could not be read"
KEPT_NAME = re.compile(r"^focus\.json\.unreadable-(\d{8}-\d{6}Z)$")


class LoggedApp(App):
    """The app with its standard error in a file, so a test can read it while the app runs;
    `wrapper` runs the app (a private mount namespace, say) and must exec it, so the
    process's PID is the app's."""

    def __init__(self, wrapper=(), **options):
        super().__init__(**options)
        self.wrapper = list(wrapper)
        # Its own file: a later run may share the home.
        descriptor, self.stderr_path = tempfile.mkstemp(prefix="stderr-", suffix=".log",
                                                        dir=self.home)
        os.close(descriptor)

    def launch(self, *arguments):
        with open(self.stderr_path, "ab") as log:
            return subprocess.Popen([*self.wrapper, APP, *arguments], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=log)

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def _check_running(self):
        if not self.alive():
            raise RuntimeError(f"the app ended with status {self.process.returncode}: "
                               f"{self.stderr()}")


class SavingTestCase(AppTestCase):
    def setUp(self):
        super().setUp()
        # A watcher with a tray host, so the app has no notice of its own to give and the
        # only notices are the ones under test.
        self.services = StandInServices(self, watcher="yes", wait_for=wait_for)

    def logged_app(self, **options):
        app = LoggedApp(**options)
        self.addCleanup(app.remove)
        self.addCleanup(app.stop)
        return app

    def tray(self, app):
        client = item_of_process(app.process.pid, START_TIMEOUT)
        self.addCleanup(client.close)
        return client

    def notices_titled(self, title):
        return [notice for notice in self.services.notices() if notice["summary"] == title]


def kept_copies(folder):
    return sorted(name for name in os.listdir(folder) if KEPT_NAME.match(name))


def stamp():
    """Now as a kept file's name gives it, in UTC."""
    return time.strftime("%Y%m%d-%H%M%SZ", time.gmtime())


class UnusableFocusFile(SavingTestCase, unittest.TestCase):
    CASES = [
        ("a record of a later version", b'{"areas":[{"name":"Write"}],"current":"0","rotate":true}',
         "it is not a focus file this version can read"),
        # A good record but 2 MiB long: not even read.
        ("a 2 MiB file", json.dumps(focus_record(["Write"])).encode().ljust(2 * 1024 * 1024),
         "it is larger than 1024 KiB"),
    ]

    def test_the_file_is_kept_as_it_was_and_the_next_start_reads_the_new_record(self):
        for case, original, why in self.CASES:
            with self.subTest(case=case):
                self.check_kept(original, why)

    def check_kept(self, original, why):
        notices_before = len(self.notices_titled(UNREADABLE_TITLE))
        app = self.logged_app(setup_page=bridge_page("setup"))
        with open(app.focus_path, "wb") as file:
            file.write(original)
        started = stamp()
        app.start()

        # The user is told, on the desktop and on standard error, once.
        notices = wait_for(lambda: self.notices_titled(UNREADABLE_TITLE)[notices_before:],
                           START_TIMEOUT, "the notice about the focus file")
        told = stamp()
        lines = re.findall(
            rf"^quillora-desktop: {re.escape(app.focus_path)} is not used: {re.escape(why)}\. "
            rf"It will be kept as ({re.escape(app.config_dir)}/focus\.json\.unreadable-"
            r"(\d{8}-\d{6}Z)) before anything replaces it\.$", app.stderr(), re.MULTILINE)
        self.assertEqual(len(lines), 1, app.stderr())
        [(kept_path, kept_stamp)] = lines
        self.assertTrue(started <= kept_stamp <= told, (started, kept_stamp, told))
        self.assertEqual(len(notices), 1, notices)
        self.assertIn(app.focus_path, notices[0]["body"])
        self.assertIn(kept_path, notices[0]["body"])
        # Nothing is replaced until something is saved.
        self.assertEqual(app.focus_file(), original)

        # The setup page shows, as for a first start; the areas set there are saved.
        self.web.wait_loaded("setup")
        [result] = self.web.run("setup", [{"command": "set_focus_areas",
                                           "args": {"names": ["Write", "Review"]}}])
        self.assertTrue(result["ok"], result)
        record = result["value"]
        self.assertEqual(record["areas"], [{"name": "Write"}, {"name": "Review"}])
        wait_for(lambda: app.focus_file() and json.loads(app.focus_file()) == record,
                 what="the new record in focus.json")

        self.assertEqual(kept_copies(app.config_dir), [os.path.basename(kept_path)])
        with open(kept_path, "rb") as file:
            self.assertEqual(file.read(), original, "the kept file is the old one, unchanged")
        self.assertIn(f"quillora-desktop: the focus file it could not use is kept as {kept_path}\n",
                      app.stderr())
        app.stop()
        self.assertEqual(app.stderr().count("is not used"), 1, app.stderr())

        # The next start reads the new record and has nothing to tell.
        again = self.logged_app(home=app.home)
        again.start()
        client = self.tray(again)
        wait_for(lambda: client.property("XAyatanaLabel") == "Write", START_TIMEOUT,
                 "the tray showing the saved record")
        again.stop()
        self.assertNotIn("is not used", again.stderr())
        self.assertEqual(len(self.notices_titled(UNREADABLE_TITLE)), notices_before + 1)
        self.assertEqual(json.loads(app.focus_file()), record)
        self.assertEqual(kept_copies(app.config_dir), [os.path.basename(kept_path)])


# Runs the app in a mount namespace of its own, on a 64 KiB tmpfs over its configuration
# folder that starts with the focus file given: $1 the folder, $2 that file, then the
# command, exec'd so the app keeps the PID.
SMALL_DISK = ['unshare', '--mount', '--propagation', 'private', '--', 'sh', '-c',
              'mount -t tmpfs -o size=64k,mode=0700 quillora-e2e "$1" && cp "$2" "$1/focus.json" '
              '&& shift 2 && exec "$@"', 'small-disk']


def mounting_fails():
    """Why a tmpfs cannot be mounted in a private mount namespace here, or None."""
    if shutil.which("unshare") is None:
        return "unshare is not installed"
    folder = tempfile.mkdtemp(prefix="quillora-e2e-mount-")
    try:
        probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "--", "mount",
                                "-t", "tmpfs", "-o", "size=64k", "quillora-probe", folder],
                               capture_output=True, text=True, timeout=20)
    finally:
        os.rmdir(folder)
    return None if probe.returncode == 0 else probe.stderr.strip() or "mount failed"


def read_at(folder, name):
    try:
        descriptor = os.open(name, os.O_RDONLY, dir_fd=folder)
    except FileNotFoundError:
        return None
    with os.fdopen(descriptor, "rb") as file:
        return file.read()


def fill(folder, name):
    """Writes `name` in `folder` until the file system has no room left."""
    descriptor = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600, dir_fd=folder)
    try:
        while True:
            os.write(descriptor, b"\0" * 4096)
    except OSError as error:
        if error.errno != errno.ENOSPC:
            raise
    finally:
        os.close(descriptor)


class FullDisk(SavingTestCase, unittest.TestCase):
    def test_a_refused_save_is_written_once_there_is_room_and_quit_keeps_the_last_change(self):
        reason = mounting_fails()
        if reason:
            self.skipTest(f"cannot mount a tmpfs in a private mount namespace: {reason}")
        names = ["Write", "Review", "Rest"]
        app = self.logged_app()
        seed = os.path.join(app.home, "seed-focus.json")
        with open(seed, "w", encoding="utf-8") as file:
            json.dump(focus_record(names, current=0, rotate=False), file)
        app.wrapper = SMALL_DISK + [app.config_dir, seed]
        app.start()
        # The test's way into the app's folder, open for as long as the test runs: it stays
        # readable after the app, the namespace's last process, has ended.
        wait_for(lambda: app._check_running() or self.small_disk_mounted(app.process.pid),
                 START_TIMEOUT, "the small disk mounted")
        folder = os.open(f"/proc/{app.process.pid}/root{app.config_dir}",
                         os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, folder)
        usage = os.fstatvfs(folder)
        self.assertEqual(usage.f_blocks * usage.f_frsize, 64 * 1024, "the small disk itself")

        def saved():
            content = read_at(folder, "focus.json")
            return json.loads(content) if content else None

        client = self.tray(app)
        fill(folder, "filler")
        self.assertEqual(os.fstatvfs(folder).f_bavail, 0)
        client.click(client.id_of_label("Review"))
        wait_for(lambda: "quillora-desktop: the focus areas could not be saved: " in app.stderr(),
                 what="the failed save on standard error")
        self.assertIn("No space left on device", app.stderr())
        wait_for(lambda: client.property("XAyatanaLabel") == "Review",
                 what="the change kept while it cannot be saved")
        self.assertEqual(saved(), focus_record(names, current=0, rotate=False))

        # Room again, and no new change: a later try writes it (1 s, 2 s, 4 s … apart).
        os.unlink("filler", dir_fd=folder)
        wait_for(lambda: saved() == focus_record(names, current=1, rotate=False), 30,
                 "the refused save written with no new change")

        # A change and Quit at once: the change is on disk when the process has ended.
        client.click(client.id_of_label("Rest"))
        client.click(client.id_of_label("Quit Quillora"))
        self.assertEqual(app.process.wait(timeout=20), 0, app.stderr())
        self.assertEqual(saved(), focus_record(names, current=2, rotate=False))
        stderr = app.stderr()
        self.assertNotIn("not saved:", stderr)
        self.assertEqual(stderr.count("the focus areas could not be saved"), 1, stderr)

    @staticmethod
    def small_disk_mounted(pid):
        try:
            with open(f"/proc/{pid}/mountinfo", encoding="utf-8") as file:
                return any(" - tmpfs quillora-e2e " in line for line in file)
        except FileNotFoundError:
            return False


RENAME = re.compile(r"^(\d+)\s+(?:rename|renameat|renameat2)\((.*)$")


class Renames:
    """strace on every thread of a running process, recording its renames: a save puts
    its file in place with one."""

    def __init__(self, test, pid):
        folder = tempfile.mkdtemp(prefix="quillora-e2e-strace-")
        test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.log = os.path.join(folder, "renames.log")
        messages = os.path.join(folder, "strace.log")
        with open(messages, "wb") as output:
            self.process = subprocess.Popen(
                ["strace", "-f", "-p", str(pid), "-s", "4096", "-e", "signal=none",
                 "-e", "trace=rename,renameat,renameat2", "-o", self.log], stderr=output)
        test.addCleanup(self.stop)

        def attached():
            if self.process.poll() is not None:
                with open(messages, encoding="utf-8", errors="replace") as file:
                    raise RuntimeError(f"strace ended: {file.read()}")
            with open(messages, encoding="utf-8", errors="replace") as file:
                return f"Process {pid} attached" in file.read()
        wait_for(attached, START_TIMEOUT, "strace attached")

    def stop(self):
        """Detaches; returns (thread id, target path) of each rename it saw."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
        self.process.wait(timeout=20)
        found = []
        with open(self.log, encoding="utf-8", errors="replace") as file:
            for line in file:
                match = RENAME.match(line)
                if match:
                    paths = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(2))
                    found.append((int(match.group(1)), paths[-1]))
        return found


class WindowsFile(SavingTestCase, unittest.TestCase):
    def start_with_main(self, **options):
        app = self.logged_app(record=focus_record(["Write"]), **options)
        app.start()
        main = app.window(MAIN_TITLE)
        wait_for(lambda: is_mapped(main), START_TIMEOUT, "main on screen")
        self.web.wait_loaded("/today")
        return app, main

    def viewport(self):
        return self.web.run("/today", [{"viewport": True}])[0]["width"]

    def test_a_burst_of_wheel_zoom_steps_is_a_few_writes_off_the_ui_thread(self):
        if shutil.which("strace") is None:
            self.skipTest("strace is not installed (scripts/install-deps.sh installs it)")
        app, main = self.start_with_main()
        renames = Renames(self, app.process.pid)

        # 200 notches with Ctrl held, 10 ms apart (a wheel spun fast), each a step: in
        # twice, then out and in again, ending at 125 %.
        buttons = ["4", "4"] + ["5", "4"] * 99
        steps = []
        for button in buttons:
            steps += ["click", "--delay", "10", button]
        subprocess.run(["xdotool", "mousemove", "--window", str(main), "400", "400",
                        "keydown", "ctrl", *steps, "keyup", "ctrl"], check=True, timeout=120)
        wait_for(lambda: abs(self.viewport() - round(1280 / 1.25)) <= 1,
                 what="the page at 125 %")
        wait_for(lambda: remembered(app).get("zoom") == 1.25, 30, "the zoom saved")

        found = renames.stop()
        windows_file = os.path.join(app.config_dir, "windows.json")
        writes = [thread for thread, target in found if target == windows_file]
        self.assertTrue(1 <= len(writes) <= 3, found)
        on_ui_thread = [target for thread, target in found
                        if thread == app.process.pid and target.startswith(app.config_dir)]
        self.assertEqual(on_ui_thread, [], "saves on the UI thread")

    def test_sizes_and_a_zoom_no_window_can_take_are_ignored(self):
        home = tempfile.mkdtemp(prefix="quillora-e2e-")
        config = os.path.join(home, "config", IDENTIFIER)
        os.makedirs(config)
        with open(os.path.join(config, "windows.json"), "w", encoding="utf-8") as file:
            json.dump({"windows": {"main": {"width": 1e12, "height": -5, "x": 320, "y": 180,
                                            "zoom": 1e12}}}, file)
        app, main = self.start_with_main(home=home)
        wait_for(lambda: geometry(main)[2:] == (1280, 840),
                 what=f"main at its default 1280 x 840, is {geometry(main)}")
        self.assertEqual(self.viewport(), 1280, "the page at 100 %")
        self.assertTrue(app.alive())


if __name__ == "__main__":
    unittest.main()
