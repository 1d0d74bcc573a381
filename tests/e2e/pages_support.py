"""A real WebKitGTK view in a real window, for the page tests: load pages with scripts
injected at document start (as the shell injects them), read the page's state with
JavaScript, and drive it with real X input (xdotool) so the engine handles keys and
clicks exactly as it does for a user.

Runs inside tests/support/desktop-session (Xvfb, openbox, private session bus)."""

import json
import os
import subprocess
import time

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, GdkX11, Gtk, WebKit2  # noqa: E402,F401  (GdkX11 gives get_xid)

DEFAULT_TIMEOUT = 15.0

# Counts the key releases the page's document has seen, in a script world of its own that
# the page cannot reach. The engine hands a view its keys one at a time, each once the
# last is handled, while an evaluation goes at once: read straight after xdotool, the page
# may not have had the last keys yet, so the input helpers wait for the count.
INPUT_WORLD = "page-test-input"
KEY_COUNTER = """addEventListener('keyup', (event) => {
  if (!['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'Super', 'Hyper'].includes(event.key))
    window.keysReleased = (window.keysReleased || 0) + 1;
}, true);"""


class Timeout(AssertionError):
    pass


def pump_until(predicate, timeout=DEFAULT_TIMEOUT, what="condition"):
    """Runs the GTK main loop until predicate() is true."""
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise Timeout(f"timed out waiting for {what}")
        if not Gtk.events_pending():
            time.sleep(0.005)
        Gtk.main_iteration_do(False)


def pump_for(seconds):
    """Runs the main loop for a while, for checks that something does NOT happen."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not Gtk.events_pending():
            time.sleep(0.005)
        Gtk.main_iteration_do(False)


def set_dark(dark):
    """The web view follows GTK's dark-theme preference for prefers-color-scheme."""
    Gtk.Settings.get_default().set_property("gtk-application-prefer-dark-theme", dark)


class PageWindow:
    """A fixed-size window holding one web view, like the app's windows."""

    def __init__(self, title, width=420, height=560):
        self.title = title
        self.manager = WebKit2.UserContentManager()
        self.view = WebKit2.WebView.new_with_user_content_manager(self.manager)
        self.new_window_requests = []
        self.loads_finished = 0
        self.view.connect("decide-policy", self._on_decide_policy)
        self.view.connect("create", self._on_create)
        self.view.connect("load-changed", self._on_load_changed)
        self.set_scripts()
        self.window = Gtk.Window(title=title)
        self.window.set_default_size(width, height)
        self.window.set_resizable(False)
        self.window.add(self.view)
        self.window.show_all()
        pump_until(lambda: self.window.get_window() is not None and self.window.is_visible(),
                   what="window mapped")
        self.xid = str(self.window.get_window().get_xid())

    # -- loading -----------------------------------------------------------------------

    def _on_load_changed(self, _view, event):
        if event == WebKit2.LoadEvent.FINISHED:
            self.loads_finished += 1

    # New-window requests are recorded and refused, as the app hands them to the system
    # browser instead of opening a window. window.open() arrives as "create", a link with a
    # target as a new-window policy decision.
    def _on_create(self, _view, action):
        self.new_window_requests.append(action.get_request().get_uri())
        return None

    def _on_decide_policy(self, _view, decision, kind):
        if kind == WebKit2.PolicyDecisionType.NEW_WINDOW_ACTION:
            self.new_window_requests.append(decision.get_navigation_action().get_request().get_uri())
            decision.ignore()
            return True
        return False

    def set_scripts(self, *sources):
        """Scripts run at document start in the main frame of every later document."""
        self.manager.remove_all_scripts()
        self.manager.add_script(WebKit2.UserScript.new_for_world(
            KEY_COUNTER, WebKit2.UserContentInjectedFrames.TOP_FRAME,
            WebKit2.UserScriptInjectionTime.START, INPUT_WORLD, None, None))
        for source in sources:
            self.manager.add_script(WebKit2.UserScript.new(
                source, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                WebKit2.UserScriptInjectionTime.START, None, None))

    def load(self, uri):
        before = self.loads_finished
        self.view.load_uri(uri)
        pump_until(lambda: self.loads_finished > before, what=f"load of {uri}")

    def wait_for_load(self, before):
        pump_until(lambda: self.loads_finished > before, what="a new document")

    # -- JavaScript ----------------------------------------------------------------------

    def js(self, expression, world=None):
        """The JSON value of a JavaScript expression in the page."""
        result = {}

        def done(view, task):
            try:
                result["value"] = view.evaluate_javascript_finish(task).to_string()
            except Exception as error:  # noqa: BLE001 -- re-raised below with the expression
                result["error"] = error

        self.view.evaluate_javascript(
            f"JSON.stringify(({expression}) ?? null)", -1, world, None, None, done)
        pump_until(lambda: result, what=f"evaluation of {expression}")
        if "error" in result:
            raise AssertionError(f"{expression}: {result['error']}")
        return json.loads(result["value"])

    def run(self, source):
        """Runs a script in the page for its effects."""
        self.js(f"(() => {{ {source}\n}})()")

    def wait_js(self, expression, timeout=DEFAULT_TIMEOUT):
        pump_until(lambda: self.js(expression), timeout=timeout, what=expression)

    # -- real input ----------------------------------------------------------------------

    def xdotool(self, *args):
        # xdotool runs beside the main loop so the window keeps answering the server.
        process = subprocess.Popen(["xdotool", *args])
        pump_until(lambda: process.poll() is not None, what="xdotool")
        if process.returncode != 0:
            raise AssertionError(f"xdotool {' '.join(args)} failed: {process.returncode}")
        # A round trip to the X server puts every event xdotool caused into our queue;
        # WebKit then gets them before any later evaluation, over the same connection.
        Gdk.Display.get_default().sync()
        while Gtk.events_pending():
            Gtk.main_iteration_do(False)

    def activate(self):
        self.window.present()
        self.xdotool("windowactivate", "--sync", self.xid)
        self.view.grab_focus()
        pump_until(lambda: self.window.is_active(), what="window active")

    def keys_released(self):
        return self.js("window.keysReleased || 0", world=INPUT_WORLD)

    def _until_page_has_keys(self, count, send):
        """Sends keys and waits until the page has all `count` of them, or a new document
        came meanwhile (whose counter starts again)."""
        before, loads = self.keys_released(), self.loads_finished
        send()
        pump_until(lambda: self.loads_finished != loads or self.view.is_loading()
                   or self.keys_released() >= before + count,
                   what=f"the page to have the {count} key(s) sent")

    def keys(self, *names):
        """Presses each chord (`ctrl+Return`) in turn."""
        self._until_page_has_keys(len(names),
                                  lambda: self.xdotool("key", "--delay", "30", *names))

    def type(self, text):
        self._until_page_has_keys(len(text),
                                  lambda: self.xdotool("type", "--delay", "15", text))

    def click(self, selector):
        """A real mouse click in the middle of the element."""
        rect = self.js(f"""(() => {{
            const r = document.querySelector({json.dumps(selector)}).getBoundingClientRect();
            return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
        }})()""")
        self.xdotool("mousemove", "--window", self.xid, str(rect[0]), str(rect[1]))
        self.xdotool("click", "1")
        pump_for(0.15)

    def screenshot(self, path):
        """The window's real pixels, as X shows them."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        pump_for(0.3)
        subprocess.run(["/usr/bin/import", "-window", self.xid, path], check=True)

    def close(self):
        self.window.destroy()
        pump_for(0.05)
