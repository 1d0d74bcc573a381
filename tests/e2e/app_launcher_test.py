"""Reachable without a tray: the launcher entry's actions (`--action=ID`) reach the
running instance over D-Bus, a first start carries its action out, and a desktop with no
tray host gets one line on standard error and one desktop notification saying where the
menu is."""

import subprocess
import time
import unittest

from app_harness import (FOCUS_TITLE, MAIN_TITLE, SETUP_TITLE, START_TIMEOUT, AppTestCase,
                         focus_record, is_mapped, wait_for)
from desktop_services import StandInServices

NO_TRAY_LINE = "no tray host is running"
NO_TRAY_SUMMARY = "Quillora is running without a tray icon"


class LauncherActions(AppTestCase, unittest.TestCase):
    def second_start(self, app, *arguments):
        process = app.launch(*arguments)
        status = process.wait(timeout=30)
        stderr = process.stderr.read().decode(errors="replace")
        process.stderr.close()
        return status, stderr

    def test_each_action_reaches_the_running_instance(self):
        app = self.start_app(record=focus_record(["Write"]))
        main = app.window(MAIN_TITLE)
        wait_for(lambda: is_mapped(main), what="main on screen")

        for action, title in (("edit", SETUP_TITLE), ("overlay", FOCUS_TITLE)):
            with self.subTest(action=action):
                self.assertEqual(self.second_start(app, f"--action={action}")[0], 0)
                window = app.window(title)
                wait_for(lambda: is_mapped(window), what=f"{title!r} shown by --action={action}")

        subprocess.run(["xdotool", "windowunmap", "--sync", str(main)], check=True, timeout=20)
        self.assertEqual(self.second_start(app, "--action=open")[0], 0)
        wait_for(lambda: is_mapped(main), what="main shown by --action=open")

        self.assertEqual(self.second_start(app, "--action=quit")[0], 0)
        self.assertEqual(app.process.wait(timeout=20), 0, "the first instance quits with 0")

    def test_an_unknown_action_is_refused_and_the_first_instance_is_untouched(self):
        app = self.start_app(record=focus_record(["Write"]))
        main = app.window(MAIN_TITLE)
        wait_for(lambda: is_mapped(main), what="main on screen")
        status, stderr = self.second_start(app, "--action=format-disk")
        self.assertEqual(status, 2)
        self.assertIn("unknown action `format-disk`", stderr)
        self.assertTrue(app.alive())

    def test_a_first_start_carries_its_action_out(self):
        app = self.start_app("--action=overlay", record=focus_record(["Write"]))
        overlay = app.window(FOCUS_TITLE)
        wait_for(lambda: is_mapped(overlay), START_TIMEOUT, "the overlay shown at start")


class WithoutATrayHost(AppTestCase, unittest.TestCase):
    def start_services(self, watcher=None):
        self.services = StandInServices(self, watcher, wait_for)

    def notices(self):
        return self.services.notices()

    def start_and_wait_for_main(self):
        app = self.start_app(record=focus_record(["Write"]))
        main = app.window(MAIN_TITLE)
        wait_for(lambda: is_mapped(main), what="main on screen")
        return app

    def check_told_once(self, app):
        wait_for(self.notices, what="a notification")
        time.sleep(1)
        notices = self.notices()
        self.assertEqual(len(notices), 1, notices)
        self.assertEqual(notices[0]["summary"], NO_TRAY_SUMMARY)
        self.assertIn("Right-click Quillora in your launcher", notices[0]["body"])
        self.assertEqual(notices[0]["desktop_entry"], "app.quillora.desktop")
        stderr = app.stop_and_read_stderr()
        self.assertEqual(stderr.count(NO_TRAY_LINE), 1, stderr)

    def test_no_watcher_on_the_bus(self):
        self.start_services()
        self.check_told_once(self.start_and_wait_for_main())

    def test_a_watcher_without_a_host(self):
        self.start_services(watcher="no")
        self.check_told_once(self.start_and_wait_for_main())

    def test_a_watcher_with_a_host_says_nothing(self):
        self.start_services(watcher="yes")
        app = self.start_and_wait_for_main()
        wait_for(lambda: {"call": "Get", "property": "IsStatusNotifierHostRegistered"}
                 in self.services.calls(), what="the app to ask for a host")
        time.sleep(1)
        self.assertEqual(self.notices(), [])
        self.assertNotIn(NO_TRAY_LINE, app.stop_and_read_stderr())


if __name__ == "__main__":
    unittest.main()
