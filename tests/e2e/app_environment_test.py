"""Where the focus file goes when the environment is odd: $XDG_CONFIG_HOME unset, relative
or not UTF-8, $HOME unset. Each time the app starts, shows the record it finds there and
saves a change back to the same place."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from app_harness import APP, IDENTIFIER, START_TIMEOUT, App, focus_record
from sni_support import pump_until
from tray_app_test import TrayTestCase

NAMES = ["Deep work", "Email", "Exercise"]


class OddEnvironments(TrayTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.home = os.fsencode(tempfile.mkdtemp(prefix="quillora-env-"))
        self.addCleanup(shutil.rmtree, self.home, True)

    def run_in(self, changes, folder, cwd=None):
        """Starts the app with its environment changed as given (None removes a variable)
        and the record in `folder`, picks the second area, and checks the change reaches
        the same file."""
        env = {os.fsencode(k): os.fsencode(v) for k, v in App(home=os.fsdecode(self.home)).env.items()}
        for key, value in changes.items():
            if value is None:
                env.pop(os.fsencode(key), None)
            else:
                env[os.fsencode(key)] = value
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, b"focus.json")
        with open(path, "w", encoding="utf-8") as file:
            json.dump(focus_record(NAMES), file)

        watcher = self.start_watcher()
        process = subprocess.Popen([APP], env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(process.wait)
        self.addCleanup(process.terminate)
        pump_until(lambda: process.poll() is None and watcher.services(), START_TIMEOUT,
                   "the app's tray registration")
        client = self.client_for(watcher.services()[0])
        self.assertEqual(client.property("XAyatanaLabel"), "Deep work", "the record was read")
        client.click(client.id_of_label("Email"))

        def saved():
            with open(path, encoding="utf-8") as file:
                return json.load(file)["current"] == 1
        pump_until(saved, what="the change saved in the same place")

    def test_without_xdg_config_home_the_file_is_under_home(self):
        self.run_in({"XDG_CONFIG_HOME": None, "HOME": self.home},
                    os.path.join(self.home, b".config", IDENTIFIER.encode()))

    def test_a_relative_xdg_config_home_is_ignored_as_the_rules_say(self):
        start_in = os.path.join(self.home, b"start-here")
        os.makedirs(start_in)
        self.run_in({"XDG_CONFIG_HOME": b"relative/config", "HOME": self.home},
                    os.path.join(self.home, b".config", IDENTIFIER.encode()), cwd=start_in)
        self.assertFalse(os.path.exists(os.path.join(start_in, b"relative")))

    def test_a_folder_name_that_is_not_utf8_is_used_as_it_is(self):
        config = os.path.join(self.home, b"config-\xff\xfe")
        self.run_in({"XDG_CONFIG_HOME": config}, os.path.join(config, IDENTIFIER.encode()))

    def test_without_home_the_app_still_runs(self):
        config = os.path.join(self.home, b"config")
        self.run_in({"HOME": None, "XDG_CONFIG_HOME": config},
                    os.path.join(config, IDENTIFIER.encode()))


if __name__ == "__main__":
    unittest.main()
