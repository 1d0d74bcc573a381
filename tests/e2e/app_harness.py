"""Runs the real quillora-desktop test build for end-to-end tests and looks at it
from outside: its X11 windows (xdotool, xprop, xwininfo), the focus file, a local
HTTP server standing in for the web app, and a stand-in `xdg-open` on PATH that
records what the app hands to the system.

Runs under Debian's /usr/bin/python3 inside tests/support/desktop-session (a virtual
X server, openbox and a private session bus). Environment from CTest:
QUILLORA_E2E_APP (the test build), QUILLORA_E2E_PORT (the port its web-app address
names), QUILLORA_E2E_PAGES (tests/e2e/pages)."""

import base64
import http.server
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

APP = os.environ.get("QUILLORA_E2E_APP", "")
PORT = int(os.environ.get("QUILLORA_E2E_PORT", "47810"))
PAGES = os.environ.get("QUILLORA_E2E_PAGES", os.path.join(os.path.dirname(__file__), "pages"))
BASE = f"http://127.0.0.1:{PORT}"
IDENTIFIER = "app.quillora.desktop"

# WebKit under Xvfb with software rendering takes seconds to start; every wait is
# bounded generously and ends as soon as its condition holds.
START_TIMEOUT = 60.0
TIMEOUT = 20.0

MAIN_TITLE = "Quillora"
FOCUS_TITLE = "Quillora Focus"
SETUP_TITLE = "My focus right now"

SEVEN_COMMANDS = [
    {"command": "get_focus", "args": {}},
    {"command": "select_area", "args": {"index": 0}},
    {"command": "set_rotate", "args": {"rotate": False}},
    {"command": "set_focus_areas", "args": {"names": ["Write", "Review"]}},
    {"command": "close_setup", "args": {}},
    {"command": "set_stay_on_top", "args": {"enabled": True}},
    {"command": "stay_on_top", "args": {}},
]


def wait_for(condition, timeout=TIMEOUT, what="condition", interval=0.1):
    """Polls condition() until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def focus_record(names, current=0, rotate=True):
    return {"areas": [{"name": name} for name in names], "current": current, "rotate": rotate}


def bridge_page(name):
    """The local test page's address as QUILLORA_E2E_SETUP_PAGE takes it."""
    query = urllib.parse.urlencode({"server": BASE, "name": name})
    return f"e2e/bridge.html?{query}"


OTHER_HOST = "127.0.0.2"
OTHER = f"http://{OTHER_HOST}:{PORT}"  # another site: same port, another host
# A window hands out at most one address a second: a wait past that before each open.
OPENER_INTERVAL = 1.1


