"""The web app's notifications on the desktop, through a stand-in notification server on
the private session bus: the web app's own pages find the permission granted and are told
so when they ask, with a click or without; their notifications arrive with the app's name
and icon; a click on one brings its window back and runs the page's click handler; a
page's close withdraws it. Frames of other sites and
every other permission are refused, each kind reported once on standard error."""

import subprocess
import time
import unittest

from app_harness import (IDENTIFIER, MAIN_TITLE, OTHER, START_TIMEOUT, AppTestCase, click,
                         close_with_window_manager, focus_record, is_mapped, wait_for)
from desktop_services import StandInServices

PAGE = "/today"  # main's page, the bridge runner, named by its path


class WebNotifications(AppTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        # A watcher with a tray host, so the app has no notice of its own to give.
        self.services = StandInServices(self, watcher="yes", wait_for=wait_for)
        self.app = self.start_app(record=focus_record(["Write"]))
        self.web.wait_loaded(PAGE)

    def ask_with_a_click(self, page):
        """The page asks for the notification permission as the user clicks it (WebKit
        turns down a page that asks on its own) and reports the answer."""
        self.web.run(page, [{"arm": {"permission": True}}])
        click(self.app.window(MAIN_TITLE))
        return wait_for(lambda: self.web.reports_of(page, "permission"),
                        what=f"{page}'s answer")

    def test_the_web_app_notifies_and_a_click_comes_back_to_its_page(self):
        self.assertEqual(self.web.run(PAGE, [{"permission": True}]), [{"permission": "granted"}])
        # Asked with no click (as pages ask on load), in both forms, and with one.
        self.assertEqual(self.web.run(PAGE, [{"ask": True}]),
                         [{"asked": {"callback": "granted", "promise": "granted"}}])
        self.assertEqual(self.ask_with_a_click(PAGE), [{"permission": "granted"}])

        self.web.run(PAGE, [{"notify": {"title": "Focus done", "body": "Time for a break"}}])
        [notice] = wait_for(self.services.notices, what="the notification")
        self.assertEqual((notice["summary"], notice["body"]), ("Focus done", "Time for a break"))
        self.assertEqual(notice["desktop_entry"], IDENTIFIER)
        self.assertIn(IDENTIFIER, (notice["icon"], notice["image_path"]), notice)
        self.assertIn("default", notice["actions"])

        # The user has put main away, then clicks the notification.
        main = self.app.window(MAIN_TITLE)
        subprocess.run(["xdotool", "windowunmap", "--sync", str(main)], check=True, timeout=20)
        self.services.click(notice["id"])
        wait_for(lambda: self.web.reports_of(PAGE, "clicked"), what="the page's click handler")
        self.assertEqual(self.web.reports_of(PAGE, "clicked"), [{"title": "Focus done"}])
        wait_for(lambda: is_mapped(main), what="main back on screen")

        # One the page withdraws before anyone clicks it (a clicked one the server has
        # closed already).
        self.web.run(PAGE, [{"notify": {"title": "Break over", "body": ""}}])
        second = wait_for(lambda: self.services.notices()[1:], what="the second one")[0]
        self.web.run(PAGE, [{"close_notification": True}])
        wait_for(lambda: {"call": "CloseNotification", "id": second["id"]}
                 in self.services.calls(), what="the notification withdrawn")

    def test_at_most_ten_a_minute_reach_the_desktop(self):
        self.web.run(PAGE, [{"notify": {"title": f"Note {n}", "body": ""}} for n in range(12)])
        wait_for(lambda: len(self.services.notices()) >= 10, what="ten notifications")
        # The page has had its answers; anything past ten would have arrived by now too.
        self.web.run(PAGE, [{"where": True}])
        self.assertEqual([notice["summary"] for notice in self.services.notices()],
                         [f"Note {n}" for n in range(10)])
        stderr = self.app.stop_and_read_stderr()
        self.assertEqual(stderr.count("sent more than 10 notifications a minute"), 1, stderr)

    def test_other_sites_and_other_permissions_are_refused_and_reported_once(self):
        # A frame of another site over most of main, so a click on main lands in it.
        self.web.run(PAGE, [{"frame": f"{OTHER}/elsewhere?name=frame", "width": 1200,
                             "height": 700}])
        self.web.wait_loaded("frame")
        self.assertEqual(self.web.run("frame", [{"permission": True}]),
                         [{"permission": "default"}])
        self.assertEqual(self.web.run("frame", [{"ask": True}]),
                         [{"asked": {"callback": "denied", "promise": "denied"}}])
        self.assertEqual(self.ask_with_a_click("frame"), [{"permission": "denied"}])

        # Twice: both refused (PERMISSION_DENIED is 1), one line for both.
        results = self.web.run(PAGE, [{"locate": True}, {"locate": True}], timeout=START_TIMEOUT)
        self.assertEqual(results, [{"located": False, "code": 1}] * 2)
        stderr = self.app.stop_and_read_stderr()
        self.assertEqual(stderr.count("refused a page's request for location"), 1, stderr)
        self.assertEqual(self.services.notices(), [])


class PutAway(AppTestCase, unittest.TestCase):
    """Every window hidden past the moment the app gives memory back: the page goes on
    running (it polls the test server for its steps), notifies, and comes back."""

    def test_a_page_hidden_past_the_memory_release_runs_notifies_and_comes_back(self):
        services = StandInServices(self, watcher="yes", wait_for=wait_for)
        app = self.start_app(record=focus_record(["Write"]),
                             env={"QUILLORA_E2E_IDLE_MEMORY_MS": "300"})
        self.web.wait_loaded(PAGE)
        main = app.window(MAIN_TITLE)
        close_with_window_manager(main)
        wait_for(lambda: not is_mapped(main), what="main hidden")
        time.sleep(2)  # well past the release
        self.web.run(PAGE, [{"notify": {"title": "Still here", "body": ""}}])
        [notice] = wait_for(services.notices, what="the hidden page's notification")
        self.assertEqual(notice["summary"], "Still here")
        second = app.launch("--action=open")
        self.assertEqual(second.wait(timeout=START_TIMEOUT), 0)
        second.stderr.close()
        wait_for(lambda: is_mapped(main), what="main back on screen")
        [where] = self.web.run(PAGE, [{"where": True}])
        self.assertTrue(where["href"].endswith(PAGE), where)
        self.assertEqual(len(self.web.reports_of(PAGE, "loaded")), 1, "the page was not reloaded")


if __name__ == "__main__":
    unittest.main()
