"""Signing in as in a browser, in the real app: the web app on 127.0.0.1 and a stand-in
identity provider on 127.0.0.2. A sign-in the web app starts (its own link that the
server redirects to the provider, a script's navigation) stays in `main`, with a native
strip above the page that names the provider's host while its page is up, and goes when
the flow comes back; its "Back to Quillora" button returns to the web app. A link the
user clicks to the provider's unrelated page still goes to the system opener, without a
request from inside the app; a host the build lists as a sign-in host (127.0.0.3 in the
test build) is kept on a click. A page of another site gets no bridge, notifications or
downloads. HTTP authentication asks in the engine's dialog, as a browser does. A
window.open with a width or height from the user's click opens a small
window of ours, whose page hands its result to window.opener and closes itself; at most
two at a time, and a window.open without them, or without a click, never opens one.
Set SIGN_IN_SCREENSHOT_DIR to keep a screenshot of `main` with the strip."""

import os
import subprocess
import time
import unittest

from app_harness import (BASE, MAIN_TITLE, OTHER, OTHER_HOST, PORT, AppTestCase, click,
                         focus_record, is_mapped, wait_for, window_title)

SIGN_IN_HOST = "127.0.0.3"  # listed in the test build's QUILLORA_SIGN_IN_HOSTS
SIGN_IN = f"http://{SIGN_IN_HOST}:{PORT}"


def keep_screenshot(window, name):
    folder = os.environ.get("SIGN_IN_SCREENSHOT_DIR")
    if folder:
        subprocess.run(["import", "-window", str(window), os.path.join(folder, name)],
                       check=True)


def window_width(window):
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                              capture_output=True, text=True, check=True).stdout
    return int(dict(line.split("=") for line in geometry.split())["WIDTH"])


class SignInCase(AppTestCase):
    web_hosts = ("127.0.0.1", OTHER_HOST, SIGN_IN_HOST)

    def setUp(self):
        super().setUp()
        self.app = self.start_app(record=focus_record(["Write"]))
        self.web.wait_loaded("/today")
        self.window = self.app.window(MAIN_TITLE)
        self.page_height = self.viewport("/today")["height"]

    def viewport(self, page):
        return self.web.run(page, [{"viewport": True}])[0]

    def click_armed(self, page, action):
        # Near the corner: a pop-up stands centred on its opener.
        self.web.run(page, [{"arm": action}])
        click(self.window, (10, 10, 110, 110))

    def strip_height(self, page):
        """How much of the window the strip takes from `page`: none while it is hidden."""
        return self.page_height - self.viewport(page)["height"]

    def strip_shown(self, page):
        """Waits for the strip over `page` and returns its height: the page hears of it
        once the window has been laid out again, a moment after the load."""
        return wait_for(lambda: (height := self.strip_height(page)) > 20 and height,
                        what=f"the strip over {page}")

    def strip_gone(self, page):
        wait_for(lambda: self.strip_height(page) == 0, what=f"{page} without the strip")



