"""The setup page (dist/index.html) in the real web engine, against a stand-in for the
shell's page bridge that records every call and can fail or hold any of them. Keys and
clicks are real X input, so maxlength and key handling are the engine's own.

Usage: desktop-session -- /usr/bin/python3 pages_setup_test.py PATH/TO/dist/index.html
Set PAGES_SCREENSHOT_DIR to keep screenshots of the page in light and dark."""

import json
import os
import pathlib
import sys
import unittest

from pages_support import Gtk, PageWindow, Timeout, pump_for, pump_until, set_dark

PAGE_URI = None  # set from the command line
WINDOW = None

HINT_READY = "Return for the next \u00b7 Ctrl+Return to save"
HINT_OUTSIDE = "Not running inside the app."
EMPTY_RECORD = {"areas": [], "current": 0, "rotate": True}


def record(*names):
    return {"areas": [{"name": name} for name in names], "current": 0, "rotate": True}


def stand_in(focus=None, fail=(), hold=(), shape="full"):
    """The shell's window.__QUILLORA__ as a page script. `shape` leaves out parts of it:
    "none" (no interface), "no-core", "no-invoke", "not-function"."""
    config = json.dumps({"focus": focus if focus is not None else EMPTY_RECORD,
                         "fail": list(fail), "hold": list(hold)})
    return f"""(() => {{
  const config = {config};
  const standIn = {{ calls: [], held: {{}} }};
  window.__standIn = standIn;
  function invoke(command, args) {{
    standIn.calls.push({{ command, args: args === undefined ? null : JSON.parse(JSON.stringify(args)) }});
    const answer = command === "close_setup" ? null : config.focus;
    if (config.hold.includes(command)) {{
      return new Promise((resolve, reject) => {{
        standIn.held[command] = {{ resolve: () => resolve(answer), reject: () => reject("held call failed") }};
      }});
    }}
    if (config.fail.includes(command)) return Promise.reject(command + " failed");
    return Promise.resolve(answer);
  }}
  const shape = {json.dumps(shape)};
  if (shape === "none") return;
  if (shape === "no-core") {{ window.__QUILLORA__ = {{}}; return; }}
  if (shape === "no-invoke") {{ window.__QUILLORA__ = {{ core: {{}} }}; return; }}
  if (shape === "not-function") {{ window.__QUILLORA__ = {{ core: {{ invoke: "invoke" }} }}; return; }}
  window.__QUILLORA__ = {{ core: {{ invoke }} }};
}})();"""


def open_page(**bridge):
    WINDOW.set_scripts(stand_in(**bridge))
    WINDOW.load(PAGE_URI)
    WINDOW.activate()


def wait_ready():
    WINDOW.wait_js(f"document.getElementById('hint').textContent === {json.dumps(HINT_READY)}")


def calls():
    return WINDOW.js("window.__standIn.calls")


def commands():
    return [call["command"] for call in calls()]


def values():
    return WINDOW.js("[...document.querySelectorAll('#rows input')].map(f => f.value)")


def notes():
    return WINDOW.js("[...document.querySelectorAll('#rows .note')].map(n => n.textContent)")


def focused_row():
    """1-based row of the focused field, 0 when no field has the focus."""
    return WINDOW.js(
        "[...document.querySelectorAll('#rows input')].indexOf(document.activeElement) + 1")


def hint():
    return WINDOW.js("document.getElementById('hint').textContent")


def saved_names():
    return [call["args"]["names"] for call in calls() if call["command"] == "set_focus_areas"]