class WebApp:
    """The stand-in web application on 127.0.0.1:PORT, and another site on
    127.0.0.2:PORT served by the same handler. Every page it serves is the bridge
    runner, which polls /next for steps and posts to /report."""

    def __init__(self, hosts=("127.0.0.1", OTHER_HOST)):
        with open(os.path.join(PAGES, "bridge.html"), "rb") as file:
            self.page = file.read()
        self.lock = threading.Lock()
        self.steps = {}    # page name -> queued steps
        self.reports = []  # (page name, kind, body)
        self.requests = []  # paths of page loads on 127.0.0.1
        self.host_requests = []  # (host, path) of page loads on every host
        self.cookies = []  # (host, path, Cookie header or None) of page loads
        self.set_cookies = {}  # (host, path) -> a Set-Cookie header sent with that page
        self.overrides = {}  # path -> page bytes served there instead of the runner
        self.headers = {}  # path -> {name: value} sent with that page besides the usual
        self.content_types = {}  # path -> the Content-Type of an override, if not HTML
        self.delays = {}  # path -> seconds its page is held back before it is sent
        # path -> a threading.Event: half its page is sent, then the connection is reset
        # once the event is set
        self.broken_off = {}
        self.redirects = {}  # (host, path) -> where a 302 from that page sends the browser
        self.basic_auth = {}  # path -> (user, password) that page asks for with a 401
        self.timeline = []  # ("requested" or "sent", path) of page loads on 127.0.0.1
        self.servers = []
        for host in hosts:
            server = http.server.ThreadingHTTPServer((host, PORT), self._handler())
            threading.Thread(target=server.serve_forever, daemon=True).start()
            self.servers.append(server)

    def _handler(self):
        app = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def _send(self, status, body, content_type, cookie=None, headers=None,
                      broken_off=None):
                try:
                    self._respond(status, body, content_type, cookie, headers or {},
                                  broken_off)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the page navigated away meanwhile

            def _respond(self, status, body, content_type, cookie, headers, broken_off=None):
                self.send_response(status)
                if cookie:
                    self.send_header("Set-Cookie", cookie)
                for name, value in headers.items():
                    self.send_header(name, value)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                # The local page lives on the app's own scheme; it reads /next cross-origin.
                self.send_header("Access-Control-Allow-Origin", "*")
                self.end_headers()
                if broken_off is not None:
                    self.wfile.write(body[:len(body) // 2])
                    self.wfile.flush()
                    broken_off.wait(TIMEOUT)
                    # A reset, which no client takes for the end of the page (a plain
                    # close may be).
                    self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                               struct.pack("ii", 1, 0))
                    self.connection.close()
                    self.close_connection = True
                    return
                self.wfile.write(body)

            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                query = dict(urllib.parse.parse_qsl(url.query))
                if url.path == "/next":
                    with app.lock:
                        steps = app.steps.pop(query.get("page", ""), [])
                    self._send(200, json.dumps(steps).encode(), "application/json")
                    return
                if url.path == "/favicon.ico":
                    self._send(404, b"", "text/plain")
                    return
                host = self.server.server_address[0]
                with app.lock:
                    app.host_requests.append((host, url.path))
                    if host == "127.0.0.1":
                        app.requests.append(url.path)
                        app.timeline.append(("requested", url.path))
                    app.cookies.append((host, url.path, self.headers.get("Cookie")))
                    cookie = app.set_cookies.get((host, url.path))
                    location = app.redirects.get((host, url.path))
                    credentials = app.basic_auth.get(url.path)
                if location is not None:
                    self._send(302, b"", "text/plain", cookie, {"Location": location})
                    return
                if credentials is not None:
                    expected = "Basic " + base64.b64encode(
                        ":".join(credentials).encode()).decode()
                    if self.headers.get("Authorization") != expected:
                        self._send(401, b"signed out", "text/plain", None,
                                   {"WWW-Authenticate": 'Basic realm="Quillora team"'})
                        return
                page = app.overrides.get(url.path, app.page)
                time.sleep(app.delays.get(url.path, 0))
                self._send(200, page,
                           app.content_types.get(url.path, "text/html; charset=utf-8"), cookie,
                           app.headers.get(url.path), app.broken_off.get(url.path))
                if host == "127.0.0.1":
                    with app.lock:
                        app.timeline.append(("sent", url.path))

            def do_POST(self):
                url = urllib.parse.urlsplit(self.path)
                query = dict(urllib.parse.parse_qsl(url.query))
                length = int(self.headers.get("Content-Length", "0"))
                body = self.rfile.read(length).decode("utf-8", "replace")
                try:
                    body = json.loads(body)
                except ValueError:
                    pass
                with app.lock:
                    app.reports.append((query.get("page", ""), query.get("kind", ""), body))
                self._send(204, b"", "text/plain")

        return Handler

    def reports_of(self, page, kind):
        with self.lock:
            return [body for name, k, body in self.reports if name == page and k == kind]

    def wait_loaded(self, page, count=1, timeout=START_TIMEOUT):
        return wait_for(lambda: len(self.reports_of(page, "loaded")) >= count and
                        self.reports_of(page, "loaded")[-1], timeout, f"{page} to load")

    def run(self, page, steps, timeout=TIMEOUT):
        """Has the page `page` carry out `steps`; returns its list of results."""
        before = len(self.reports_of(page, "results"))
        with self.lock:
            self.steps.setdefault(page, []).extend(steps)
        return wait_for(lambda: len(self.reports_of(page, "results")) > before and
                        self.reports_of(page, "results")[before], timeout,
                        f"results from {page}")

    def send(self, page, steps, timeout=TIMEOUT):
        """Hands `steps` to the page without waiting for results (a step that
        navigates away never reports)."""
        with self.lock:
            self.steps.setdefault(page, []).extend(steps)
        wait_for(lambda: not self.steps.get(page), timeout, f"{page} to take its steps")

    def requested(self, host, path):
        with self.lock:
            return (host, path) in self.host_requests

    def stop(self):
        for server in self.servers:
            server.shutdown()
            server.server_close()


class App:
    """One run of the test build with its own home, configuration, data and cache
    folders and a recording xdg-open on PATH. Stopped by PID."""

    def __init__(self, record=None, setup_page=None, home=None, env=None):
        self.home = home or tempfile.mkdtemp(prefix="quillora-e2e-")
        self.config_dir = os.path.join(self.home, "config", IDENTIFIER)
        os.makedirs(self.config_dir, exist_ok=True)
        if record is not None:
            with open(self.focus_path, "w", encoding="utf-8") as file:
                json.dump(record, file, ensure_ascii=False, indent=2)
        bin_dir = os.path.join(self.home, "bin")
        os.makedirs(bin_dir, exist_ok=True)
        self.opened_log = os.path.join(self.home, "xdg-open.log")
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w", encoding="utf-8") as file:
            # Records its arguments; lingers for QUILLORA_E2E_OPENER_SECONDS when set, as a
            # real opener may while a browser starts.
            file.write('#!/bin/sh\nprintf \'%s\\n\' "$#:$*" >> "$QUILLORA_E2E_OPENED"\n'
                       'sleep "${QUILLORA_E2E_OPENER_SECONDS:-0}"\n')
        os.chmod(opener, 0o755)
        self.env = dict(
            os.environ,
            HOME=self.home,
            XDG_CONFIG_HOME=os.path.join(self.home, "config"),
            XDG_DATA_HOME=os.path.join(self.home, "data"),
            XDG_CACHE_HOME=os.path.join(self.home, "cache"),
            PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""),
            QUILLORA_E2E_OPENED=self.opened_log,
        )
        if setup_page:
            self.env["QUILLORA_E2E_SETUP_PAGE"] = setup_page
        self.env.update(env or {})
        self.process = None

    def start(self, *arguments):
        self.process = self.launch(*arguments)
        return self

    def launch(self, *arguments, env=None):
        """Starts another process of the app in this app's environment, with `env` added."""
        return subprocess.Popen([APP, *arguments], env={**self.env, **(env or {})},
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def open_overlay(self):
        """Shows the overlay as a launcher's Focus timer overlay action does; its page loads
        at this first showing."""
        # Once this run holds the app's bus name (it has made its windows by then): a
        # second start before that would become the running instance itself.
        self.window(MAIN_TITLE)
        second = self.launch("--action=overlay")
        try:
            assert second.wait(timeout=START_TIMEOUT) == 0, "the second start failed"
        finally:
            second.stderr.close()

    @property
    def focus_path(self):
        return os.path.join(self.config_dir, "focus.json")

    def focus_file(self):
        """The focus file's bytes, or None when there is none."""
        try:
            with open(self.focus_path, "rb") as file:
                return file.read()
        except FileNotFoundError:
            return None

    def opened(self):
        """The arguments each xdg-open run got, as 'count:args' lines."""
        try:
            with open(self.opened_log, encoding="utf-8") as file:
                return file.read().splitlines()
        except FileNotFoundError:
            return []

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def window(self, title, timeout=START_TIMEOUT):
        """The X window id of this process's window with exactly this title. GTK
        creates the X window when it first shows a window."""
        def find():
            self._check_running()
            for window in self.windows():
                if window_title(window) == title:
                    return window
            return None
        return wait_for(find, timeout, f"a window titled {title!r}")

    def windows(self):
        """The app's X windows, without GDK's hidden client-leader window."""
        result = subprocess.run(["xdotool", "search", "--pid", str(self.process.pid)],
                                capture_output=True, text=True)
        return [int(line) for line in result.stdout.split()
                if not is_client_leader(int(line)) and not is_override_redirect(int(line))]

    def _check_running(self):
        if not self.alive():
            raise RuntimeError(f"the app ended with status {self.process.returncode}: "
                               f"{self.process.stderr.read().decode(errors='replace')}")

    def stop(self):
        if self.alive():
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process is not None and self.process.stderr and not self.process.stderr.closed:
            # A web process that died under a test explains whatever failed after it. What
            # is there now: children the app started (openers) may hold the pipe open.
            os.set_blocking(self.process.stderr.fileno(), False)
            written = self.process.stderr.read() or b""
            for line in written.decode(errors="replace").splitlines():
                if "web process" in line:
                    print(f"\n[app] {line}", file=sys.stderr, flush=True)
            self.process.stderr.close()

    def stop_and_read_stderr(self):
        """Stops the app and returns what it wrote to standard error."""
        if self.alive():
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=10)
        return self.process.stderr.read().decode(errors="replace")

    def remove(self):
        shutil.rmtree(self.home, ignore_errors=True)