class SignIn(SignInCase, unittest.TestCase):
    def test_a_redirect_sign_in_stays_in_the_window_and_the_strip_comes_and_goes(self):
        self.web.redirects[("127.0.0.1", "/auth/start")] = f"{OTHER}/authorize?state=s1"
        self.web.set_cookies[(OTHER_HOST, "/authorize")] = "idp=known; Path=/; HttpOnly"
        self.web.set_cookies[("127.0.0.1", "/auth/callback")] = "session=in; Path=/; HttpOnly"
        # The web app's own link, which its server sends on to the provider.
        self.click_armed("/today", {"link": f"{BASE}/auth/start"})
        self.assertEqual(self.web.wait_loaded("/authorize")["href"],
                         f"{OTHER}/authorize?state=s1")
        self.strip_shown("/authorize")
        keep_screenshot(self.window, "sign-in-strip.png")
        # The provider sends the window back by script, with the code.
        self.web.send("/authorize", [{"go": f"{BASE}/auth/callback?code=1"}])
        self.assertEqual(self.web.wait_loaded("/auth/callback")["href"],
                         f"{BASE}/auth/callback?code=1")
        self.strip_gone("/auth/callback")
        self.assertEqual(self.app.opened(), [], "nothing reached the system opener")
        # The provider's cookie was kept as first-party: a second sign-in sends it.
        self.web.send("/auth/callback", [{"go": f"{OTHER}/authorize?state=s2"}])
        self.web.wait_loaded("/authorize", count=2)
        with self.web.lock:
            sent = [cookie for host, path, cookie in self.web.cookies
                    if host == OTHER_HOST and path == "/authorize"]
        self.assertEqual(sent, [None, "idp=known"])

    def test_back_to_quillora_returns_to_the_web_app(self):
        self.web.send("/today", [{"go": f"{OTHER}/login"}])
        self.web.wait_loaded("/login")
        strip = self.strip_shown("/login")
        # The button sits at the strip's right end.
        width = window_width(self.window)
        click(self.window, (width - 90, 0, width - 10, strip))
        wait_for(lambda: self.web.run("/today", [{"where": True}])[0]["href"] == f"{BASE}/today",
                 what="the web app's page again")
        self.strip_gone("/today")
        self.assertEqual(self.app.opened(), [])

    def test_a_link_to_another_site_still_leaves_once_without_a_request(self):
        self.click_armed("/today", {"link": f"{OTHER}/unrelated"})
        wait_for(lambda: self.app.opened(), what="the opener's run")
        time.sleep(0.5)
        self.assertEqual(self.app.opened(), [f"1:{OTHER}/unrelated"])
        self.assertFalse(self.web.requested(OTHER_HOST, "/unrelated"))
        self.strip_gone("/today")

    def test_a_sign_in_host_of_the_build_setting_is_kept_on_a_click(self):
        self.click_armed("/today", {"link": f"{SIGN_IN}/sso"})
        self.assertEqual(self.web.wait_loaded("/sso")["href"], f"{SIGN_IN}/sso")
        self.strip_shown("/sso")
        self.assertEqual(self.app.opened(), [])

    def test_a_page_of_another_site_gets_no_bridge_notifications_or_downloads(self):
        self.web.send("/today", [{"go": f"{OTHER}/login"}])
        self.assertEqual(self.web.wait_loaded("/login")["bridge"], "undefined")
        self.assertNotEqual(self.web.run("/login", [{"permission": True}])[0]["permission"],
                            "granted")
        self.assertEqual(self.web.run("/login", [{"ask": True}]),
                         [{"asked": {"callback": "denied", "promise": "denied"}}])
        self.web.run("/login", [{"notify": {"title": "From the provider", "body": "x"}}])
        self.web.run("/login", [{"downloads": {"blob": "a,b", "name": "codes.csv", "count": 1}}])
        time.sleep(1)
        self.assertEqual(self.web.reports_of("/login", "shown"), [])
        stderr = self.app.stop_and_read_stderr()
        self.assertIn("cancelled a download while the window shows another site", stderr)

    def test_http_authentication_of_the_web_app_asks_in_a_dialog(self):
        self.web.basic_auth["/protected"] = ("ada", "s3cret")
        self.web.send("/today", [{"go": f"{BASE}/protected"}])
        wait_for(lambda: self.web.requested("127.0.0.1", "/protected"), what="the challenge")
        time.sleep(1)  # the dialog is up, its user name field focused
        # On the dialog's heading, which takes no input: the window gets the keyboard.
        width = window_width(self.window)
        click(self.window, (width // 2 - 5, self.page_height // 2 - 125,
                            width // 2 + 5, self.page_height // 2 - 115))
        subprocess.run(["xdotool", "type", "--delay", "40", "ada"], check=True)
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        subprocess.run(["xdotool", "type", "--delay", "40", "s3cret"], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        self.assertEqual(self.web.wait_loaded("/protected", timeout=20)["href"],
                         f"{BASE}/protected")
        self.assertEqual(self.app.opened(), [])


class PopUps(SignInCase, unittest.TestCase):
    POPUP = "width=500,height=600"

    def new_windows(self, before):
        return [w for w in self.app.windows() if w not in before and is_mapped(w)]

    def test_a_sign_in_pop_up_opens_in_the_app_and_hands_its_result_to_its_opener(self):
        before = self.app.windows()
        self.click_armed("/today", {"open": f"{OTHER}/popup-signin", "name": "signin",
                                    "features": self.POPUP})
        self.assertEqual(self.web.wait_loaded("/popup-signin")["href"], f"{OTHER}/popup-signin")
        popup = wait_for(lambda: self.new_windows(before), what="the pop-up window")
        self.assertEqual(len(popup), 1)
        # Its title says whose page it is before what the page calls itself.
        wait_for(lambda: window_title(popup[0]) == f"{OTHER_HOST} — bridge runner",
                 what=f"the pop-up's title, {window_title(popup[0])!r} so far")
        # As tall as it asked, less the strip that names the provider.
        height = self.web.run("/popup-signin", [{"viewport": True}])[0]["height"]
        self.assertLess(height, 600 - 20)
        self.assertEqual(self.web.run("/popup-signin", [{"to_opener": {"code": "42"}}])[0],
                         {"posted": True})
        message = wait_for(lambda: self.web.reports_of("/today", "message"),
                           what="the result at the opener")
        self.assertEqual(message, [{"data": {"code": "42"}, "origin": OTHER}])
        self.web.run("/popup-signin", [{"close_self": True}])
        wait_for(lambda: not is_mapped(popup[0]), what="the pop-up to close")
        self.assertEqual(self.app.opened(), [])
        self.strip_gone("/today")

    def test_at_most_two_pop_ups_and_plain_or_scripted_opens_never_make_one(self):
        before = self.app.windows()
        # A plain window.open the user clicked is a tab: the browser's.
        self.click_armed("/today", {"open": f"{OTHER}/tab"})
        wait_for(lambda: self.app.opened(), what="the opener's run")
        for name in ("one", "two", "three"):
            time.sleep(1.1)  # a window hands out one address a second
            self.click_armed("/today", {"open": f"{OTHER}/popup-{name}", "name": name,
                                        "features": self.POPUP})
        self.web.wait_loaded("/popup-two")
        wait_for(lambda: len(self.new_windows(before)) == 2, what="two pop-ups")
        # The third goes to the browser.
        wait_for(lambda: len(self.app.opened()) == 2, what="two opener runs")
        self.assertEqual(self.app.opened(), [f"1:{OTHER}/tab", f"1:{OTHER}/popup-three"])
        # A script's window.open without a click gets nothing at all.
        self.web.run("/today", [{"open": f"{OTHER}/scripted"}])
        time.sleep(1)
        self.assertEqual(len(self.new_windows(before)), 2)
        self.assertEqual(len(self.app.opened()), 2)
        # Not one of them was asked of the provider from inside the app.
        for page in ("/tab", "/popup-three", "/scripted"):
            self.assertFalse(self.web.requested(OTHER_HOST, page), page)

if __name__ == "__main__":
    unittest.main()
