"""Private by default: after a run under the widest umask, the app's configuration, data
and cache folders are 0700 and every file in them 0600, both those the app writes (the
focus file) and those WebKit's own processes write (cookies.sqlite, local storage, the
cache), and what an older version left wider is narrowed. Links in those folders are
never followed: what they point to keeps its mode."""

import json
import os
import stat
import unittest

from app_harness import START_TIMEOUT, App, focus_record, wait_for
from sni_support import pump_until
from tray_app_test import TrayTestCase

THIRTY_DAYS = 30 * 24 * 3600


def wide_folder(path, mode=0o777):
    os.makedirs(path, exist_ok=True)
    os.chmod(path, mode)


def wide_file(path, content="{}", mode=0o666):
    with open(path, "w", encoding="utf-8") as file:
        file.write(content)
    os.chmod(path, mode)


def tree(root):
    """Every entry below root (root included), links not followed, as path -> lstat mode."""
    entries = {}
    for folder, folders, files in os.walk(root):
        entries[folder] = os.lstat(folder).st_mode
        for name in folders + files:
            path = os.path.join(folder, name)
            entries[path] = os.lstat(path).st_mode
    return entries


class PrivateByDefault(TrayTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        # The widest umask: whatever the app leaves to it ends up readable by everyone.
        self.addCleanup(os.umask, os.umask(0))

    def start_over_an_older_install(self):
        """Starts the app on folders and files an older version left readable by others,
        with links to things outside that must stay as they are."""
        watcher = self.start_watcher()
        self.app = App(record=focus_record(["Write"]))
        self.addCleanup(self.app.remove)
        self.addCleanup(self.app.stop)
        home = self.app.home
        self.folders = [self.app.config_dir, os.path.join(home, "data", "app.quillora.desktop"),
                        os.path.join(home, "cache", "app.quillora.desktop")]
        config, data, cache = self.folders
        wide_folder(config, 0o755)
        os.chmod(self.app.focus_path, 0o644)
        wide_file(os.path.join(config, "windows.json"), mode=0o644)
        wide_folder(os.path.join(data, "old"))
        wide_file(os.path.join(data, "old", "leftover"))
        wide_folder(cache, 0o755)
        wide_file(os.path.join(cache, "record"), mode=0o644)
        self.outside_file = os.path.join(home, "outside.txt")
        self.outside_folder = os.path.join(home, "outside")
        wide_file(self.outside_file, mode=0o644)
        wide_folder(self.outside_folder, 0o755)
        wide_file(os.path.join(self.outside_folder, "inside"), mode=0o644)
        os.symlink(self.outside_file, os.path.join(data, "old", "to-file"))
        os.symlink(self.outside_folder, os.path.join(cache, "to-folder"))
        self.app.start()
        pump_until(lambda: self.check_running() and watcher.services(), START_TIMEOUT,
                   "the app's tray registration")
        return self.client_for(watcher.services()[0])

    def web_data_files(self, word):
        return [path for path in tree(self.folders[1]) if word in path.lower()]

    def test_after_a_run_the_folders_are_0700_and_the_files_0600(self):
        self.web.set_cookies[("127.0.0.1", "/today")] = (
            f"session=signed-in; Max-Age={THIRTY_DAYS}; Path=/; HttpOnly; SameSite=Lax")
        client = self.start_over_an_older_install()
        self.web.wait_loaded("/today")
        self.assertEqual(self.web.run("/today", [{"store": {"key": "draft", "value": "notes"}}]),
                         [{"stored": "notes"}])
        # WebKit writes local storage to disk a moment later, from its own process.
        wait_for(lambda: self.web_data_files("localstorage"), what="local storage on disk")
        self.client_click_quit(client)

        self.assertTrue(self.web_data_files("cookies.sqlite"), tree(self.folders[1]))
        self.assertEqual(json.loads(self.app.focus_file())["areas"], [{"name": "Write"}])
        wider = {}
        for folder in self.folders:
            for path, mode in tree(folder).items():
                expected = (0o700 if stat.S_ISDIR(mode) else
                            0o600 if stat.S_ISREG(mode) else None)
                if expected is not None and stat.S_IMODE(mode) != expected:
                    wider[path] = oct(stat.S_IMODE(mode))
        self.assertEqual(wider, {})
        for path, mode in ((self.outside_file, 0o644), (self.outside_folder, 0o755),
                           (os.path.join(self.outside_folder, "inside"), 0o644)):
            self.assertEqual(oct(stat.S_IMODE(os.lstat(path).st_mode)), oct(mode), path)

    def client_click_quit(self, client):
        client.click(client.id_of_label("Quit Quillora"))
        self.assertEqual(self.app.process.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main()