def child_processes(pid):
    """(pid, name, state) of every process whose parent is `pid`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8") as file:
                # The name stands in parentheses and may hold spaces and parentheses.
                name, _, rest = file.read().partition(" (")[2].rpartition(")")
        except OSError:
            continue
        fields = rest.split()
        if int(fields[1]) == pid:
            found.append((int(entry), name, fields[0]))
    return found


def load_setup_page(app, web, name="setup"):
    """Has `setup`'s page (a local test page reporting as `name`) loaded while `setup` stays
    put away: its page loads only once the window is first shown, so it is shown through
    the launcher action and hidden again by the page's own close_setup. The action needs a
    started app to go to (main's page loading says it is), or the second start would be
    the first."""
    web.wait_loaded("/today")
    launched = app.launch("--action=edit")
    try:
        if launched.wait(timeout=START_TIMEOUT) != 0:
            raise RuntimeError("the launcher action did not reach the app")
    finally:
        launched.stderr.close()
    web.wait_loaded(name)
    [closed] = web.run(name, [{"command": "close_setup"}])
    if not closed.get("ok"):
        raise RuntimeError(f"setup did not close: {closed}")


def window_title(window):
    result = subprocess.run(["xprop", "-id", str(window), "_NET_WM_NAME"],
                            capture_output=True, text=True)
    value = result.stdout.partition("=")[2].strip()
    return json.loads(value) if value.startswith('"') else None


def is_client_leader(window):
    result = subprocess.run(["xprop", "-id", str(window), "WM_CLIENT_LEADER"],
                            capture_output=True, text=True)
    _, _, leader = result.stdout.partition("# ")
    return leader.strip() != "" and int(leader.strip(), 16) == window


def is_override_redirect(window):
    """Tooltips and popups bypass the window manager; they are no app windows."""
    result = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True)
    return "Override Redirect State: yes" in result.stdout


def is_mapped(window):
    result = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True)
    return "Map State: IsViewable" in result.stdout


def popup_menu_shown():
    """Whether a popup menu (a context menu) is on screen: menus are top-level windows the
    window manager does not manage, so they are looked for among the root's children."""
    return popup_menu_geometry() is not None


def popup_menu_geometry():
    """The xwininfo geometry of the popup menu on screen (WxH+X+Y), or None."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True,
                          text=True).stdout
    for window in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.MULTILINE):
        kind = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"],
                              capture_output=True, text=True).stdout
        if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in kind and is_mapped(int(window, 16)):
            info = subprocess.run(["xwininfo", "-id", window], capture_output=True,
                                  text=True).stdout
            found = re.search(r"-geometry (\S+)", info)
            return found.group(1) if found else "?"
    return None


def settled_popup_menu():
    """Waits for a popup menu on screen whose size and place have stopped changing (read
    the same three times, 0.1 s apart): a tray host may fill its menu in after showing it."""
    seen = []

    def settled():
        seen.append(popup_menu_geometry())
        return seen[-1] is not None and seen[-3:] == [seen[-1]] * 3 and len(seen) >= 3

    wait_for(settled, what="a popup menu on screen, settled", interval=0.1)


def net_wm_state(window):
    """The window's _NET_WM_STATE atoms, e.g. {'_NET_WM_STATE_ABOVE'}."""
    result = subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE"],
                            capture_output=True, text=True)
    _, _, atoms = result.stdout.partition("=")
    return {atom.strip() for atom in atoms.split(",") if atom.strip()}


