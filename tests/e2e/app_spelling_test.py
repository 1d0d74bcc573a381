"""Spell checking follows the user's languages, as the web engine finds dictionaries for
them: a language it has one for (English comes with the engine's dependencies) is taken
without a word; a language it has none for gets one line on standard error saying what
to install."""

import unittest

from app_harness import AppTestCase, focus_record

PAGE = "/today"


class Spelling(AppTestCase, unittest.TestCase):
    def stderr_with(self, language, loads):
        app = self.start_app(record=focus_record(["Write"]), env={"LANGUAGE": language})
        self.web.wait_loaded(PAGE, count=loads)
        return app.stop_and_read_stderr()

    def test_a_language_without_a_dictionary_is_reported_once(self):
        self.assertNotIn("spell-checking", self.stderr_with("en_US", 1))
        stderr = self.stderr_with("xx_YY", 2)
        self.assertEqual(stderr.count("no spell-checking dictionary for xx_YY"), 1, stderr)


if __name__ == "__main__":
    unittest.main()