class FirstOpening(unittest.TestCase):
    def test_five_empty_rows_with_the_example_focus_and_hint(self):
        open_page()
        wait_ready()
        rows = WINDOW.js("""[...document.querySelectorAll('#rows > li')].map(li => {
            const f = li.querySelector('input');
            return { number: li.querySelector('.num').textContent, value: f.value,
                     type: f.type, maxLength: f.maxLength, label: f.getAttribute('aria-label'),
                     autocomplete: f.getAttribute('autocomplete'), spellcheck: f.spellcheck,
                     placeholder: f.placeholder, note: li.querySelector('.note').textContent,
                     over: f.dataset.over };
        })""")
        self.assertEqual(len(rows), 5)
        for index, row in enumerate(rows, start=1):
            with self.subTest(row=index):
                self.assertEqual(row["number"], str(index))
                self.assertEqual(row["value"], "")
                self.assertEqual(row["type"], "text")
                self.assertEqual(row["maxLength"], 32)
                self.assertEqual(row["label"], f"Focus area {index}")
                self.assertEqual(row["autocomplete"], "off")
                self.assertFalse(row["spellcheck"])
                self.assertEqual(row["note"], "")
                self.assertEqual(row["over"], "false")
                if index == 1:
                    self.assertRegex(row["placeholder"], r"^e\.g\. \S")
                else:
                    self.assertEqual(row["placeholder"], "")
        self.assertEqual(focused_row(), 1)
        self.assertEqual(hint(), HINT_READY)
        self.assertEqual(calls(), [{"command": "get_focus", "args": None}])
        # Typing goes straight into row 1, without a click.
        WINDOW.type("Writing")
        self.assertEqual(values()[0], "Writing")

    def test_document_outline(self):
        open_page()
        wait_ready()
        outline = WINDOW.js("""({
            lang: document.documentElement.lang, charset: document.characterSet,
            viewport: document.querySelector('meta[name=viewport]').content,
            title: document.title,
            heading: document.querySelector('header h1').textContent,
            line: document.querySelector('header p').textContent,
            list: document.getElementById('rows').tagName,
            buttons: [...document.querySelectorAll('footer button')].map(b => [b.id, b.textContent, b.className]),
            drag: document.querySelector('header').hasAttribute('data-drag-region'),
        })""")
        self.assertEqual(outline, {
            "lang": "en", "charset": "UTF-8",
            "viewport": "width=device-width, initial-scale=1",
            "title": "My focus right now", "heading": "My focus right now",
            "line": "Up to five. They stay in your menu bar while you work.",
            "list": "OL",
            "buttons": [["cancel", "Cancel", ""], ["save", "Save", "primary"]],
            "drag": True,
        })

    def test_seven_stored_areas_show_five_and_save_those_five(self):
        names = [f"Area {n}" for n in range(1, 8)]
        open_page(focus=record(*names))
        wait_ready()
        self.assertEqual(values(), names[:5])
        WINDOW.click("#save")
        WINDOW.wait_js("window.__standIn.calls.length === 3")
        self.assertEqual(commands(), ["get_focus", "set_focus_areas", "close_setup"])
        self.assertEqual(saved_names(), [names[:5]])
        self.assertIsNone(calls()[2]["args"])

    def test_record_without_areas_gives_empty_rows(self):
        open_page(focus={"current": 0, "rotate": True})
        wait_ready()
        self.assertEqual(values(), [""] * 5)


class MarginNote(unittest.TestCase):
    def test_typing_past_the_bar_budget_shows_the_note_and_deleting_removes_it(self):
        open_page()
        wait_ready()
        WINDOW.type("x" * 24)
        self.assertEqual(notes(), [""] * 5)
        WINDOW.type("y")
        self.assertEqual(notes()[0], "cut in bar")
        self.assertEqual(WINDOW.js("document.querySelector('#rows input').dataset.over"), "true")
        WINDOW.keys("BackSpace")
        self.assertEqual(notes()[0], "")
        self.assertEqual(WINDOW.js("document.querySelector('#rows input').dataset.over"), "false")

    def test_counts_code_points_after_trimming(self):
        cases = {
            "  " + "a" * 24 + "  ": "",           # surrounding spaces are not counted
            "a" * 25: "cut in bar",
            "\U0001F600" * 24: "",               # 48 UTF-16 units, 24 characters
            "\U0001F600" * 25: "cut in bar",
            "\u00e9" * 24 + " x": "cut in bar",  # inner spaces count
            "\t" + "b" * 24 + "\u00a0": "",      # any white space trims
        }
        # Trimming follows Unicode White_Space, as the program's: U+0085 is white space,
        # U+FEFF is not.
        more = {"\u0085" + "c" * 24 + "\u3000": "", "\ufeff" + "d" * 24: "cut in bar"}
        open_page(focus=record(*list(cases)[:5]))
        wait_ready()
        self.assertEqual(notes(), list(cases.values())[:5])
        # The last case by editing a row, which measures again.
        last = list(cases)[5]
        WINDOW.run(f"""const f = document.querySelectorAll('#rows input')[4];
                      f.value = {json.dumps(last)}; f.dispatchEvent(new Event('input'));""")
        self.assertEqual(notes()[4], cases[last])
        self.assertEqual(WINDOW.js("document.querySelectorAll('#rows input')[0].dataset.over"),
                         "false")
        open_page(focus=record(*more))
        wait_ready()
        self.assertEqual(notes()[:2], list(more.values()))
        self.assertEqual(WINDOW.js("document.querySelectorAll('#rows input')[1].dataset.over"),
                         "true")


