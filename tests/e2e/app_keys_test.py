"""A browser's keys in the web app's windows, pressed through the X server after a real
click has given the page the keyboard: reload (plain and past the cache), back and forward
(keys and the mouse's buttons), find in page with its bar, print with the system's dialog
(cancelled), Ctrl+W hiding the window as its close button does and Ctrl+Q quitting as the
tray's entry does. A page that handles a key itself keeps it, except Ctrl+W and Ctrl+Q.
A link's context menu opens it as a click would, or in the browser."""

import subprocess
import time
import unittest

import accessibility
from app_harness import (BASE, MAIN_TITLE, OPENER_INTERVAL, OTHER, START_TIMEOUT, AppTestCase,
                         click, focus_record, is_mapped, popup_menu_shown, press, wait_for,
                         windows_named)

PAGE = "/today"
LATER = "/later"  # another page of the web app
SETTLE = 1.5  # long enough for a reload or a navigation a key would have started


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "50", text], check=True, timeout=20)


def press_button(window, button):
    subprocess.run(["xdotool", "mousemove", "--window", str(window), "400", "300",
                    "click", str(button)], check=True, timeout=20)


class KeysWindow(AppTestCase):
    app_env = {}

    def setUp(self):
        super().setUp()
        self.app = self.start_app(record=focus_record(["Write", "Read"]), env=self.app_env)
        self.web.wait_loaded(PAGE)
        self.main = self.app.window(MAIN_TITLE)
        wait_for(lambda: is_mapped(self.main), what="main on screen")

    def give_page_the_keyboard(self, page=PAGE, hold=()):
        """Has `page` report its keys (handling those in `hold`), then clicks it: the click
        gives it the keyboard as a user's would, with no activation asked of anyone."""
        self.web.run(page, [{"keys": {"hold": list(hold)}}])
        click(self.main)
        wait_for(lambda: self.page_has_keyboard(page), what=f"{page} with the keyboard")

    def page_has_keyboard(self, page):
        before = len(self.web.reports_of(page, "key"))
        press("shift")
        time.sleep(0.2)
        return len(self.web.reports_of(page, "key")) > before

    def loads(self, page=PAGE):
        return len(self.web.reports_of(page, "loaded"))


class BrowserKeys(KeysWindow, unittest.TestCase):
    def test_reload_back_and_forward_by_key_and_button(self):
        self.give_page_the_keyboard()
        for number, keys in enumerate(["F5", "ctrl+r", "shift+F5", "ctrl+shift+r"], start=2):
            with self.subTest(keys=keys):
                press(keys)
                self.web.wait_loaded(PAGE, count=number)
                click(self.main)  # a reloaded page starts without the keyboard's focus
        reloads = self.loads()

        self.web.send(PAGE, [{"go": f"{BASE}{LATER}"}])
        self.web.wait_loaded(LATER)
        click(self.main)
        steps = [(("alt+Left",), PAGE, reloads + 1), (("alt+Right",), LATER, 2),
                 ((8,), PAGE, reloads + 2), ((9,), LATER, 3)]
        for (how,), page, count in steps:
            with self.subTest(how=how):
                if isinstance(how, int):
                    press_button(self.main, how)
                else:
                    press(how)
                self.web.wait_loaded(page, count=count)

    def test_a_page_keeps_the_keys_it_handles_but_not_ctrl_w(self):
        self.give_page_the_keyboard(hold=["f5", "ctrl+r", "ctrl+w"])
        press("F5")
        press("ctrl+r")
        wait_for(lambda: [k["key"] for k in self.web.reports_of(PAGE, "key") if k["held"]]
                 == ["f5", "ctrl+r"], what="the page to handle F5 and Ctrl+R")
        time.sleep(SETTLE)
        self.assertEqual(self.loads(), 1, "a key the page handled reloads nothing")

        press("ctrl+w")
        wait_for(lambda: not is_mapped(self.main), what="main hidden by Ctrl+W")
        self.assertNotIn("ctrl+w", [k["key"] for k in self.web.reports_of(PAGE, "key")])
        self.assertTrue(self.app.alive(), "Ctrl+W hides the window, as its close button does")

    def test_ctrl_q_quits_as_the_trays_entry_does(self):
        before = self.app.focus_file()
        self.give_page_the_keyboard(hold=["ctrl+q"])
        press("ctrl+q")
        self.assertEqual(self.app.process.wait(timeout=START_TIMEOUT), 0)
        self.assertEqual(self.app.focus_file(), before, "nothing lost")

    def test_print_and_the_context_menu(self):
        self.give_page_the_keyboard()
        press("ctrl+p")
        wait_for(lambda: windows_named("Print"), what="the print dialog")
        press("Escape")
        wait_for(lambda: not windows_named("Print"), what="the print dialog cancelled")
        self.assertTrue(self.app.alive())

        # The page's context menu ends with "Print…".
        click(self.main)
        self.open_context_menu()
        press("Up")
        press("Return")
        wait_for(lambda: windows_named("Print"), what="the print dialog from the context menu")
        press("Escape")
        wait_for(lambda: not windows_named("Print"), what="the print dialog cancelled again")

    def test_the_link_menu_opens_links_as_a_click_would(self):
        # A link's menu begins "Open Link", "Open Link in Browser"; chosen from the keyboard.
        cases = [(f"{OTHER}/elsewhere", "Open Link", "opener"),
                 (f"{BASE}{LATER}?browser", "Open Link in Browser", "opener"),
                 (f"{BASE}{LATER}", "Open Link", "window")]
        for link, item, where in cases:
            with self.subTest(item=item, link=link):
                opened = len(self.app.opened())
                time.sleep(OPENER_INTERVAL)
                self.web.run(PAGE, [{"arm": {"link": link}}])
                self.open_context_menu()
                press(*["Down"] * (1 if item == "Open Link" else 2), "Return")
                if where == "opener":
                    wait_for(lambda: self.app.opened()[opened:] == [f"1:{link}"],
                             what=f"{link} at the opener, have {self.app.opened()}")
                else:
                    self.web.wait_loaded(LATER)
                    self.assertEqual(len(self.app.opened()), opened)

    def open_context_menu(self):
        press_button(self.main, 3)
        wait_for(popup_menu_shown, what="the page's context menu")