def on_all_desktops(window):
    """Sticky in the EWMH sense of "on every workspace": _NET_WM_DESKTOP 0xFFFFFFFF.
    Window managers that do not list _NET_WM_STATE_STICKY (openbox) show it only here."""
    result = subprocess.run(["xprop", "-id", str(window), "_NET_WM_DESKTOP"],
                            capture_output=True, text=True)
    return result.stdout.partition("=")[2].strip() == str(0xFFFFFFFF)


def active_window():
    result = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True)
    return int(result.stdout) if result.stdout.strip().isdigit() else None


def activate(window):
    """Gives the window the keyboard as a taskbar does: one activation request marked as a
    pager's, which the window manager grants whatever the window's user time says."""
    subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], check=True, timeout=20,
                   capture_output=True)


def close_with_window_manager(window):
    """Asks the window manager to close the window as its close button does: wmctrl sends
    _NET_CLOSE_WINDOW, which openbox answers with WM_DELETE_WINDOW to that window. No key
    press is involved, so it needs no activation and cannot land on another window that
    took the keyboard meanwhile."""
    subprocess.run(["wmctrl", "-i", "-c", str(window)], check=True, timeout=10)


def press(*keys):
    """Real key presses through the X server, to whatever has the keyboard."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True, timeout=20)


def windows_named(name):
    """The shown windows whose title is exactly `name`."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                            capture_output=True, text=True)
    return [int(line) for line in result.stdout.split()]


