"""Reachable without a tray: the launcher entry's actions (`--action=ID`) reach the
running instance over D-Bus, a first start carries its action out, and a desktop with no
tray host gets one line on standard error and one desktop notification saying where the
menu is, once no host has shown up for a grace period (at start, and after one went away),
and never more than once."""

import subprocess
import time
import unittest

from app_harness import (FOCUS_TITLE, MAIN_TITLE, SETUP_TITLE, START_TIMEOUT, TIMEOUT,
                         AppTestCase, focus_record, is_mapped, wait_for)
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
    # The grace the app gives a tray host, shortened from 30 s. A host that comes in time
    # comes 5 s after the stand-in services start, before the app does.
    GRACE_SECONDS = 8
    HOST_DELAY_SECONDS = 5

    def start_services(self, watcher=None, watcher_after=None):
        self.services = StandInServices(self, watcher, wait_for, watcher_after)

    def notices(self):
        return self.services.notices()

    def start_and_wait_for_main(self):
        app = self.start_app(record=focus_record(["Write"]),
                             env={"QUILLORA_E2E_TRAY_GRACE_MS": str(self.GRACE_SECONDS * 1000)})
        main = app.window(MAIN_TITLE)
        wait_for(lambda: is_mapped(main), what="main on screen")
        return app

    def outlast_the_grace(self):
        """Waits until a notice of a grace that began by now would have arrived: the tray
        item is made before main is shown, so one began at start has too."""
        time.sleep(self.GRACE_SECONDS + 3)

    def wait_for_host_asks(self, count, what):
        wait_for(lambda: self.services.host_asks() >= count, what=what)

    def check_not_told(self, app):
        self.assertEqual(self.notices(), [])
        self.assertNotIn(NO_TRAY_LINE, app.stop_and_read_stderr())

    def wait_for_notice(self, app, what):
        try:
            wait_for(self.notices, self.GRACE_SECONDS + TIMEOUT, what)
        except TimeoutError as timeout:
            self.fail(f"{timeout}; the services saw {self.services.calls()}; "
                      f"the app wrote {app.stop_and_read_stderr()!r}")

    def check_told_once(self, app):
        self.wait_for_notice(app, "a notification")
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
        self.wait_for_host_asks(1, "the app to ask for a host")
        self.outlast_the_grace()
        self.check_not_told(app)

    def test_a_host_that_comes_within_the_grace_after_start_says_nothing(self):
        self.start_services(watcher="yes", watcher_after=self.HOST_DELAY_SECONDS)
        app = self.start_and_wait_for_main()
        self.wait_for_host_asks(1, "the app to ask the late watcher for a host")
        self.outlast_the_grace()
        self.check_not_told(app)

    def test_a_host_that_goes_away_and_comes_back_within_the_grace_says_nothing(self):
        self.start_services(watcher="yes")
        app = self.start_and_wait_for_main()
        self.wait_for_host_asks(1, "the app to ask for a host")
        self.services.drop_watcher()
        time.sleep(2)
        self.services.claim_watcher()
        self.wait_for_host_asks(2, "the app to ask the watcher back for a host")
        self.outlast_the_grace()
        self.check_not_told(app)

    def test_a_host_that_goes_away_for_good_is_told_of_once(self):
        self.start_services(watcher="yes")
        app = self.start_and_wait_for_main()
        self.wait_for_host_asks(1, "the app to ask for a host")
        self.outlast_the_grace()
        self.assertEqual(self.notices(), [], "told while a host showed the item")

        self.services.set_host(False)
        self.wait_for_host_asks(2, "the app to ask again once the host unregistered")
        self.wait_for_notice(app, "a notification once the host stayed away")
        # A panel that keeps crashing: back, gone again, and no second notice.
        self.services.set_host(True)
        self.wait_for_host_asks(3, "the app to ask again once a host registered")
        self.services.set_host(False)
        self.wait_for_host_asks(4, "the app to ask again once it unregistered")
        self.outlast_the_grace()
        self.check_told_once(app)


if __name__ == "__main__":
    unittest.main()
