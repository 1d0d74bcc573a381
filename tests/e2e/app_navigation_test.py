"""Where the web app's windows go, in the real app: frames from any host load in place;
top-level links to other sites the user clicks go to the system opener (a stand-in
xdg-open that records its arguments) without a request from inside the app, and the
window stays; a script's navigation to another site stays in the window, as in a
browser's tab, and what a script asks for never reaches the opener; only http, https, mailto and tel
addresses ever do, mail and phone links cut to their plain parts, and a frame reaches it
only with a mail or phone link the user clicked. A top-level data: document is refused
and one of the web app's blob: documents stays."""

import os
import time
import unittest
import urllib.parse

from app_harness import (BASE, MAIN_TITLE, OPENER_INTERVAL, OTHER, OTHER_HOST, AppTestCase,
                         child_processes, click, focus_record, is_mapped, wait_for)


def threads(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


NO_GESTURE = "window main: not opening an address a page asked for without"


def reporting_document(name):
    """A page that reports that it loaded, and where, to the test server."""
    return ("<!doctype html><p>" + name + "</p><script>fetch('" + BASE + "/report?page=" +
            name + "&kind=loaded', {method: 'POST', mode: 'no-cors', body: " +
            "JSON.stringify({href: location.href})});</script>")


def data_address(html):
    return "data:text/html," + urllib.parse.quote(html)


class WebAppWindow(AppTestCase):
    def setUp(self):
        super().setUp()
        self.app = self.start_app(record=focus_record(["Write"]), env=self.app_env())
        self.web.wait_loaded("/today")

    def app_env(self):
        return {}

    def where(self):
        return self.web.run("/today", [{"where": True}])[0]["href"]

    def opened_after(self, count):
        return wait_for(lambda: len(self.app.opened()) >= count and self.app.opened(),
                        what=f"{count} xdg-open run(s), got {self.app.opened()}")

    def click_armed(self, action):
        """Arms the page with `action` and clicks it as a user would."""
        self.web.run("/today", [{"arm": action}])
        click(self.app.window(MAIN_TITLE))

    def clicked_open(self, action, count):
        """Clicks `action` once the window may open again, and waits for the opener's
        `count`th run; returns every run so far."""
        time.sleep(OPENER_INTERVAL)
        self.click_armed(action)
        return self.opened_after(count)

    def assert_nothing_else_opened(self, sentinel):
        """Things that must not reach the opener have had their chance once a later
        sentinel the user clicks has arrived: then the sentinel is all there is."""
        self.assertEqual(self.clicked_open({"link": sentinel}, 1), [f"1:{sentinel}"])
        time.sleep(0.5)
        self.assertEqual(self.app.opened(), [f"1:{sentinel}"])


class Frames(WebAppWindow, unittest.TestCase):
    def test_frames_of_other_hosts_load_in_place_and_reach_nothing(self):
        self.web.run("/today", [{"frame": f"{OTHER}/embed"},
                                {"frame": "https://elsewhere.example/widget"}])
        loaded = self.web.wait_loaded("/embed")
        self.assertEqual(loaded["href"], f"{OTHER}/embed")
        self.assertEqual(loaded["bridge"], "undefined", "frames get no bridge")
        # The frame navigates itself: to mail and an application scheme nothing happens;
        # a page of its own host loads in the frame.
        self.web.run("/embed", [{"go": "mailto:someone@example.com"}])
        self.web.run("/embed", [{"go": "steam://run/1"}])
        time.sleep(1)  # both have been tried
        self.web.send("/embed", [{"go": f"{OTHER}/embed-next"}])
        self.assertEqual(self.web.wait_loaded("/embed-next")["href"], f"{OTHER}/embed-next")
        self.assertEqual(self.where(), f"{BASE}/today")
        self.assertEqual(self.web.requests.count("/today"), 1, "the page was not reloaded")
        self.assert_nothing_else_opened(f"{OTHER}/sentinel")

    def test_a_top_level_navigation_and_a_frame_navigation_to_one_host_differ(self):
        self.web.run("/today", [{"frame": f"{OTHER}/in-a-frame"}])
        self.web.wait_loaded("/in-a-frame")
        self.click_armed({"link": f"{OTHER}/at-the-top"})
        self.assertEqual(self.opened_after(1), [f"1:{OTHER}/at-the-top"])
        # The frame's page was fetched; the top-level one never was, from inside the app.
        self.assertTrue(self.web.requested(OTHER_HOST, "/in-a-frame"))
        self.assertFalse(self.web.requested(OTHER_HOST, "/at-the-top"))
        self.assertEqual(self.where(), f"{BASE}/today")

    def test_a_frame_hands_out_only_mail_and_phone_links_the_user_clicks(self):
        self.web.run("/today", [{"frame": f"{OTHER}/clickable", "width": 1200, "height": 780}])
        self.web.wait_loaded("/clickable")
        window = self.app.window(MAIN_TITLE)
        for link in ("steam://run/1", "mailto:someone@example.com"):
            self.web.run("/clickable", [{"arm": {"link": link}}])
            click(window)
        self.assertEqual(self.opened_after(1), ["1:mailto:someone@example.com"])
        time.sleep(0.5)
        self.assertEqual(len(self.app.opened()), 1)


class TopLevel(WebAppWindow, unittest.TestCase):
    def test_a_click_on_a_link_to_another_host_opens_the_browser_and_the_page_stays(self):
        self.click_armed({"link": "http://elsewhere.test/path?q=1 2#frag"})
        self.assertEqual(self.opened_after(1), ["1:http://elsewhere.test/path?q=1%202#frag"])
        self.assertEqual(self.where(), f"{BASE}/today")
        self.assertEqual(self.web.requests.count("/today"), 1, "the page was not reloaded")

    def test_a_scripts_click_on_a_link_to_another_site_without_the_user_goes_nowhere(self):
        # The page's own click(), not the user's: neither the browser nor the window goes.
        self.web.run("/today", [{"link": f"{OTHER}/scripted-click"}])
        self.assert_nothing_else_opened(f"{OTHER}/sentinel")
        self.assertEqual(self.web.reports_of("/scripted-click", "loaded"), [])
        self.assertEqual(self.where(), f"{BASE}/today")

    def test_addresses_of_the_web_app_stay_in_the_window(self):
        self.web.send("/today", [{"link": f"{BASE}/elsewhere-in-app"}])
        self.web.wait_loaded("/elsewhere-in-app")
        self.assertEqual(self.app.opened(), [])
        self.assertTrue(is_mapped(self.app.window(MAIN_TITLE)))

    def test_only_web_mail_and_phone_addresses_reach_the_opener(self):
        for refused in ("steam://run/1", "file:///etc/passwd", "smb://server/share",
                        "quillora://localhost/index.html", "steam://run/2"):
            self.web.run("/today", [{"go": refused}])
        self.click_armed({"link": "steam://run/3"})
        # Mail and phone links the user clicks go out with only their plain parts.
        self.assertEqual(
            self.clicked_open(
                {"link": "mailto:team@example.com?subject=Hi&attach=/etc/passwd&body=B"}, 1),
            ["1:mailto:team@example.com?subject=Hi&body=B"])
        self.assertEqual(self.clicked_open({"link": "tel:+442079460000;ext=12?x=1"}, 2),
                         ["1:mailto:team@example.com?subject=Hi&body=B", "1:tel:+442079460000"])
        self.assertEqual(self.where(), f"{BASE}/today")
        self.assertEqual(self.web.requests.count("/today"), 1, "the page was not reloaded")
        # The engine itself keeps remote pages from files and the app's own pages; the other
        # schemes are refused by the app, which says so once.
        stderr = self.app.stop_and_read_stderr()
        for scheme in ("steam", "smb"):
            self.assertEqual(stderr.count(f"not opening {scheme}: addresses"), 1, stderr)

    def test_a_remote_page_cannot_load_the_apps_own_pages(self):
        self.web.run("/today", [{"frame": "quillora://localhost/e2e/bridge.html?name=framed"},
                                {"go": "quillora://localhost/e2e/bridge.html?name=top"}])
        self.assert_nothing_else_opened(f"{OTHER}/sentinel")
        self.assertEqual(self.web.reports_of("framed", "loaded"), [])
        self.assertEqual(self.web.reports_of("top", "loaded"), [])

    def test_new_windows_go_to_the_opener_and_in_page_kinds_go_nowhere(self):
        windows_before = sorted(self.app.windows())
        # Even an address of the web app itself: the window never multiplies.
        self.clicked_open({"open": f"{BASE}/today?again"}, 1)
        self.clicked_open({"link": "https://elsewhere.test/a", "target": "_blank"}, 2)
        for action in ({"open": "about:blank"}, {"open": "data:text/html,<p>hi</p>"},
                       {"open_blob": True}):
            self.click_armed(action)
        opened = self.clicked_open({"open": "https://elsewhere.test/b"}, 3)
        self.assertEqual(opened, [f"1:{BASE}/today?again", "1:https://elsewhere.test/a",
                                  "1:https://elsewhere.test/b"])
        time.sleep(1)  # a window made by mistake would show by now
        self.assertEqual(sorted(self.app.windows()), windows_before)
        self.assertEqual(len(self.app.opened()), 3)
        self.assertEqual(self.where(), f"{BASE}/today")

    def test_a_page_cannot_open_windows_without_the_user(self):
        self.web.run("/today", [{"open": "https://elsewhere.test/popup"}])
        self.assert_nothing_else_opened(f"{OTHER}/sentinel")

    def test_a_scripts_navigation_to_another_site_stays_in_the_window_as_in_a_tab(self):
        # A hundred, 15 ms apart: the first takes the window to the other site (a flow the
        # page began, such as a sign-in), which ends the loop with its document.
        self.web.send("/today", [{"loop": {"to": f"{OTHER}/loop", "count": 100, "every": 15}}])
        self.assertTrue(self.web.wait_loaded("/loop")["href"].startswith(f"{OTHER}/loop?"))
        # None reached the opener; a link the user clicks there to a third site does, once.
        self.web.run("/loop", [{"arm": {"link": "http://elsewhere.test/clicked"}}])
        click(self.app.window(MAIN_TITLE))
        self.assertEqual(self.opened_after(1), ["1:http://elsewhere.test/clicked"])
        time.sleep(0.5)
        self.assertEqual(len(self.app.opened()), 1)
        stderr = self.app.stop_and_read_stderr()
        self.assertNotIn(NO_GESTURE, stderr)


class InPageDocuments(WebAppWindow, unittest.TestCase):
    def test_a_top_level_data_document_is_refused_and_a_frames_loads(self):
        self.web.run("/today", [{"frame": data_address(reporting_document("data-frame"))}])
        self.assertTrue(self.web.wait_loaded("data-frame")["href"].startswith("data:"))
        # By script, and by the user's click.
        self.web.send("/today", [{"go": data_address(reporting_document("data-top"))}])
        time.sleep(1)
        self.click_armed({"link": data_address(reporting_document("data-clicked"))})
        self.assert_nothing_else_opened(f"{OTHER}/sentinel")
        self.assertEqual(self.web.reports_of("data-top", "loaded"), [])
        self.assertEqual(self.web.reports_of("data-clicked", "loaded"), [])
        self.assertEqual(self.where(), f"{BASE}/today")
        self.assertEqual(self.web.requests.count("/today"), 1, "the page was not reloaded")

    def test_a_blob_document_of_the_web_app_stays_at_the_top(self):
        self.web.send("/today", [{"go_blob": reporting_document("blob-top")}])
        href = self.web.wait_loaded("blob-top")["href"]
        self.assertTrue(href.startswith(f"blob:{BASE}/"), href)
        self.assertEqual(self.app.opened(), [])


class OpenerChildren(WebAppWindow, unittest.TestCase):
    def app_env(self):
        # Each opener lingers, as one that starts a browser does: longer than the clicks
        # below take, so that they all run at once.
        return {"QUILLORA_E2E_OPENER_SECONDS": "15"}

    def test_openers_still_running_leave_no_threads_or_zombies(self):
        pid = self.app.process.pid
        before = threads(pid)
        for i in range(6):
            self.clicked_open({"link": f"{OTHER}/clicked?{i}"}, i + 1)
        self.assertEqual(self.app.opened(), [f"1:{OTHER}/clicked?{i}" for i in range(6)])
        # The openers are still running: no thread waits for any of them.
        self.assertLessEqual(threads(pid), before + 3)
        # Once they end, the main loop has reaped every one.
        wait_for(lambda: not [c for c in child_processes(pid)
                              if c[1] == "xdg-open" or c[2] == "Z"],
                 60, "the openers to end and be reaped")
        self.assertEqual(self.where(), f"{BASE}/today")


if __name__ == "__main__":
    unittest.main()
