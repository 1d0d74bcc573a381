"""What a frame of another site can reach in the real app. The web app embeds other sites
(chat and help widgets, previews of pasted links), so such a frame is ordinary: a pop-up
it opens, even a blank one it fills itself, shows the strip naming the frame's site and
has that site first in its title, whatever the page calls itself; a frame that takes
`main` to a blank document leaves the strip up there, whose "Back to Quillora" returns to
the web app; and an address over 2 MiB loads nowhere, while a small one still loads in a
frame. The strip is read as a screen reader reads it, over AT-SPI."""

import time
import unittest
import urllib.parse

import accessibility
from app_harness import (BASE, MAIN_TITLE, OTHER, OTHER_HOST, AppTestCase, click,
                         focus_record, is_mapped, wait_for, window_title)

# What a look-alike writes into its blank window: our name, and a form asking for a password.
LOOK_ALIKE = ("<title>Quillora</title><h1>Your session has expired</h1>"
              "<form><input type=password name=password><button>Sign in</button></form>")
BACK = "Back to Quillora"


def reporting_data_address(name, padding=0):
    """A data: document that tells the test server it loaded, `padding` bytes longer."""
    html = ("<!doctype html><script>fetch('" + BASE + "/report?page=" + name +
            "&kind=loaded', {method: 'POST', mode: 'no-cors', body: JSON.stringify({href: location.href.slice(0, 30)})});</script>")
    return "data:text/html," + urllib.parse.quote(html) + "<!--" + "x" * padding + "-->"


class FrameOfAnotherSite(AppTestCase, unittest.TestCase):
    def setUp(self):
        accessibility.start_bus()  # before the app's bridge looks for it
        super().setUp()
        self.app = self.start_app(record=focus_record(["Write"]), env={"NO_AT_BRIDGE": "0"})
        self.web.wait_loaded("/today")
        self.window = self.app.window(MAIN_TITLE)
        # Most of the window, so that a click in its middle is the frame's.
        self.web.run("/today", [{"frame": f"{OTHER}/embed", "width": 1200, "height": 780}])
        self.web.wait_loaded("/embed")

    def shown(self, role, name):
        return accessibility.widget(self.app.process.pid, role, name)

    def click_in_frame(self, action):
        self.web.run("/embed", [{"arm": action}])
        click(self.window)

    def test_a_blank_pop_up_the_frame_fills_names_the_frames_site(self):
        before = self.app.windows()
        self.click_in_frame({"open": "about:blank", "name": "x",
                             "features": "width=700,height=500", "write": LOOK_ALIKE})
        [popup] = wait_for(lambda: [w for w in self.app.windows()
                                    if w not in before and is_mapped(w)], what="the pop-up")
        wait_for(lambda: self.shown("label", OTHER_HOST), what="the strip naming the frame's site")
        self.assertTrue(self.shown("push button", BACK))
        title = window_title(popup)
        self.assertTrue(title.startswith(OTHER_HOST), title)
        self.assertEqual(self.app.opened(), [])

    def test_main_taken_to_a_blank_document_keeps_the_strip_until_back(self):
        self.click_in_frame({"top": "about:blank"})
        back = wait_for(lambda: self.shown("push button", BACK),
                        what="the strip over the blank document")
        # The engine gives a blank document another site's frame sent the window to an
        # origin of its own: nobody's, so the strip can only name the address.
        self.assertTrue(self.shown("label", "about:blank"), "the strip names the document")
        back.do_action(0)
        self.web.wait_loaded("/today", count=2)
        wait_for(lambda: not self.shown("push button", BACK), what="the strip to go")

    def test_an_address_over_two_mebibytes_loads_nowhere(self):
        self.web.run("/today", [{"frame": reporting_data_address("huge", 2 * 1024 * 1024)},
                                {"frame": reporting_data_address("small", 1000)}])
        self.web.wait_loaded("small")
        time.sleep(1)  # the larger one was asked for first
        self.assertEqual(self.web.reports_of("huge", "loaded"), [])


if __name__ == "__main__":
    unittest.main()
