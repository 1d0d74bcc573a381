"""The offline-notice script in the real web engine: the script text comes from the
program's own builder (pages_notice_script), is injected at document start in the main
frame as the shell does, and judges documents served by a local HTTP server.

Usage: desktop-session -- /usr/bin/python3 pages_notice_test.py PATH/TO/pages_notice_script
Set PAGES_SCREENSHOT_DIR to keep screenshots of the notice in light and dark."""

import http.server
import json
import os
import subprocess
import sys
import threading
import unittest

from pages_support import PageWindow, pump_for, set_dark

SCRIPT_BUILDER = None  # set from the command line
WINDOW = None
SERVER = None

DOCUMENTS = {
    "/today": ("text/html", "<!doctype html><title>Today</title><h1>Today</h1>"),
    "/start": ("text/html", "<!doctype html><title>Start</title><p>Start page</p>"),
    "/empty": ("text/html", ""),
    "/spaces": ("text/html", "<!doctype html><html><head></head><body> \n\t\u00a0 </body></html>"),
    "/script": ("text/html", "<!doctype html><body><script>/* renders nothing */</script></body>"),
    "/text": ("text/html", "<!doctype html><body><p>Hello</p></body>"),
    "/unrendered": ("text/html", '<!doctype html><body><p style="display:none">hidden</p></body>'),
    "/late-script": ("text/html",
                     "<!doctype html><body></body><script>addEventListener('load', () =>"
                     " document.body.append('rendered late'))</script>"),
    # The page's own style hides the notice, so a second check still finds the page empty and
    # draws again: only draw's own guard keeps it to one notice.
    "/hides-notice": ("text/html",
                      "<!doctype html><style>body > div { display: none !important }</style><body>"),
    "/xml": ("application/xml", '<?xml version="1.0"?><root><item/></root>'),
    "/deep/path/empty": ("text/html", ""),
}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):  # noqa: N802 -- the name http.server calls
        content_type, body = DOCUMENTS.get(self.path.split("?")[0], ("text/plain", "not found"))
        data = body.encode("utf-8")
        self.send_response(200 if self.path.split("?")[0] in DOCUMENTS else 404)
        self.send_header("Content-Type", f"{content_type}; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *_):
        pass


def url(path):
    return f"http://127.0.0.1:{SERVER.server_port}{path}"


def app_url():
    return url("/today")


def notice_script(address):
    return subprocess.run([SCRIPT_BUILDER, address], check=True, capture_output=True,
                          text=True).stdout


def with_notice_script():
    WINDOW.set_scripts(notice_script(app_url()))


def notice_state():
    return WINDOW.js("""(() => {
        const notice = document.getElementById('ql-offline');
        const root = document.documentElement;
        return {
            marker: root.getAttribute('data-ql-offline'),
            notices: document.querySelectorAll('#ql-offline').length,
            styles: [...document.querySelectorAll('style')]
                .filter(s => s.textContent.includes('#ql-offline')).length,
            parent: notice && notice.parentElement.tagName,
            box: notice && [...notice.children].map(c => [c.tagName, c.className, c.getAttribute('role')]),
            heading: notice && notice.querySelector('h1').textContent,
            text: notice && notice.querySelector('p').textContent,
            address: notice && notice.querySelector('.addr').textContent,
            addressElements: notice && notice.querySelector('.addr').children.length,
            buttons: notice && [...notice.querySelectorAll('.row button')]
                .map(b => [b.id, b.className, b.textContent]),
        };
    })()""")


def assert_no_notice(test):
    state = notice_state()
    test.assertIsNone(state["marker"])
    test.assertEqual(state["notices"], 0)
    test.assertEqual(state["styles"], 0)


class WhichDocumentsGetTheNotice(unittest.TestCase):
    def test_documents(self):
        with_notice_script()
        cases = {
            "/empty": True,
            "/spaces": True,
            "/unrendered": True,     # only rendered text counts
            "/script": False,        # any script means an app that is starting
            "/late-script": False,
            "/text": False,
        }
        for path, covered in cases.items():
            with self.subTest(path=path):
                WINDOW.load(url(path))
                if covered:
                    WINDOW.wait_js("document.getElementById('ql-offline') !== null")
                    state = notice_state()
                    self.assertEqual(state["marker"], "")
                    self.assertEqual(state["notices"], 1)
                    self.assertEqual(state["styles"], 1)
                    self.assertEqual(state["address"], app_url())
                else:
                    pump_for(0.4)
                    assert_no_notice(self)

    def test_the_notice_tree(self):
        with_notice_script()
        WINDOW.load(url("/empty"))
        WINDOW.wait_js("document.getElementById('ql-offline') !== null")
        self.assertEqual(notice_state(), {
            "marker": "", "notices": 1, "styles": 1, "parent": "BODY",
            "box": [["DIV", "box", "alert"]],
            "heading": "Quillora is not responding",
            "text": "The app reached the server but it sent nothing back. This is the service, "
                    "not your computer, so it is usually over in a few minutes.",
            "address": app_url(), "addressElements": 0,
            "buttons": [["ql-retry", "primary", "Try again"], ["ql-open", "", "Open in browser"]],
        })
        self.assertEqual(WINDOW.js("document.head.lastElementChild.tagName"), "STYLE")
        order = WINDOW.js("""[...document.querySelector('#ql-offline .box').children]
            .map(c => c.tagName + (c.className ? '.' + c.className : ''))""")
        self.assertEqual(order, ["H1", "P", "DIV.addr", "DIV.row"])

    def test_a_document_without_a_body_is_left_as_it_is(self):
        with_notice_script()
        WINDOW.load(url("/xml"))
        pump_for(0.4)
        self.assertEqual(WINDOW.js("document.body"), None)
        self.assertEqual(WINDOW.js("document.documentElement.outerHTML"), "<root><item/></root>")
        self.assertIsNone(WINDOW.js("document.documentElement.getAttribute('data-ql-offline')"))

    def test_running_after_the_load_checks_at_once(self):
        WINDOW.set_scripts()
        WINDOW.load(url("/empty"))
        self.assertEqual(WINDOW.js("document.readyState"), "complete")
        assert_no_notice(self)
        WINDOW.run(notice_script(app_url()))
        # No load event comes any more: the notice must be there as soon as the script ran.
        self.assertEqual(notice_state()["notices"], 1)

    def test_a_second_run_in_the_same_document_changes_nothing(self):
        script = notice_script(app_url())
        WINDOW.set_scripts(script, script)
        for path in ("/empty", "/hides-notice"):
            with self.subTest(path=path):
                WINDOW.load(url(path))
                WINDOW.wait_js("document.getElementById('ql-offline') !== null")
                pump_for(0.2)
                before = WINDOW.js("document.documentElement.outerHTML")
                WINDOW.run("dispatchEvent(new Event('load'))")
                WINDOW.run(script)
                self.assertEqual(WINDOW.js("document.documentElement.outerHTML"), before)
                state = notice_state()
                self.assertEqual((state["notices"], state["styles"]), (1, 1))

    def test_the_address_literal_survives_any_text(self):
        address = 'http://x/"q"\\path</script>\u2028\n\t\x01caf\u00e9'
        WINDOW.set_scripts()
        WINDOW.load(url("/empty"))
        WINDOW.run(notice_script(address))
        self.assertEqual(notice_state()["address"], address)


class Buttons(unittest.TestCase):
    def setUp(self):
        # A view of its own, so the history holds only this test's documents.
        global WINDOW
        WINDOW.close()
        WINDOW = PageWindow("Quillora", width=760, height=520)

    def test_try_again_loads_the_main_address_without_a_history_entry(self):
        with_notice_script()
        WINDOW.load(url("/start"))
        WINDOW.load(url("/deep/path/empty"))
        WINDOW.wait_js("document.getElementById('ql-offline') !== null")
        self.assertEqual(WINDOW.js("history.length"), 2)
        WINDOW.activate()
        before = WINDOW.loads_finished
        WINDOW.click("#ql-retry")
        WINDOW.wait_for_load(before)
        self.assertEqual(WINDOW.view.get_uri(), app_url())
        pump_for(0.3)
        assert_no_notice(self)
        self.assertEqual(WINDOW.js("history.length"), 2)
        history = WINDOW.view.get_back_forward_list()
        self.assertEqual([item.get_uri() for item in history.get_back_list()], [url("/start")])
        self.assertEqual(history.get_forward_list(), [])

    def test_open_in_browser_asks_for_a_new_browsing_context(self):
        with_notice_script()
        WINDOW.load(url("/empty"))
        WINDOW.wait_js("document.getElementById('ql-offline') !== null")
        WINDOW.activate()
        WINDOW.new_window_requests.clear()
        WINDOW.click("#ql-open")
        pump_for(0.3)
        self.assertEqual(WINDOW.new_window_requests, [app_url()])
        self.assertEqual(WINDOW.view.get_uri(), url("/empty"))


class Styling(unittest.TestCase):
    def style(self, selector, *properties):
        return WINDOW.js(f"""(() => {{
            const s = getComputedStyle(document.querySelector({json.dumps(selector)}));
            return {json.dumps(properties)}.map(p => s.getPropertyValue(p));
        }})()""")

    def check_scheme(self, dark, colours):
        set_dark(dark)
        try:
            with_notice_script()
            WINDOW.load(url("/empty"))
            WINDOW.wait_js("document.getElementById('ql-offline') !== null")
            for selector, expected in colours.items():
                with self.subTest(selector=selector):
                    self.assertEqual(self.style(selector, "background-color", "color",
                                                "border-top-color")[:len(expected)], expected)
            covered = WINDOW.js("""(() => {
                const r = document.getElementById('ql-offline').getBoundingClientRect();
                return [r.left, r.top, r.width === innerWidth, r.height === innerHeight];
            })()""")
            self.assertEqual(covered, [0, 0, True, True])
            self.assertEqual(self.style("#ql-offline", "z-index", "position", "-webkit-user-select"),
                             ["2147483647", "fixed", "none"])
            shots = os.environ.get("PAGES_SCREENSHOT_DIR")
            if shots:
                WINDOW.screenshot(os.path.join(shots, f"notice-{'dark' if dark else 'light'}.png"))
        finally:
            set_dark(False)

    def test_light_scheme(self):
        self.check_scheme(False, {
            "#ql-offline": ["rgb(247, 246, 243)", "rgb(30, 29, 26)"],
            "#ql-offline p": ["rgba(0, 0, 0, 0)", "rgb(92, 90, 84)"],
            "#ql-offline .addr": ["rgba(0, 0, 0, 0)", "rgb(138, 135, 128)"],
            "#ql-retry": ["rgb(30, 29, 26)", "rgb(247, 246, 243)", "rgb(30, 29, 26)"],
            "#ql-open": ["rgb(255, 255, 255)", "rgb(30, 29, 26)", "rgb(201, 199, 191)"],
        })

    def test_dark_scheme(self):
        self.check_scheme(True, {
            "#ql-offline": ["rgb(26, 25, 23)", "rgb(239, 238, 235)"],
            "#ql-offline p": ["rgba(0, 0, 0, 0)", "rgb(180, 177, 170)"],
            "#ql-offline .addr": ["rgba(0, 0, 0, 0)", "rgb(128, 125, 118)"],
            "#ql-retry": ["rgb(239, 238, 235)", "rgb(26, 25, 23)", "rgb(239, 238, 235)"],
            "#ql-open": ["rgb(33, 33, 31)", "rgb(239, 238, 235)", "rgb(85, 83, 79)"],
        })


def main():
    global SCRIPT_BUILDER, WINDOW, SERVER
    SCRIPT_BUILDER = sys.argv.pop(1)
    SERVER = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=SERVER.serve_forever, daemon=True).start()
    WINDOW = PageWindow("Quillora", width=760, height=520)
    try:
        unittest.main(verbosity=2)
    finally:
        SERVER.shutdown()


if __name__ == "__main__":
    main()