class FindInPage(KeysWindow, unittest.TestCase):
    # The bar's widgets are read as a screen reader reads them.
    app_env = {"NO_AT_BRIDGE": "0"}

    def setUp(self):
        accessibility.start_bus()  # before the app's bridge looks for it
        super().setUp()

    def test_find_in_page_steps_through_matches_and_escape_gives_the_keyboard_back(self):
        text = "plum apple pear apple fig apple"
        self.web.run(PAGE, [{"text": text}])
        self.give_page_the_keyboard()
        press("ctrl+f")
        type_text("apple")
        wait_for(lambda: self.match_count() == "3 matches", what="the bar's count of 3 matches")
        first = wait_for(lambda: self.selected()["selected"].lower() == "apple" and
                         self.selected(), what="the first match selected")
        starts = [i for i in range(len(text)) if text.startswith("apple", i)]
        self.assertEqual(first["at"], starts[0])
        for keys, expected in [("Return", starts[1]), ("Return", starts[2]),
                               ("Return", starts[0]), ("shift+Return", starts[2]),
                               ("F3", starts[0])]:
            with self.subTest(keys=keys):
                press(keys)
                wait_for(lambda: self.selected()["at"] == expected,
                         what=f"the match at {expected} after {keys}")

        for word, count in [("pear", "1 match"), ("kiwi", "No matches"), ("APPLE", "3 matches")]:
            with self.subTest(word=word):
                press("ctrl+a")
                type_text(word)
                wait_for(lambda: self.match_count() == count, what=f"{count} for {word}")

        keys_before = len(self.web.reports_of(PAGE, "key"))
        press("Escape")
        press("x")
        wait_for(lambda: "x" in [k["key"] for k in self.web.reports_of(PAGE, "key")[keys_before:]],
                 what="the page with the keyboard again after Escape")

    def test_the_bars_buttons_are_named_for_a_screen_reader(self):
        self.give_page_the_keyboard()
        press("ctrl+f")
        bar = wait_for(self.find_bar, what="the find bar on screen")
        buttons = {name for role, name in map(accessibility.described,
                                              accessibility.children(bar))
                   if role == "push button"}
        self.assertEqual(buttons, {"Previous match", "Next match", "Close find bar"})

    def find_bar(self):
        """The bar as a screen reader finds it, by its text field; None while hidden."""
        field = accessibility.widget(self.app.process.pid, "text", "Find in page")
        return field.get_parent() if field is not None else None

    def match_count(self):
        """What the bar's label says of the matches; None while no bar is shown."""
        bar = self.find_bar()
        if bar is None:
            return None
        labels = [name for role, name in map(accessibility.described, accessibility.children(bar))
                  if role == "label"]
        return labels[0] if labels else None

    def selected(self):
        return self.web.run(PAGE, [{"selection": True}])[0]



if __name__ == "__main__":
    unittest.main()
