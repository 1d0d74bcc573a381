"""The command bridge: what pages may call, decided by where the page comes from."""

import json
import time
import unittest

from app_harness import (BASE, MAIN_TITLE, SETUP_TITLE, SEVEN_COMMANDS, AppTestCase, activate,
                         bridge_page, click, focus_record, is_mapped, wait_for)

REFUSED = "not allowed: the calling page has no permission for it"


class RemotePage(AppTestCase, unittest.TestCase):
    """The web app's windows hold no grants, so they get no bridge at all: neither the
    page-global object nor the message handler behind it."""

    def test_the_web_app_has_no_bridge_and_nothing_changes(self):
        app = self.start_app(record=focus_record(["Write", "Review"], current=1))
        before = app.focus_file()
        loaded = self.web.wait_loaded("/today")
        self.assertEqual(loaded["bridge"], "undefined")

        builtins = [{"command": name, "args": {}} for name in
                    ("shell:window.title", "shell:app.name", "shell:window.hide")]
        results = self.web.run("/today", SEVEN_COMMANDS + builtins)
        self.assertEqual([r["command"] for r in results],
                         [step["command"] for step in SEVEN_COMMANDS + builtins])
        for result in results:
            with self.subTest(command=result["command"]):
                self.assertEqual((result["ok"], result["error"]), (False, "no bridge"))
        # Past the page-global object, straight to the handler: there is none.
        [posted] = self.web.run("/today", [{
            "post": "quillora",
            "message": {"command": "set_focus_areas", "args": {"names": ["Remote"]}}}])
        self.assertEqual(posted, {"posted": False})
        self.assertEqual(app.focus_file(), before)
        self.assertTrue(is_mapped(app.window(MAIN_TITLE)), "main stays on screen")

    def test_the_bridge_object_is_in_the_main_frame_only(self):
        self.start_app(record=focus_record(["Write"]))
        self.web.wait_loaded("/today")
        self.web.run("/today", [{"frame": "/in-a-frame"}])
        self.assertEqual(self.web.wait_loaded("/in-a-frame")["bridge"], "undefined")

    def test_the_overlay_has_no_bridge_either(self):
        self.start_app(record=focus_record(["Write"])).open_overlay()
        self.web.wait_loaded("/overlay/focus")
        [result] = self.web.run("/overlay/focus",
                                [{"command": "set_stay_on_top", "args": {"enabled": False}}])
        self.assertEqual(result["error"], "no bridge")
        [posted] = self.web.run("/overlay/focus", [{"post": "quillora", "message": {}}])
        self.assertEqual(posted, {"posted": False})