class Keys(unittest.TestCase):
    def test_return_moves_down_rows_one_to_four_without_saving(self):
        open_page()
        wait_ready()
        for row in range(1, 5):
            self.assertEqual(focused_row(), row)
            WINDOW.keys("Return")
        self.assertEqual(focused_row(), 5)
        pump_for(0.3)
        self.assertEqual(commands(), ["get_focus"])

    def test_return_in_row_five_saves_and_closes(self):
        open_page()
        wait_ready()
        WINDOW.keys("Return", "Return", "Return", "Return")
        WINDOW.type("Last")
        WINDOW.keys("Return")
        WINDOW.wait_js("window.__standIn.calls.length === 3")
        self.assertEqual(commands(), ["get_focus", "set_focus_areas", "close_setup"])
        self.assertEqual(saved_names(), [["", "", "", "", "Last"]])

    def test_command_or_control_return_saves_from_any_row(self):
        for chord in ("super+Return", "ctrl+Return"):
            with self.subTest(chord=chord):
                open_page()
                wait_ready()
                WINDOW.type("First")
                WINDOW.keys(chord)
                WINDOW.wait_js("window.__standIn.calls.length === 3")
                self.assertEqual(saved_names(), [["First", "", "", "", ""]])
                self.assertEqual(commands()[-1], "close_setup")

    def test_names_are_sent_trimmed_of_unicode_white_space(self):
        names = ["\u0085Deep work\u2003", "\ufeffBOM", " \u00a0 "]
        open_page(focus=record(*names))
        wait_ready()
        WINDOW.keys("ctrl+Return")
        WINDOW.wait_js("window.__standIn.calls.length === 3")
        self.assertEqual(saved_names(), [["Deep work", "\ufeffBOM", "", "", ""]])

    def test_gap_between_rows_is_sent_and_kept_in_the_rows(self):
        open_page()
        wait_ready()
        WINDOW.type("  A ")
        WINDOW.keys("Return", "Return")
        WINDOW.type("B")
        WINDOW.keys("ctrl+Return")
        WINDOW.wait_js("window.__standIn.calls.length === 3")
        self.assertEqual(saved_names(), [["A", "", "B", "", ""]])
        # The page keeps what the user typed; only the stored list closes the gap.
        self.assertEqual(values(), ["  A ", "", "B", "", ""])

    def test_escape_cancels_and_the_text_stays(self):
        open_page()
        wait_ready()
        WINDOW.keys("Return", "Return")
        WINDOW.type("Draft")
        WINDOW.keys("Escape")
        WINDOW.wait_js("window.__standIn.calls.length === 2")
        self.assertEqual(commands(), ["get_focus", "close_setup"])
        self.assertEqual(values(), ["", "", "Draft", "", ""])

    def test_a_field_refuses_a_33rd_character(self):
        open_page()
        wait_ready()
        WINDOW.type("abcdefghijklmnopqrstuvwxyz0123456789")
        # Keys reach the web process after xdotool ends; a busy machine delays them.
        WINDOW.wait_js("document.querySelector('#rows input').value.length >= 32")
        pump_for(0.5)
        self.assertEqual(values()[0], "abcdefghijklmnopqrstuvwxyz012345")

    def test_a_longer_stored_name_is_shown_whole_and_sent_whole(self):
        long_name = "A stored name that runs well past thirty-two characters"
        open_page(focus=record(long_name))
        wait_ready()
        self.assertEqual(values()[0], long_name)
        self.assertEqual(notes()[0], "cut in bar")
        WINDOW.keys("ctrl+Return")
        WINDOW.wait_js("window.__standIn.calls.length === 3")
        # The native side cuts it to 32 characters.
        self.assertEqual(saved_names(), [[long_name, "", "", "", ""]])

    def test_keys_on_a_button_get_no_special_handling(self):
        open_page()
        wait_ready()
        WINDOW.run("document.getElementById('cancel').focus()")
        WINDOW.keys("Escape")
        pump_for(0.3)
        self.assertEqual(commands(), ["get_focus"])


