"""The web engine replaced under the running app, as an upgrade does, seen from outside the
real program: a web process that cannot start no longer ends the app. With a stand-in bound
over the engine's web-process helper (in a mount namespace of the app's own), opening
`setup` and losing `main`'s web process start no new one; the app runs on (tray, second
starts), a notification and a bar in the windows say "Quillora was updated: restart to
continue.", and "Restart", once the stand-in is gone, brings the app back in the same
process with the same windows shown and the focus file as it was."""

import glob
import os
import signal
import subprocess
import time
import unittest

import accessibility
from app_harness import (MAIN_TITLE, SETUP_TITLE, START_TIMEOUT, AppTestCase, bridge_page,
                         focus_record, is_mapped, wait_for)
from app_saving_test import LoggedApp
from app_web_processes_test import web_processes
from desktop_services import StandInServices
from sni_support import item_of_process

UPDATED = "Quillora was updated: restart to continue."
HELD = "This page shows again once Quillora restarts."
HELPERS = glob.glob("/usr/lib/*/webkit2gtk-4.1/WebKitWebProcess")
# The app in a mount namespace of its own, so that a mount over the helper is its alone.
PRIVATE_MOUNTS = ["unshare", "--mount", "--propagation", "private", "--"]


@unittest.skipUnless(os.geteuid() == 0 and HELPERS, "binds over the engine's helper: needs root")
class EngineReplaced(AppTestCase, unittest.TestCase):
    def setUp(self):
        accessibility.start_bus()  # before the app's bridge looks for it
        super().setUp()
        # A watcher with a tray host, so the only notices are the ones under test.
        self.services = StandInServices(self, watcher="yes", wait_for=wait_for)
        self.app = LoggedApp(wrapper=PRIVATE_MOUNTS, record=focus_record(["Write"]),
                             setup_page=bridge_page("setup"), env={"NO_AT_BRIDGE": "0"})
        self.addCleanup(self.app.remove)
        self.addCleanup(self.app.stop)
        self.standin = os.path.join(self.app.home, "WebKitWebProcess")
        with open(self.standin, "w", encoding="utf-8") as file:
            file.write("#!/bin/sh\nexit 1\n")  # a helper that cannot speak to this engine
        os.chmod(self.standin, 0o755)

    @staticmethod
    def in_mounts_of(app, *command):
        subprocess.run(["nsenter", "--target", str(app.process.pid), "--mount", "--", *command],
                       check=True)

    def shown(self, role, name):
        return accessibility.widget(self.app.process.pid, role, name)

    def second_start(self, action):
        second = self.app.launch(f"--action={action}")
        self.assertEqual(second.wait(timeout=START_TIMEOUT), 0)

    def notices(self):
        return [notice for notice in self.services.notices() if notice["summary"] == UPDATED]

    def test_no_new_web_process_while_replaced_and_restart_brings_the_windows_back(self):
        app = self.app
        app.start()
        pid = app.process.pid
        self.web.wait_loaded("/today")
        before = app.focus_file()
        self.in_mounts_of(self.app, "mount", "--bind", self.standin, HELPERS[0])

        # Setup's page would need a web process of its own.
        self.second_start("edit")
        [notice] = wait_for(self.notices, START_TIMEOUT, "the notice that a restart is due")
        self.assertIn(f"{HELPERS[0]} was replaced on disk", notice["body"])
        self.assertIn("Restart", notice["actions"])
        self.assertTrue(is_mapped(app.window(SETUP_TITLE)))
        restart = wait_for(lambda: self.shown("push button", "Restart"), START_TIMEOUT,
                           "the bar's Restart button")
        self.assertTrue(self.shown("label", UPDATED))
        # In place of setup's page, which has no web process to show it.
        self.assertTrue(self.shown("label", HELD))

        # main's web process gone: its page waits too, and the app runs on.
        [process] = web_processes(app)
        os.kill(process, signal.SIGKILL)
        wait_for(lambda: process not in web_processes(app), what="the web process gone")
        time.sleep(2)  # the first reload would have come after 1 s
        self.assertTrue(app.alive())
        self.assertEqual(web_processes(app), [])
        wait_for(lambda: len(accessibility.widgets(pid, "label", HELD)) == 2,
                 what="main's page held as well")
        self.assertEqual(len(self.web.reports_of("/today", "loaded")), 1)
        self.assertEqual(self.web.reports_of("setup", "loaded"), [])
        self.second_start("open")
        client = item_of_process(pid, START_TIMEOUT)
        self.assertEqual(client.property("XAyatanaLabel"), "Write")
        client.close()
        self.assertEqual(len(self.notices()), 1, "told once")

        # The upgrade done: Restart starts the program again, in this process.
        self.in_mounts_of(self.app, "umount", HELPERS[0])
        restart.do_action(0)
        self.web.wait_loaded("/today", count=2)
        self.web.wait_loaded("setup")
        self.assertTrue(app.alive())
        self.assertEqual(app.process.pid, pid)
        self.assertTrue(is_mapped(app.window(MAIN_TITLE)))
        self.assertTrue(is_mapped(app.window(SETUP_TITLE)))
        wait_for(lambda: item_of_process(pid, START_TIMEOUT), what="the tray item again").close()
        self.assertEqual(app.focus_file(), before)
        stderr = app.stderr()
        self.assertIn(f"{HELPERS[0]} was replaced on disk; new pages wait for a restart", stderr)
        self.assertIn("its page waits for a restart, as the web engine was replaced", stderr)
        self.assertNotIn("cannot restart", stderr)


    def test_a_start_the_engine_ended_is_followed_by_one_that_holds_its_pages(self):
        # The helper broken before the app starts, as when the app starts at login in the
        # middle of an upgrade: nothing tells the stand-in from the real helper.
        bound = PRIVATE_MOUNTS + ["sh", "-c", 'mount --bind "$1" "$2" && shift 2 && exec "$@"',
                                  "sh", self.standin, HELPERS[0]]
        first = LoggedApp(wrapper=bound, home=self.app.home)
        first.start()
        self.assertEqual(first.process.wait(timeout=START_TIMEOUT), -signal.SIGTRAP,
                         "the engine's own end, which nothing can catch")
        self.assertIn("readPIDFromPeer", first.stderr())

        # The next start, from the launcher, say: it runs and says why its pages wait.
        app = LoggedApp(wrapper=bound, home=self.app.home, setup_page=bridge_page("setup"),
                        env={"NO_AT_BRIDGE": "0"})
        self.addCleanup(app.stop)
        app.process = app.launch("--action=edit")
        [notice] = wait_for(self.notices, START_TIMEOUT, "the notice that a restart is due")
        self.assertIn("the web engine ended the app the last time it started a page",
                      notice["body"])
        client = item_of_process(app.process.pid, START_TIMEOUT)
        self.assertEqual(client.property("XAyatanaLabel"), "Write")
        client.close()
        self.assertTrue(is_mapped(app.window(SETUP_TITLE)))
        wait_for(lambda: accessibility.widget(app.process.pid, "label", HELD), START_TIMEOUT,
                 "the label in place of setup's page")
        time.sleep(1)
        self.assertTrue(app.alive())
        self.assertEqual(web_processes(app), [])

        # With the helper back, Restart starts pages again.
        self.in_mounts_of(app, "umount", HELPERS[0])
        accessibility.widget(app.process.pid, "push button", "Restart").do_action(0)
        self.web.wait_loaded("/today")
        self.web.wait_loaded("setup")
        self.assertTrue(app.alive())


if __name__ == "__main__":
    unittest.main()