def click(window, box=None):
    """A real left click in the middle of the window, or of `box` (left, top, right,
    bottom) within it."""
    if box is None:
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                                  capture_output=True, text=True, check=True).stdout
        size = dict(line.split("=") for line in geometry.split())
        box = (0, 0, int(size["WIDTH"]), int(size["HEIGHT"]))
    time.sleep(0.6)  # past the double-click time, so each click stands alone
    subprocess.run(["xdotool", "mousemove", "--window", str(window),
                    str((box[0] + box[2]) // 2), str((box[1] + box[3]) // 2),
                    "click", "1"], check=True)


def pixel(window, x, y):
    """The colour of the window's pixel at (x, y) as an (r, g, b) tuple."""
    result = subprocess.run(["import", "-window", str(window), "-crop", f"1x1+{x}+{y}",
                             "-depth", "8", "txt:-"], capture_output=True, text=True, check=True)
    colour = result.stdout.splitlines()[-1].split("#")[1][:6]
    return tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))


def colours(window, x, y, width, height):
    """The set of (r, g, b) colours in a rectangle of the window."""
    result = subprocess.run(["import", "-window", str(window), "-crop",
                             f"{width}x{height}+{x}+{y}", "-depth", "8", "txt:-"],
                            capture_output=True, text=True, check=True)
    found = set()
    for line in result.stdout.splitlines()[1:]:
        colour = line.split("#")[1][:6]
        found.add(tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4)))
    return found


def move(window, x, y):
    subprocess.run(["xdotool", "windowmove", "--sync", str(window), str(x), str(y)],
                   check=False, capture_output=True, timeout=10)


class AppTestCase:
    """Mixin for unittest.TestCase: a web app server per test and helpers to start
    the app; everything started is stopped when the test ends. `web_hosts` names the
    loopback addresses the server answers on."""

    web_hosts = ("127.0.0.1", OTHER_HOST)

    def setUp(self):
        if not APP or not os.access(APP, os.X_OK):
            self.fail("QUILLORA_E2E_APP does not name the test build")
        self.web = WebApp(self.web_hosts)
        self.addCleanup(self.web.stop)

    def start_app(self, *arguments, **options):
        app = App(**options).start(*arguments)
        self.addCleanup(app.remove)
        self.addCleanup(app.stop)
        return app