class Failures(unittest.TestCase):
    def test_outside_the_app_shows_the_note_and_buttons_do_nothing(self):
        for shape in ("none", "no-core", "no-invoke", "not-function"):
            with self.subTest(shape=shape):
                open_page(shape=shape)
                WINDOW.wait_js(f"document.getElementById('hint').textContent === {json.dumps(HINT_OUTSIDE)}")
                self.assertEqual(values(), [""] * 5)
                self.assertEqual(focused_row(), 1)
                WINDOW.type("Still typed")
                WINDOW.keys("ctrl+Return", "Escape")
                WINDOW.click("#save")
                WINDOW.click("#cancel")
                self.assertEqual(calls(), [])
                self.assertEqual(values()[0], "Still typed")
                self.assertEqual(hint(), HINT_OUTSIDE)

    def test_get_focus_failing_stops_start_up(self):
        open_page(fail=["get_focus"])
        WINDOW.wait_js("window.__standIn.calls.length === 1")
        pump_for(0.3)
        self.assertEqual(WINDOW.js("document.querySelectorAll('#rows > li').length"), 0)
        self.assertEqual(hint(), "")
        # Saving without rows would store an empty list: Save does nothing, Cancel closes.
        WINDOW.click("#save")
        pump_for(0.3)
        self.assertEqual(commands(), ["get_focus"])
        WINDOW.click("#cancel")
        WINDOW.wait_js("window.__standIn.calls.length === 2")
        self.assertEqual(commands(), ["get_focus", "close_setup"])

    def test_set_focus_areas_failing_keeps_the_window_open(self):
        open_page(fail=["set_focus_areas"])
        wait_ready()
        WINDOW.type("Kept")
        WINDOW.keys("ctrl+Return")
        WINDOW.wait_js("window.__standIn.calls.length === 2")
        pump_for(0.3)
        self.assertEqual(commands(), ["get_focus", "set_focus_areas"])
        self.assertEqual(values(), ["Kept", "", "", "", ""])
        self.assertEqual(hint(), HINT_READY)

    def test_close_setup_failing_is_not_reported_and_the_page_goes_on(self):
        open_page(fail=["close_setup"])
        wait_ready()
        WINDOW.keys("Escape")
        WINDOW.wait_js("window.__standIn.calls.length === 2")
        pump_for(0.2)
        self.assertEqual(hint(), HINT_READY)
        WINDOW.keys("ctrl+Return")
        WINDOW.wait_js("window.__standIn.calls.length === 4")
        self.assertEqual(commands(), ["get_focus", "close_setup", "set_focus_areas", "close_setup"])

    def test_save_waits_for_the_store_before_closing(self):
        open_page(hold=["set_focus_areas"])
        wait_ready()
        WINDOW.keys("ctrl+Return")
        WINDOW.wait_js("window.__standIn.calls.length === 2")
        pump_for(0.3)
        self.assertEqual(commands(), ["get_focus", "set_focus_areas"])
        # A second save while the first is pending does not overtake it.
        WINDOW.click("#save")
        pump_for(0.2)
        self.assertEqual(commands(), ["get_focus", "set_focus_areas"])
        WINDOW.run("window.__standIn.held.set_focus_areas.resolve()")
        WINDOW.wait_js("window.__standIn.calls.length === 3")
        self.assertEqual(commands()[2], "close_setup")

    def test_rows_appear_only_after_get_focus_answers(self):
        open_page(hold=["get_focus"])
        WINDOW.wait_js("window.__standIn.calls.length === 1")
        pump_for(0.2)
        self.assertEqual(WINDOW.js("document.querySelectorAll('#rows > li').length"), 0)
        self.assertEqual(hint(), "")
        WINDOW.click("#save")  # nothing to save yet
        pump_for(0.2)
        self.assertEqual(commands(), ["get_focus"])
        WINDOW.run("window.__standIn.held.get_focus.resolve()")
        wait_ready()
        self.assertEqual(WINDOW.js("document.querySelectorAll('#rows > li').length"), 5)


