"""Staying signed in: the web app's cookies outlive a Quit and a new start, while a
frame of another site gets no cookies of its own."""

import unittest

from app_harness import OTHER, OTHER_HOST, App, focus_record, wait_for
from tray_app_test import TrayTestCase

SESSION = "session=signed-in"
THIRTY_DAYS = 30 * 24 * 3600


class StayingSignedIn(TrayTestCase, unittest.TestCase):
    def cookies_sent(self, host, path):
        with self.web.lock:
            return [cookie for h, p, cookie in self.web.cookies if h == host and p == path]

    def test_a_cookie_set_on_one_start_is_sent_on_the_next(self):
        self.web.set_cookies[("127.0.0.1", "/today")] = (
            f"{SESSION}; Max-Age={THIRTY_DAYS}; Path=/; HttpOnly; SameSite=Lax")
        client = self.start(focus_record(["Write"]))
        self.web.wait_loaded("/today")
        client.click(client.id_of_label("Quit Quillora"))
        self.assertEqual(self.app.process.wait(timeout=20), 0)

        again = App(home=self.app.home)
        self.addCleanup(again.stop)
        again.start()
        self.web.wait_loaded("/today", count=2)
        self.assertEqual(self.cookies_sent("127.0.0.1", "/today"), [None, SESSION])

    def test_a_frame_of_another_site_keeps_no_cookies(self):
        self.web.set_cookies[(OTHER_HOST, "/embed")] = (
            f"tracker=1; Max-Age={THIRTY_DAYS}; Path=/; SameSite=None; Secure")
        self.web.set_cookies[(OTHER_HOST, "/embed-plain")] = f"tracker=2; Max-Age={THIRTY_DAYS}"
        self.start(focus_record(["Write"]))
        self.web.wait_loaded("/today")
        for path in ("/embed", "/embed-plain"):
            self.web.run("/today", [{"frame": OTHER + path}])
            self.web.wait_loaded(path)
            self.web.run("/today", [{"frame": OTHER + path}])
            self.web.wait_loaded(path, count=2)
            self.assertEqual(self.cookies_sent(OTHER_HOST, path), [None, None])


if __name__ == "__main__":
    unittest.main()