class LocalPage(AppTestCase, unittest.TestCase):
    """The test build's local bridge page, loaded in `setup` in place of the setup page."""

    def setUp(self):
        super().setUp()
        self.app = self.start_app(setup_page=bridge_page("setup"))
        self.setup_window = self.app.window(SETUP_TITLE)
        loaded = self.web.wait_loaded("setup")
        self.assertTrue(loaded["href"].startswith("quillora://localhost/e2e/bridge.html"))

    def test_the_seven_commands_succeed(self):
        self.assertIsNone(self.app.focus_file())
        wait_for(lambda: is_mapped(self.setup_window), what="setup on screen (no areas)")
        results = self.web.run("setup", SEVEN_COMMANDS)
        for result in results:
            self.assertTrue(result["ok"], result)
        values = {r["command"]: r["value"] for r in results}
        self.assertEqual(values["get_focus"], {"areas": [], "current": 0, "rotate": True})
        self.assertEqual(values["set_focus_areas"], {
            "areas": [{"name": "Write"}, {"name": "Review"}], "current": 0, "rotate": False})
        self.assertIsNone(values["close_setup"])
        self.assertIs(values["stay_on_top"], True)
        # Saved from the writer's thread, a moment after the command has answered.
        wait_for(lambda: self.app.focus_file() is not None
                 and json.loads(self.app.focus_file()) == values["set_focus_areas"],
                 what="the areas in the focus file")
        wait_for(lambda: not is_mapped(self.setup_window), what="close_setup to hide setup")

    def test_setup_shows_only_local_pages_and_hands_links_out(self):
        # A remote page never gets into `setup`: the link the user clicks goes to the opener,
        # unrequested, and the local page stays.
        wait_for(lambda: is_mapped(self.setup_window), what="setup on screen (no areas)")
        activate(self.setup_window)
        self.web.run("setup", [{"arm": {"link": f"{BASE}/remote-in-setup"}}])
        click(self.setup_window)
        opened = wait_for(lambda: self.app.opened(), what="the link at the opener")
        self.assertEqual(opened, [f"1:{BASE}/remote-in-setup"])
        [where] = self.web.run("setup", [{"where": True}])
        self.assertTrue(where["href"].startswith("quillora://localhost/e2e/bridge.html"), where)
        self.assertNotIn("/remote-in-setup", self.web.requests)

    def test_a_remote_page_framed_by_a_local_page_cannot_reach_the_bridge(self):
        # The view shows a local page, but the caller is the remote page in its frame.
        self.web.run("setup", [{"frame": f"{BASE}/framed-in-setup"}])
        self.web.wait_loaded("/framed-in-setup")
        [result] = self.web.run("/framed-in-setup", [{
            "post": "quillora",
            "message": {"command": "set_focus_areas", "args": {"names": ["Framed"]}}}])
        self.assertNotIn("value", result, "the framed remote page was answered")
        self.assertIsNone(self.app.focus_file())

    def test_granted_builtins_answer_and_window_changes_are_refused(self):
        calls = ["shell:window.title", "shell:window.inner_size", "shell:window.is_visible",
                 "shell:app.name", "shell:app.version", "shell:window.hide", "shell:window.close",
                 "shell:window.is_fullscreen", "shell:window.set_always_on_top"]
        results = self.web.run("setup", [{"command": name} for name in calls])
        answers = {r["command"]: r.get("value", r.get("error")) for r in results}
        self.assertEqual(answers["shell:window.title"], "My focus right now")
        self.assertEqual(answers["shell:window.inner_size"], {"width": 420, "height": 560})
        self.assertIs(answers["shell:window.is_visible"], True)
        self.assertEqual(answers["shell:app.name"], "Quillora")
        self.assertEqual(answers["shell:app.version"], "0.4.0")
        for refused in ("shell:window.hide", "shell:window.close",
                        "shell:window.set_always_on_top"):
            self.assertEqual(answers[refused], f"{refused} {REFUSED}")
        # Granted by the policy but not offered by this shell.
        self.assertEqual(answers["shell:window.is_fullscreen"],
                         "shell:window.is_fullscreen is not supported by this shell")
        self.assertTrue(is_mapped(self.setup_window), "the refused hide and close did nothing")

    def test_a_message_over_64_kib_is_refused_unread(self):
        # Both with an argument set_rotate refuses; only the call under 64 KiB is read far
        # enough to say so.
        under, over = self.web.run("setup", [
            {"command": "set_rotate", "args": {"rotate": "x" * (60 * 1024)}},
            {"command": "set_rotate", "args": {"rotate": "x" * (64 * 1024)}},
        ])
        self.assertIn("`rotate`", under["error"])
        self.assertEqual(over["error"], "page call too large")
        # A real call still goes through afterwards.
        [focus] = self.web.run("setup", [{"command": "get_focus"}])
        self.assertTrue(focus["ok"], focus)

    def test_unknown_commands_and_bad_arguments_get_the_shells_errors(self):
        before = self.app.focus_file()
        results = self.web.run("setup", [
            {"command": "get_focus "},
            {"command": "Get_focus"},
            {"command": "set_rotate", "args": {}},
            {"command": "select_area", "args": {"index": -1}},
            {"command": "set_focus_areas", "args": {"names": [1]}},
            {"command": "get_focus", "args": [1, 2]},
        ])
        errors = [r["error"] for r in results]
        self.assertEqual(errors[0], "command get_focus  not found")
        self.assertEqual(errors[1], "command Get_focus not found")
        self.assertIn("`rotate`", errors[2])
        self.assertIn("`set_rotate`", errors[2])
        self.assertIn("`index`", errors[3])
        self.assertIn("`names`", errors[4])
        self.assertIn("`args`", errors[5])
        self.assertTrue(all(r["type"] == "string" for r in results), results)
        self.assertEqual(self.app.focus_file(), before)


if __name__ == "__main__":
    unittest.main()
