"""What the web engine's processes are allowed and how the app survives losing one:
`main`'s web process runs in the engine's sandbox (namespaces of its own), the app's own
page in `setup` gets a web process of its own, started only when `setup` is first shown,
and a web process that dies takes its windows' pages down only briefly: they reload by
themselves, and after three deaths within a minute the window shows the app's own page
with "Reload"."""

import os
import signal
import time
import unittest

from app_harness import (MAIN_TITLE, START_TIMEOUT, App, AppTestCase, bridge_page,
                         child_processes, click, focus_record, is_mapped, wait_for)
from app_unreachable_test import shows_page
from desktop_services import StandInServices
from pages_app_test import primary_button

UNCONFINED_TITLE = "Web pages run without their sandbox"
WEB_PROCESS = "WebKitWebProces"  # the kernel keeps 15 characters of a command's name


def web_processes(app):
    """The web processes the app started, however deep under bubblewrap."""
    found = []
    pending = [app.process.pid]
    while pending:
        for child, name, _ in child_processes(pending.pop()):
            pending.append(child)
            if name == WEB_PROCESS:
                found.append(child)
    return sorted(found)


def namespace(pid, kind):
    return os.readlink(f"/proc/{pid}/ns/{kind}")


class Sandbox(AppTestCase, unittest.TestCase):
    def test_main_is_sandboxed_and_setup_gets_a_process_of_its_own_when_shown(self):
        app = self.start_app(record=focus_record(["Write"]), setup_page=bridge_page("setup"))
        self.web.wait_loaded("/today")
        app.open_overlay()
        self.web.wait_loaded("/overlay/focus")
        # The overlay shares main's process; setup, hidden, has started none.
        [main_process] = wait_for(lambda: web_processes(app), what="main's web process")
        self.assertEqual(web_processes(app), [main_process])
        # A user namespace too where the app runs unprivileged; bubblewrap run by root
        # needs none to make the others.
        kinds = ("mnt", "pid", "net") + (("user",) if os.geteuid() != 0 else ())
        for kind in kinds:
            with self.subTest(namespace=kind):
                self.assertNotEqual(namespace(main_process, kind),
                                    namespace(app.process.pid, kind))
        with open(f"/proc/{main_process}/status", encoding="utf-8") as file:
            self.assertIn("Seccomp:\t2", file.read(), "a seccomp filter is in force")

        second = app.launch("--action=edit")
        self.assertEqual(second.wait(timeout=START_TIMEOUT), 0)
        second.stderr.close()
        self.web.wait_loaded("setup")
        processes = wait_for(lambda: len(web_processes(app)) == 2 and web_processes(app),
                             what="setup's web process")
        [setup_process] = [pid for pid in processes if pid != main_process]
        self.assertNotEqual(namespace(setup_process, "mnt"), namespace(app.process.pid, "mnt"))
        [answer] = self.web.run("setup", [{"command": "get_focus"}])
        self.assertEqual(answer["value"]["areas"], [{"name": "Write"}])


    def test_without_namespaces_pages_still_show_and_the_user_is_told_why_once(self):
        # A watcher with a tray host, so the only notice is the one under test.
        services = StandInServices(self, watcher="yes", wait_for=wait_for)
        # As in a container that forbids them: bubblewrap fails to make its namespaces.
        app = App(record=focus_record(["Write"]), setup_page=bridge_page("setup"))
        with open(os.path.join(app.home, "bin", "bwrap"), "w", encoding="utf-8") as file:
            file.write("#!/bin/sh\necho 'bwrap: No permissions to create new namespace' >&2\n"
                       "exit 1\n")
        os.chmod(os.path.join(app.home, "bin", "bwrap"), 0o755)
        app.start()
        self.addCleanup(app.remove)
        self.addCleanup(app.stop)
        self.web.wait_loaded("/today")
        [process] = web_processes(app)
        self.assertEqual(namespace(process, "mnt"), namespace(app.process.pid, "mnt"))
        # Standard error is not seen from a start at login: a notice says it too, with
        # what to do, and only once, though a second window starts another web process.
        why = ("bwrap cannot make its namespaces here: bwrap: No permissions to create new "
               "namespace; allow unprivileged user namespaces")
        [notice] = wait_for(lambda: [notice for notice in services.notices()
                                     if notice["summary"] == UNCONFINED_TITLE],
                            START_TIMEOUT, "the notice that pages run unconfined")
        self.assertIn(f"Quillora cannot confine its web pages: {why}", notice["body"])
        self.assertIn("then restart Quillora", notice["body"])
        second = app.launch("--action=edit")
        self.assertEqual(second.wait(timeout=START_TIMEOUT), 0)
        second.stderr.close()
        self.web.wait_loaded("setup")
        stderr = app.stop_and_read_stderr()
        self.assertEqual(stderr.count("web pages run without the engine's sandbox"), 1, stderr)
        self.assertIn(why, stderr)
        self.assertEqual([notice["summary"] for notice in services.notices()],
                         [UNCONFINED_TITLE])


class Crashes(AppTestCase, unittest.TestCase):
    def kill_main_process(self, app):
        [process] = wait_for(lambda: web_processes(app), what="main's web process")
        os.kill(process, signal.SIGKILL)
        wait_for(lambda: process not in web_processes(app), what="the web process gone")

    def test_a_window_never_shown_is_not_loaded_by_a_crash_but_when_first_shown(self):
        app = self.start_app(record=focus_record(["Write"]))
        self.web.wait_loaded("/today")
        # The overlay shares main's process but has never been shown.
        self.kill_main_process(app)
        self.web.wait_loaded("/today", count=2)
        time.sleep(1)  # a reload of the overlay would have been asked for with main's
        self.assertEqual(self.web.reports_of("/overlay/focus", "loaded"), [])
        app.open_overlay()
        self.web.wait_loaded("/overlay/focus")
        time.sleep(0.5)
        self.assertEqual(len(self.web.reports_of("/overlay/focus", "loaded")), 1)
        stderr = app.stop_and_read_stderr()
        self.assertEqual(stderr.count("the web process of `main` crashed"), 1, stderr)
        self.assertNotIn("the web process of `focus`", stderr)

    def test_a_killed_web_process_reloads_and_three_in_a_minute_show_our_page(self):
        app = self.start_app(record=focus_record(["Write"]))
        main = app.window(MAIN_TITLE)
        self.web.wait_loaded("/today")
        app.open_overlay()
        self.web.wait_loaded("/overlay/focus")

        # No input: each page comes back by itself (after 1 s, then 2 s).
        self.kill_main_process(app)
        self.web.wait_loaded("/today", count=2)
        self.web.wait_loaded("/overlay/focus", count=2)
        self.kill_main_process(app)
        self.web.wait_loaded("/today", count=3)

        # A third within the minute: the window stops reloading and says so.
        self.kill_main_process(app)
        wait_for(lambda: shows_page(main), START_TIMEOUT, "the app's own page in main")
        self.assertEqual(len(self.web.reports_of("/today", "loaded")), 3)
        click(main, primary_button(main))
        loaded = self.web.wait_loaded("/today", count=4)
        self.assertTrue(loaded["href"].endswith("/today"), loaded)
        self.assertTrue(is_mapped(main))

        stderr = app.stop_and_read_stderr()
        self.assertEqual(stderr.count("the web process of `main` was ended"), 0, stderr)
        self.assertIn("the web process of `main` crashed; its page reloads in 1 s", stderr)
        self.assertIn("the web process of `main` crashed three times within a minute", stderr)


if __name__ == "__main__":
    unittest.main()