class Styling(unittest.TestCase):
    """Values a screenshot cannot pin down; the rest is checked by looking at them."""

    def style(self, selector, *properties):
        props = json.dumps(properties)
        return WINDOW.js(f"""(() => {{
            const s = getComputedStyle(document.querySelector({json.dumps(selector)}));
            return Object.fromEntries({props}.map(p => [p, s.getPropertyValue(p)]));
        }})()""")

    def eased_style(self, selector, *properties, until):
        """The values once the focus ring has eased in: `until` holds and the ring is whole.
        Frames come late on a loaded machine, so a transition's end is waited for, not
        timed. Returns the last values read, for the checks to report, if that never comes."""
        read = {}

        def settled():
            read.update(self.style(selector, *properties))
            return until(read) and "0px 0px 0px 3px" in read.get("box-shadow", "")

        try:
            pump_until(settled, what=f"the eased style of {selector}")
        except Timeout:
            pass
        return read

    def check_scheme(self, dark, background, ink, accent, strong_line):
        set_dark(dark)
        try:
            open_page(focus=record("An area name that is too long for the bar"))
            wait_ready()
            self.assertEqual(self.style("body", "background-color", "color"),
                             {"background-color": background, "color": ink})
            WINDOW.keys("Return")  # row 2 has the focus: accent border and ring
            ring = self.eased_style("#rows li:nth-child(2) input", "border-top-color",
                                    "box-shadow", until=lambda s: s["border-top-color"] == accent)
            self.assertEqual(ring["border-top-color"], accent)
            self.assertIn("0px 0px 0px 3px", ring["box-shadow"])
            WINDOW.keys("shift+Tab")  # the over-budget row keeps the strong line, ring shows
            over = self.eased_style("#rows li:nth-child(1) input", "border-top-color",
                                    "box-shadow",
                                    until=lambda s: s["border-top-color"] == strong_line)
            self.assertEqual(over["border-top-color"], strong_line)
            self.assertIn("0px 0px 0px 3px", over["box-shadow"])
            self.assertEqual(
                self.style("header", "-webkit-user-select")["-webkit-user-select"], "none")
            self.assertEqual(
                self.style("#rows input", "-webkit-user-select")["-webkit-user-select"], "text")
            shots = os.environ.get("PAGES_SCREENSHOT_DIR")
            if shots:
                open_page(focus=record("Deep work", "Reviewing the quarterly roadmap", "Inbox"))
                wait_ready()
                WINDOW.keys("Return", "Return", "Return")
                WINDOW.type("Writ")
                WINDOW.screenshot(os.path.join(shots, f"setup-{'dark' if dark else 'light'}.png"))
        finally:
            set_dark(False)

    def test_light_scheme(self):
        self.check_scheme(False, "rgb(247, 246, 243)", "rgb(30, 29, 26)",
                          "rgb(175, 53, 108)", "rgb(201, 199, 191)")

    def test_dark_scheme(self):
        self.check_scheme(True, "rgb(26, 25, 23)", "rgb(239, 238, 235)",
                          "rgb(194, 71, 124)", "rgb(85, 83, 79)")

    def test_changes_are_eased_unless_the_system_asks_for_reduced_motion(self):
        settings = Gtk.Settings.get_default()
        for animations, duration in ((True, "0.1s"), (False, "0s")):
            with self.subTest(animations=animations):
                settings.set_property("gtk-enable-animations", animations)
                try:
                    open_page()
                    wait_ready()
                    self.assertEqual(WINDOW.js(
                        "matchMedia('(prefers-reduced-motion: reduce)').matches"), not animations)
                    field = self.style("#rows input", "transition-duration")
                    button = self.style("#save", "transition-duration")
                    self.assertEqual(field["transition-duration"], f"{duration}, {duration}")
                    self.assertEqual(button["transition-duration"], duration)
                finally:
                    settings.set_property("gtk-enable-animations", True)

def main():
    global PAGE_URI, WINDOW
    PAGE_URI = pathlib.Path(sys.argv.pop(1)).resolve().as_uri()
    WINDOW = PageWindow("My focus right now")
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
