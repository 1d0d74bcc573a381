"""Benchmark: the app next to a bare WebKitGTK window and Chromium's --app window.

Builds the Release app against a local web-app address (build/bench, port 47820) and
bench/bare_webview.c, serves one static page of about 20 KB as /today and
/overlay/focus, and measures, interleaved over several rounds (the order turns each
round):
  app              the Release build, one focus area, so `main` shows
  app (before)     a second build, with --app-before
  bare, 1 view     bare_webview with the app's engine settings
  bare, 3 views    the same with three related views, one shown, as the app has
  chromium         chromium --app, when chromium is installed
  bare, releasing  with --floor MB: the one-view program held under MB megabytes
Start-up (exec until the page's `load` event reaches the server as a beacon) comes from
--startup-rounds short interleaved rounds of its own (start, ready, quit) first. Per
launch of the whole-session rounds: total PSS of the process tree at rest (--rest
seconds after load), CPU time of the tree over --idle seconds from --settle seconds later;
for the app then the same with the focus overlay shown from the tray menu. Also the size
of each binary, unstripped and stripped.

Prints medians and ratios to the bare one-view program next to the targets and writes
them to docs/performance.md as the section --label, keeping the other sections, and
docs/performance.svg, a plot of the ratios of every section. Asserts nothing.

Run inside a private desktop session (about 7 minutes a round, 9 with --app-before):
  tests/support/desktop-session -- /usr/bin/python3 bench/compare.py --label before"""

import argparse
import ctypes
import datetime
import html
import http.server
import json
import math
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import gi  # noqa: E402

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

from sni_support import ItemClient, StandInWatcher, session_connection  # noqa: E402

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("--rounds", type=int, default=5)
parser.add_argument("--idle", type=float, default=60.0, help="seconds of each idle CPU window")
parser.add_argument("--rest", type=float, default=5.0, help="seconds from load to the PSS reading")
parser.add_argument("--settle", type=float,
                    help="seconds before each idle window: after the PSS reading, and after "
                         "the overlay's showing (the first seconds after load still carry "
                         "start-up work; 10, or 30 on the heavy page, whose scripts and "
                         "engine go on working for longer)")
parser.add_argument("--port", type=int, default=47820,
                    help="the port the app's compiled web-app address names")
parser.add_argument("--app", help="measure this app binary; no build")
parser.add_argument("--app-before", help="a second app binary, measured as 'app (before)'")
parser.add_argument("--no-build", action="store_true", help="use build/bench as it is")
parser.add_argument("--no-chromium", action="store_true")
parser.add_argument("--cold", action="store_true",
                    help="a fresh home for every launch instead of one warmed home per program")
parser.add_argument("--page", choices=("small", "heavy"), default="small",
                    help="small: about 20 KB, ready at load; heavy: the monaco-editor bundle "
                         "(about 14 MB) with a 20,000-line document above 2,000 cards, ready "
                         "once the editor exists and two frames are drawn")
parser.add_argument("--hidden", type=float, default=60.0,
                    help="seconds with every window of the app hidden before its PSS is read "
                         "again (0: not measured)")
parser.add_argument("--label", default="latest", help="the section of the results file")
parser.add_argument("--out", default=os.path.join(ROOT, "docs", "performance.md"),
                    help="results file; the plot goes beside it with the .svg suffix")
parser.add_argument("--detail", action="store_true",
                    help="print each process's PSS and idle CPU, and idle CPU by 10 s")
parser.add_argument("--floor", type=int, metavar="MB",
                    help="also measure 'bare, releasing': the bare one-view program whose web "
                         "process is held under MB megabytes, so that the engine releases all "
                         "it can every second while its page runs")
parser.add_argument("--startup-rounds", type=int, default=10,
                    help="start-up is taken from this many short interleaved rounds of its "
                         "own (start, ready, quit) before the whole-session rounds: a round "
                         "of whole sessions lasts minutes, over which the machine's speed "
                         "drifts (0: from the whole sessions)")
parser.add_argument("--only", action="append",
                    help="measure only this program (repeatable), e.g. 'bare, 3 views'")
arguments = parser.parse_args()
if arguments.settle is None:
    arguments.settle = 30.0 if arguments.page == "heavy" else 10.0
if not re.fullmatch(r"[\w .,()+]+(-[\w .,()+]+)*", arguments.label):
    parser.error("a label is letters, digits, spaces, . , ( ) + and single hyphens")

BUILD = os.path.join(ROOT, "build", "bench")
BASE = f"http://127.0.0.1:{arguments.port}"
TIMEOUT = 90.0
TICK = 2.0  # the period of the app's re-application of the overlay's placement
OVERLAY_ENTRY = "Focus timer overlay"
OVERLAY_TITLE = "Quillora Focus"
BEACON = ("<script>addEventListener('load',function(){navigator.sendBeacon("
          "'/loaded?who='+encodeURIComponent(location.pathname))})</script>")
# Two frames after the page is shown again: what a user waits for when a hidden window
# comes back.
SHOWN_BEACON = ("<script>document.addEventListener('visibilitychange',function(){"
                "if(!document.hidden)requestAnimationFrame(function(){"
                "requestAnimationFrame(function(){navigator.sendBeacon("
                "'/shown?who='+encodeURIComponent(location.pathname))})})})</script>")
SMALL_PAGE = ("<!doctype html><html><head><meta charset=utf-8><title>Today</title>" + BEACON +
              SHOWN_BEACON +
              "</head><body><h1>Today</h1>" +
              ("<p>" + "Quillora workspace text. " * 30 + "</p>\n") * 25 +
              "</body></html>").encode()

# The heavy page: a real web app's size and its work after `load`. The editor bundle comes
# from the npm registry through `scripts/install-deps.sh --bench`, never from this script.
MONACO = os.path.join(ROOT, "build", "bench-web", "node_modules", "monaco-editor", "min")
HEAVY_PAGE = ("""<!doctype html><html><head><meta charset=utf-8><title>Today</title>
<style>
body { margin: 0; font: 14px sans-serif; }
#editor { height: 520px; }
.card { margin: 8px; padding: 8px 12px; border: 1px solid #ccc; border-radius: 6px; }
.card h3 { margin: 0 0 4px; font-size: 15px; }
</style></head><body>
<div id="editor"></div><div id="cards"></div>
<script>
const marks = { script: performance.now(), resizes: 0 };
addEventListener("resize", () => { marks.resizes++; });
</script>
<script src="/monaco/vs/loader.js"></script>
<script>
marks.loader = performance.now();
const cards = document.getElementById("cards");
for (let i = 0; i < 2000; i++) {
  const card = document.createElement("div");
  card.className = "card";
  card.innerHTML = `<h3>Card ${i}</h3><p>Owner ${i % 17}, due in ${i % 30} days: ` +
    "Quillora workspace text. ".repeat(6) + "</p>";
  cards.appendChild(card);
}
marks.cards = performance.now();
require.config({ paths: { vs: "/monaco/vs" } });
require(["vs/editor/editor.main"], () => {
  marks.bundle = performance.now();
  const lines = [];
  for (let i = 0; i < 20000; i++)
    lines.push(`function step${i}(a, b) { return a * ${i} + b; } // line ${i} of the plan`);
  monaco.editor.create(document.getElementById("editor"),
                       { value: lines.join("\\n"), language: "javascript" });
  marks.editor = performance.now();
  requestAnimationFrame(() => requestAnimationFrame(() => {
    // The page's own timeline, from navigation start, for --detail.
    const navigation = performance.getEntriesByType("navigation")[0];
    marks.response = navigation ? navigation.responseEnd : 0;
    marks.ready = performance.now();
    marks.size = innerWidth + "x" + innerHeight;
    navigator.sendBeacon("/loaded?who=" + encodeURIComponent(location.pathname),
                         JSON.stringify(marks));
  }));
});
</script>""" + SHOWN_BEACON + "</body></html>").encode()
PAGE = HEAVY_PAGE if arguments.page == "heavy" else SMALL_PAGE
if arguments.page == "heavy" and not os.path.isfile(os.path.join(MONACO, "vs", "loader.js")):
    sys.exit(f"no editor bundle in {MONACO}: run scripts/install-deps.sh --bench")
TYPES = {".js": "application/javascript", ".css": "text/css", ".ttf": "font/ttf",
         ".json": "application/json", ".svg": "image/svg+xml"}


def bundle_file(path):
    """(content type, bytes) of /monaco/... from the bundle, or None outside it."""
    relative = path[len("/monaco/"):]
    full = os.path.realpath(os.path.join(MONACO, relative))
    if not full.startswith(os.path.realpath(MONACO) + os.sep) or not os.path.isfile(full):
        return None
    with open(full, "rb") as file:
        return TYPES.get(os.path.splitext(full)[1], "application/octet-stream"), file.read()


# ---- the local web app ---------------------------------------------------------------

class Server:
    """Serves PAGE everywhere and timestamps page requests and load beacons on arrival,
    on its own thread, so the main thread's waits do not delay the reading."""

    def __init__(self, port):
        self.lock = threading.Lock()
        self.events = []  # (kind, path, time.monotonic())
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def _reply(self, status, body, kind="text/html; charset=utf-8", cache="no-store"):
                self.send_response(status)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", cache)
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                now = time.monotonic()
                path = urllib.parse.urlsplit(self.path).path
                if path == "/favicon.ico":
                    self._reply(404, b"")
                    return
                if path.startswith("/monaco/"):
                    # Kept a day, as a web app's versioned bundle is: warm starts read it
                    # from the engine's cache, as they would.
                    found = bundle_file(path)
                    if found:
                        self._reply(200, found[1], found[0], "max-age=86400")
                    else:
                        self._reply(404, b"")
                    return
                server.record("request", path, now)
                self._reply(200, PAGE)

            def do_POST(self):
                now = time.monotonic()
                url = urllib.parse.urlsplit(self.path)
                body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
                if url.path in ("/loaded", "/shown"):
                    who = dict(urllib.parse.parse_qsl(url.query)).get("who")
                    server.record("load" if url.path == "/loaded" else "shown", who, now)
                    if url.path == "/loaded" and body:
                        server.record("marks " + body.decode(errors="replace"), who, now)
                self._reply(204, b"")

        self.http = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        threading.Thread(target=self.http.serve_forever, daemon=True).start()

    def record(self, kind, path, when):
        with self.lock:
            self.events.append((kind, path, when))

    def first(self, kind, path, since):
        with self.lock:
            return next((t for k, p, t in self.events if k == kind and p == path and t >= since),
                        None)


# ---- processes -------------------------------------------------------------------------

def stat_fields(pid):
    """The fields of /proc/pid/stat after the command name, or None."""
    try:
        with open(f"/proc/{pid}/stat") as file:
            return file.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None


def parents():
    found = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            fields = stat_fields(entry)
            if fields:
                found[int(entry)] = int(fields[1])
    return found


def tree(root):
    """root and its descendants, plus whatever was orphaned into this process (a
    subreaper): Chromium's crash handler, for one. Helpers this script runs have ended
    by the time this is called."""
    table = parents()
    children = {}
    for pid, parent in table.items():
        children.setdefault(parent, []).append(pid)
    found, frontier = [], [root] + [p for p in children.get(os.getpid(), []) if p != root]
    while frontier:
        found += frontier
        frontier = [child for pid in frontier for child in children.get(pid, [])]
    return found


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as file:
            return file.read().strip()
    except FileNotFoundError:
        return "?"


def memory(pid):
    """(PSS KiB, private KiB, [(process name, PSS KiB)]) summed over the tree."""
    pss = private = 0
    members = []
    for member in tree(pid):
        try:
            with open(f"/proc/{member}/smaps_rollup") as file:
                fields = {line.split(":")[0]: int(line.split()[1])
                          for line in file if line.endswith("kB\n")}
        except (FileNotFoundError, ProcessLookupError):
            continue
        if "Pss" not in fields:
            continue  # a zombie
        pss += fields["Pss"]
        private += fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0)
        members.append((comm(member), fields["Pss"]))
    return pss, private, members


def webkit_outsiders(pid):
    """How many processes outside the tree map WebKitGTK: they take their share of its
    pages, so the tree's PSS falls as they come and rises as they go."""
    mine = set(tree(pid))
    count = 0
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) not in mine:
            try:
                with open(f"/proc/{entry}/maps") as file:
                    count += "libwebkit2gtk" in file.read()
            except (FileNotFoundError, ProcessLookupError, PermissionError):
                pass
    return count


class CpuMeter:
    """CPU time of a process tree, in nanoseconds from each thread's schedstat (the tick
    counts of /proc/pid/stat are 10 ms coarse, as much as a whole idle minute may cost).
    Sampled every second, so a thread that ends counts until its last sample."""

    def __init__(self, pid):
        self.pid = pid
        self.first = {}
        self.last = {}
        self.series = []  # the running total after each sample, ms
        self.sample(baseline=True)

    def sample(self, baseline=False):
        for member in tree(self.pid):
            try:
                tasks = os.listdir(f"/proc/{member}/task")
            except FileNotFoundError:
                continue
            for task in tasks:
                try:
                    with open(f"/proc/{member}/task/{task}/schedstat") as file:
                        ns = int(file.read().split()[0])
                except (FileNotFoundError, ProcessLookupError, ValueError):
                    continue
                key = (member, int(task))
                # A thread first seen later began within the window.
                self.first.setdefault(key, ns if baseline else 0)
                self.last[key] = ns
        self.series.append(self.total_ms())
        return True

    def total_ms(self):
        return sum(self.by_process().values())

    def by_process(self):
        """{pid: ms}"""
        found = {}
        for (pid, _), ns in self.last.items():
            found[pid] = found.get(pid, 0.0) + (ns - self.first[(pid, _)]) / 1e6
        return found


def run_for(seconds, every=None, tick=None):
    """Runs the GLib main loop (the stand-in tray watcher answers on it) for a while,
    calling tick every `every` seconds."""
    loop = GLib.MainLoop()
    sources = [GLib.timeout_add(int(seconds * 1000), lambda: loop.quit() or False)]
    if tick:
        sources.append(GLib.timeout_add(int(every * 1000), tick))
    loop.run()
    for source in sources[1:]:
        GLib.source_remove(source)


def wait_until(condition, timeout, what, process=None, every=0.02):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if process is not None and process.poll() is not None:
            raise RuntimeError(f"the program ended with status {process.returncode} before {what}")
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out waiting for {what}")
        run_for(every)


def stop(process):
    """Ends the program, then whatever of its tree outlived it, by process id."""
    rest = [pid for pid in tree(process.pid) if pid != process.pid]
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    deadline = time.monotonic() + 10
    for pid in rest:
        while os.path.exists(f"/proc/{pid}") and time.monotonic() < deadline:
            reap()
            time.sleep(0.1)
        # Orphans are this process's children by now; anything else with the number is
        # not ours.
        fields = stat_fields(pid)
        if fields and fields[0] != "Z" and int(fields[1]) == os.getpid():
            os.kill(pid, signal.SIGKILL)
    reap()


def reap():
    """Collects orphans this process adopted as subreaper once they end."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


# ---- programs --------------------------------------------------------------------------

def has_gpu_render_node():
    """As the app decides whether to switch acceleration off."""
    try:
        return any(name.startswith("renderD") for name in os.listdir("/dev/dri"))
    except FileNotFoundError:
        return False


def build():
    """The Release app and the bare program; returns the app's path."""
    app = os.path.join(BUILD, "quillora-desktop")
    if not arguments.app and not arguments.no_build:
        subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", f"-DQUILLORA_URL={BASE}",
                        "-DBUILD_TESTING=OFF"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", BUILD, "--target", "quillora-desktop"], check=True)
    os.makedirs(BUILD, exist_ok=True)
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "webkit2gtk-4.1"],
                           capture_output=True, text=True, check=True).stdout.split()
    subprocess.run(["cc", "-O2", os.path.join(HERE, "bare_webview.c"), "-o",
                    os.path.join(BUILD, "bare_webview"), *flags], check=True)
    return os.path.abspath(arguments.app) if arguments.app else app


def chromium_binary(launcher):
    """The ELF file behind Debian's chromium launcher script."""
    with open(launcher, "rb") as file:
        if file.read(2) != b"#!":
            return launcher
    real = "/usr/lib/chromium/chromium"
    return real if os.path.exists(real) else launcher


def programs(app):
    today = BASE + "/today"
    bare = os.path.join(BUILD, "bare_webview")
    # The app runs its web processes in the engine's sandbox where the machine allows it;
    # the bare program does the same, so both pay for it.
    engine = (["--never"] if not has_gpu_render_node() else []) + ["--app-engine", "--sandbox"]
    listed = [{"name": "app", "command": [app], "binary": app, "app": True}]
    if arguments.app_before:
        before = os.path.abspath(arguments.app_before)
        listed.append({"name": "app (before)", "command": [before], "binary": before, "app": True})
    listed += [
        {"name": "bare, 1 view", "command": [bare, today, *engine], "binary": bare},
        {"name": "bare, 3 views", "command": [bare, today, *engine, "--views", "3"],
         "binary": bare},
    ]
    if arguments.floor:
        listed.append({"name": "bare, releasing", "binary": bare,
                       "command": [bare, today, *engine, "--pressure", str(arguments.floor)]})
    launcher = shutil.which("chromium")
    if launcher and not arguments.no_chromium:
        listed.append({
            "name": "chromium", "binary": chromium_binary(launcher), "chromium": True,
            "command": [
                launcher, f"--app={today}", "--window-size=1280,840", "--no-first-run",
                "--no-default-browser-check", "--disable-gpu", "--password-store=basic",
                # Root cannot have Chromium's sandbox.
                *(["--no-sandbox"] if os.geteuid() == 0 else []),
                # Nothing may leave this machine: no update, sync or report traffic, and
                # every host name but the local server's fails to resolve.
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-domain-reliability", "--disable-breakpad",
                "--no-pings", "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
            ]})
    if arguments.only:
        listed = [program for program in listed if program["name"] in arguments.only]
    for program in listed:
        program.setdefault("app", False)
        program["size"] = sizes(program["binary"])
    return listed


def sizes(binary):
    """(unstripped, stripped) bytes."""
    with tempfile.TemporaryDirectory(prefix="quillora-bench-") as work:
        copy = os.path.join(work, "binary")
        shutil.copyfile(binary, copy)
        subprocess.run(["strip", copy], check=True)
        return os.path.getsize(binary), os.path.getsize(copy)


def make_home(program, parent):
    home = tempfile.mkdtemp(prefix="home-", dir=parent)
    config = os.path.join(home, "config", "app.quillora.desktop")
    os.makedirs(config)
    with open(os.path.join(config, "focus.json"), "w") as file:
        json.dump({"areas": [{"name": "Write"}], "current": 0, "rotate": True}, file)
    if program.get("chromium"):
        os.makedirs(os.path.join(home, "chromium"))
    return home


def command_in(program, home):
    if program.get("chromium"):
        return program["command"] + [f"--user-data-dir={os.path.join(home, 'chromium')}"]
    return program["command"]


def env_in(home):
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                XDG_DATA_HOME=os.path.join(home, "data"),
                XDG_CACHE_HOME=os.path.join(home, "cache"))


# ---- one launch ------------------------------------------------------------------------

def overlay_visible(pid):
    result = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                             "--name", f"^{OVERLAY_TITLE}$"], capture_output=True, text=True)
    return result.stdout.split()


def visible_windows(pid):
    result = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                             "--name", "."], capture_output=True, text=True)
    return result.stdout.split()


def click_entry(connection, watcher, label):
    client = ItemClient(connection, watcher.registrations[-1][1])
    try:
        client.click(client.id_of_label(label))
    finally:
        client.close()


def folder_kib(path):
    total = 0
    for folder, _, files in os.walk(path):
        for name in files:
            try:
                total += os.lstat(os.path.join(folder, name)).st_blocks // 2
            except FileNotFoundError:
                pass
    return total


def hidden_figures(process, server, watcher, connection, home):
    """Every window closed (which hides it) for --hidden seconds: the PSS then, and the time
    from "Open Quillora" until `main`'s page has drawn two frames again."""
    figures = {}
    figures["pss_shown"], figures["private_shown"], shown_members = memory(process.pid)
    cache = os.path.join(home, "cache")
    cache_before = folder_kib(cache)
    for window in visible_windows(process.pid):
        subprocess.run(["wmctrl", "-i", "-c", window], check=True, timeout=10)
    wait_until(lambda: not visible_windows(process.pid), TIMEOUT, "every window hidden",
               process, every=0.2)
    run_for(arguments.hidden)
    figures["pss_hidden"], figures["private_hidden"], members = memory(process.pid)
    figures["hidden_ratio"] = figures["pss_hidden"] / figures["pss_shown"]
    if arguments.detail:
        # What is given back must be memory only: the disk cache stays for the next start.
        print(f"      hidden: PSS {figures['pss_shown'] / 1024:.1f} → "
              f"{figures['pss_hidden'] / 1024:.1f} MiB; disk cache {cache_before} → "
              f"{folder_kib(cache)} KiB")
        for when, listed in (("shown", shown_members), ("hidden", members)):
            print(f"        {when}: " +
                  ", ".join(f"{name} {kib / 1024:.1f}" for name, kib in listed))
    asked = time.monotonic()
    click_entry(connection, watcher, "Open Quillora")
    shown = wait_until(lambda: server.first("shown", "/today", asked), TIMEOUT,
                       "main's page drawn again", process)
    figures["reshow"] = shown - asked
    return figures


def print_timeline(server, start):
    """Every page request and beacon since `start`: which window's page the program asked
    for, and when, beside the one measured."""
    with server.lock:
        print("      timeline: " + ", ".join(
            f"{kind} {path} {when - start:.2f} s"
            for kind, path, when in server.events if when >= start))


def launch(program, home, server, watcher, connection, measure=True, quick=False):
    """One start of the program; returns its figures (or None for a warm-up start). A quick
    one ends once the page is ready, with its start-up figures only."""
    log = open(os.path.join(home, "stderr.log"), "wb")
    registered = len(watcher.registrations)
    start = time.monotonic()
    process = subprocess.Popen(command_in(program, home), env=env_in(home),
                               stdout=subprocess.DEVNULL, stderr=log)
    try:
        loaded = wait_until(lambda: server.first("load", "/today", start), TIMEOUT,
                            "the page's load beacon", process)
        requested = server.first("request", "/today", start)
        if arguments.detail and measure:
            print("      CPU until ready: " + ", ".join(
                f"{name} {ms:.0f} ms" for name, ms in cpu_so_far(process.pid) if ms))
        if not measure:
            run_for(arguments.rest)
            return None
        figures = {"startup": loaded - start, "request": requested - start}
        if quick:
            if arguments.detail:
                print_timeline(server, start)
            run_for(1.0)
            return figures
        run_for(max(0.0, loaded + arguments.rest - time.monotonic()))
        figures["pss"], figures["private"], members = memory(process.pid)
        figures["processes"] = len(members)
        figures["outsiders"] = webkit_outsiders(process.pid)
        run_for(arguments.settle)
        if arguments.detail:
            print_timeline(server, start)
            for name, kib in members:
                print(f"      {name:24} {kib / 1024:7.1f} MiB")
        figures["idle_hidden"] = idle_cpu(process.pid)
        if program["app"]:
            wait_until(lambda: len(watcher.registrations) > registered, TIMEOUT,
                       "the tray item", process)
            click_entry(connection, watcher, OVERLAY_ENTRY)
            wait_until(lambda: overlay_visible(process.pid), TIMEOUT, "the overlay", process,
                       every=0.2)
            run_for(arguments.settle)
            figures["idle_shown"] = idle_cpu(process.pid)
            # Paired within one launch, so the difference between launches drops out.
            figures["tick"] = ((figures["idle_shown"] - figures["idle_hidden"]) /
                               (arguments.idle / TICK))
            if arguments.hidden > 0:
                figures.update(hidden_figures(process, server, watcher, connection, home))
        return figures
    except (RuntimeError, TimeoutError) as error:
        log.flush()
        with open(log.name, "rb") as file:
            tail = file.read()[-600:].decode(errors="replace")
        print(f"    {program['name']}: {error}\n{tail}", file=sys.stderr)
        return None
    finally:
        stop(process)
        log.close()


def cpu_so_far(pid):
    """[(name, ms)]: each process's CPU time since it started, all its threads, in clock
    ticks (10 ms): what the start-up cost each process, read at the page's ready beacon."""
    tick = os.sysconf("SC_CLK_TCK")
    found = []
    for member in tree(pid):
        fields = stat_fields(member)
        if fields:
            found.append((comm(member), (int(fields[11]) + int(fields[12])) * 1000 / tick))
    return found


def idle_cpu(pid):
    meter = CpuMeter(pid)
    run_for(arguments.idle, 1.0, meter.sample)
    meter.sample()
    if arguments.detail:
        print("      idle CPU: " + ", ".join(f"{comm(member)} {ms:.0f} ms"
                                             for member, ms in meter.by_process().items()))
        tens = meter.series[::10]
        if (len(meter.series) - 1) % 10:
            tens.append(meter.series[-1])
        print("      by 10 s: " + " ".join(f"{b - a:.0f}" for a, b in zip(tens, tens[1:])))
    return meter.total_ms()


# ---- results ---------------------------------------------------------------------------

def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def summarise(listed, results, startups):
    """Medians and ranges per program and metric, with sizes; start-up from the short
    rounds when there were any."""
    summary = {}
    for program in listed:
        runs = [r for r in results[program["name"]] if r]
        quick = [r for r in startups[program["name"]] if r]
        row = {"runs": len(runs), "size": program["size"], "app": program["app"]}
        if quick:
            row["startup_runs"] = len(quick)
        for metric in ("startup", "request", "pss", "private", "processes", "idle_hidden",
                       "idle_shown", "tick", "outsiders", "pss_shown", "pss_hidden",
                       "hidden_ratio", "private_shown", "private_hidden", "reshow"):
            source = quick if quick and metric in ("startup", "request") else runs
            values = [r[metric] for r in source if metric in r]
            if values:
                row[metric] = {key: round(number, 4) for key, number in
                               (("median", median(values)), ("min", min(values)),
                                ("max", max(values)))}
        summary[program["name"]] = row
    return summary


# (metric, label, target on the ratio to bare one-view or None)
RATIOS = [("startup", "start-up", 1.0), ("pss", "total PSS", 1.0),
          ("idle_hidden", "idle CPU, overlay hidden", 1.2),
          ("idle_shown", "idle CPU, overlay shown (÷ bare idle)", None),
          ("stripped", "binary, stripped", None)]
BASELINE = "bare, 1 view"


def value(row, metric):
    if metric == "stripped":
        return row["size"][1]
    return row.get(metric, {}).get("median")


def ratio(summary, name, metric, against=BASELINE):
    """The median of `name` over that of `against`; the app's idle CPU with the overlay
    shown is set against the other program's only idle figure."""
    if against not in summary:
        return None
    mine = value(summary[name], metric)
    theirs = value(summary[against], "idle_hidden" if metric == "idle_shown" else metric)
    return mine / theirs if mine is not None and theirs else None


def fmt(number, digits=2, suffix=""):
    if number is None:
        return "–"
    return f"{number:.{0 if abs(number) >= 100 else digits}f}{suffix}"


def within(number, target, strict=False):
    if number is None or target is None:
        return ""
    return "yes" if (number < target if strict else number <= target) else "no"


def cell(row, metric, scale=1.0, digits=2):
    """median (lowest–highest)"""
    if metric not in row:
        return "–"
    m = row[metric]
    return (f"{m['median'] * scale:.{digits}f} ({m['min'] * scale:.{digits}f}–"
            f"{m['max'] * scale:.{digits}f})")


def tables(summary):
    """The medians and ratios as Markdown tables."""
    names = list(summary)
    lines = ["| program | start-up, s | exec → page request, s | PSS, MiB | private, MiB | "
             "processes | idle CPU hidden, ms | idle CPU shown, ms | binary, KiB (stripped) |",
             "|---|---|---|---|---|---|---|---|---|"]

    for name in names:
        row = summary[name]
        lines.append(
            f"| {name} | {cell(row, 'startup')} | {cell(row, 'request')} | "
            f"{cell(row, 'pss', 1 / 1024, 1)} | {cell(row, 'private', 1 / 1024, 1)} | "
            f"{fmt(value(row, 'processes'), 0)} | {cell(row, 'idle_hidden', 1, 0)} | "
            f"{cell(row, 'idle_shown', 1, 0)} | {row['size'][0] / 1024:.0f} "
            f"({row['size'][1] / 1024:.0f}) |")
    lines.append("")
    lines.append("Medians over the rounds, (lowest–highest) after them; idle CPU is the CPU "
                 f"time of the whole process tree over {arguments.idle:.0f} s.")
    lines.append("")
    others = [name for name in names if name != BASELINE]
    lines.append("| ratio to bare, 1 view | target (app) | " + " | ".join(others) + " |")
    lines.append("|---|---|" + "---|" * len(others))
    for metric, label, target in RATIOS:
        cells = []
        for name in others:
            r = ratio(summary, name, metric)
            mark = within(r, target) if summary[name].get("app") else ""
            cells.append(fmt(r, 2, "×") + (f" ({mark})" if mark else ""))
        lines.append(f"| {label} | {'≤ ' + fmt(target, 1, '×') if target else '–'} | "
                     + " | ".join(cells) + " |")
    if "chromium" in summary:
        cells = [fmt(ratio(summary, name, "pss", "chromium"), 2, "×") +
                 (f" ({within(ratio(summary, name, 'pss', 'chromium'), 0.55)})"
                  if summary[name].get("app") else "")
                 for name in others]
        lines.append("| total PSS ÷ Chromium's | ≤ 0.55× | " + " | ".join(cells) + " |")
    tick_cells = []
    for name in others:
        per_tick = value(summary[name], "tick")
        tick_cells.append(cell(summary[name], "tick", digits=2) +
                          (f" ms ({within(per_tick, 1.0, True)})" if per_tick is not None else ""))
    lines.append(f"| overlay (shown − hidden) ÷ {arguments.idle / TICK:.0f} ticks, per launch | "
                 "< 1 ms | " + " | ".join(tick_cells) + " |")
    hidden = [name for name in names if "hidden_ratio" in summary[name]]
    if hidden:
        lines += ["", f"Every window hidden for {arguments.hidden:.0f} s, against both shown "
                  "just before, per launch; then \"Open Quillora\" until `main`'s page has "
                  "drawn two frames:", "",
                  "| program | PSS shown, MiB | PSS hidden, MiB | hidden ÷ shown | "
                  "private shown, MiB | private hidden, MiB | shown again, ms |",
                  "|---|---|---|---|---|---|---|"]
        for name in hidden:
            row = summary[name]
            lines.append(f"| {name} | {cell(row, 'pss_shown', 1 / 1024, 1)} | "
                         f"{cell(row, 'pss_hidden', 1 / 1024, 1)} | "
                         f"{cell(row, 'hidden_ratio')}× | "
                         f"{cell(row, 'private_shown', 1 / 1024, 1)} | "
                         f"{cell(row, 'private_hidden', 1 / 1024, 1)} | "
                         f"{cell(row, 'reshow', 1000, 0)} |")
    return "\n".join(lines)


def source():
    """Which commit the app was built from, when this run built it."""
    if arguments.app:
        return f"app {arguments.app}"
    git = ["git", "--no-optional-locks", "-C", ROOT]
    commit = subprocess.run([*git, "rev-parse", "--short", "HEAD"], capture_output=True,
                            text=True).stdout.strip()
    changed = subprocess.run([*git, "diff", "--quiet", "HEAD", "--", "src", "cmake",
                              "CMakeLists.txt"]).returncode != 0
    return f"app built from {commit}" + (" with uncommitted changes" if changed else "")


def machine():
    with open("/proc/cpuinfo") as file:
        model = next((line.split(":", 1)[1].strip() for line in file
                      if line.startswith("model name")), "unknown CPU")
    with open("/etc/debian_version") as file:
        debian = file.read().strip()
    webkit = subprocess.run(["pkg-config", "--modversion", "webkit2gtk-4.1"],
                            capture_output=True, text=True).stdout.strip()
    usable = len(os.sched_getaffinity(0))
    cores = (f"{usable} cores" if usable == os.cpu_count()
             else f"{usable} of {os.cpu_count()} cores (taskset)")
    return f"{cores} ({model}), Debian {debian}, WebKitGTK {webkit}"


# ---- docs/performance.md and its plot --------------------------------------------------

INTRO = """# Performance

`bench/compare.py` measures the Release app (built against a local web-app address) next
to `bench/bare_webview.c` — GTK windows with one WebKitWebView each and the app's engine
settings (acceleration off without a GPU render node, its own data folders, cookies in
SQLite, tracking prevention, web processes in the engine's sandbox), one view, and three related views of which one is shown, as
the app has — and Chromium's `--app` window when `chromium` is installed. Each program
shows the same page from a local server, at every address (the app's overlay too, as a
web app's routes share its bundle): the small page, about 20 KB, or the heavy one
(`--page heavy`), the `monaco-editor` bundle of about 14 MB from the npm registry
(`scripts/install-deps.sh --bench`) holding a 20,000-line document above 2,000 cards.
The programs take turns, in an order that changes each round, and each figure is the
median over the rounds.

- **start-up**: from just before the program is executed until the page says it is ready,
  as a beacon to the server (for the app, the `main` window's page): the small page at
  its `load` event, the heavy one once the editor exists and two frames are drawn. It is
  taken in short interleaved rounds of its own (start, ready, quit; `--startup-rounds`,
  10) before the rounds of whole sessions: one of those lasts minutes, and the machine's
  speed drifts over minutes (on the heavy page, the same start-up work took a web process
  1.5 s of CPU in one round and 2.0 to 2.3 s in the rounds three minutes later).
- **total PSS**: the proportional set size summed over the program and every process it
  started, a few seconds after load. Shared library pages are split between all processes
  that map them, other programs on the machine included; "private" is the part no other
  process shares.
- **idle CPU**: CPU time of the whole process tree over a minute at rest (from 10 s after
  the PSS reading, 30 s on the heavy page, as the first seconds still carry start-up work);
  for the app once with the focus overlay hidden and once with it shown from the tray menu
  (from as long after showing it). The overlay's placement is applied again every 2 s, so each launch's
  (shown − hidden) ÷ 30 is the cost of one tick (their median is given).
- **binary**: the executable's size, and that of a stripped copy.
- **hidden**: for the app, after the idle minutes, every window closed (which hides it)
  for a minute: the total PSS then against the reading just before, and the time from the
  tray's "Open Quillora" until `main`'s page has drawn two frames again.

Run inside a private desktop session (about 7 minutes a round, 9 with `--app-before`):

```
tests/support/desktop-session -- /usr/bin/python3 bench/compare.py --label after \\
    [--rounds 5] [--app-before OTHER-BUILD] [--no-build] [--app PATH]
```

Each run writes its own section, named by `--label`, and keeps the others. The plot shows
the ratios to the bare one-view program of every section (a log scale; the dashed lines
are the targets):

![Ratios to the bare one-view program](performance.svg)
"""

SECTION = re.compile(r"<!-- bench-run: (.+?) -->\n(.*?)<!-- /bench-run: \1 -->\n", re.S)
DATA = re.compile(r"<!-- data: (.*?) -->", re.S)


def section(label, summary, notes):
    data = json.dumps({"label": label, "summary": summary, "idle": arguments.idle},
                      separators=(",", ":"))
    return (f"<!-- bench-run: {label} -->\n## {label}\n\n{notes}\n\n{tables(summary)}\n\n"
            f"<!-- data: {data.replace('--', '- -')} -->\n<!-- /bench-run: {label} -->\n")


def write_results(label, summary, notes):
    try:
        with open(arguments.out, encoding="utf-8") as file:
            text = file.read()
    except FileNotFoundError:
        text = ""
    sections = [(m.group(1), m.group(0)) for m in SECTION.finditer(text)]
    new = section(label, summary, notes)
    if any(name == label for name, _ in sections):
        sections = [(name, new if name == label else body) for name, body in sections]
    else:
        sections.append((label, new))
    os.makedirs(os.path.dirname(os.path.abspath(arguments.out)), exist_ok=True)
    with open(arguments.out, "w", encoding="utf-8") as file:
        file.write(INTRO + "\n" + "\n".join(body for _, body in sections))
    runs = []
    for _, body in sections:
        found = DATA.search(body)
        if found:
            runs.append(json.loads(found.group(1).replace("- -", "--")))
    with open(os.path.splitext(arguments.out)[0] + ".svg", "w", encoding="utf-8") as file:
        file.write(plot(runs))


COLOURS = ["#3465a4", "#73d216", "#f57900", "#75507b", "#c17d11", "#cc0000", "#555753",
           "#06989a"]


def plot(runs):
    """Horizontal bars on a log scale: one group per metric, one bar per (section,
    program), targets as dashed lines."""
    metrics = [(m, label, target) for m, label, target in RATIOS if m != "stripped"]
    bars = []  # (section label, program)
    for run in runs:
        bars += [(run["label"], name) for name in run["summary"] if name != BASELINE]
    low, high = 0.25, 8.0
    for run in runs:
        for name in run["summary"]:
            for metric, _, _ in metrics:
                r = ratio(run["summary"], name, metric)
                if r:
                    low, high = min(low, r), max(high, r)
    lo, hi = math.floor(math.log2(low)), math.ceil(math.log2(high))
    left, width, bar, gap = 180, 540, 14, 18
    group = len(bars) * bar + gap
    legend = 20 * len(bars)
    height = 40 + group * len(metrics) + legend + 40

    def x(r):
        return left + (math.log2(r) - lo) / (hi - lo) * width

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{left + width + 40}" '
           f'height="{height}" font-family="sans-serif" font-size="12">',
           '<rect width="100%" height="100%" fill="white"/>',
           f'<text x="{left}" y="20" font-size="14">Ratio to the bare one-view program '
           f'(median; log scale)</text>']
    top = 40
    axis_bottom = top + group * len(metrics)
    for power in range(lo, hi + 1):
        px = x(2.0 ** power)
        out.append(f'<line x1="{px:.1f}" y1="{top}" x2="{px:.1f}" y2="{axis_bottom}" '
                   f'stroke="{"#888" if power == 0 else "#ddd"}"/>')
        out.append(f'<text x="{px:.1f}" y="{axis_bottom + 14}" text-anchor="middle">'
                   f'{2.0 ** power:g}×</text>')
    for index, (metric, label, target) in enumerate(metrics):
        y0 = top + index * group
        out.append(f'<text x="{left - 8}" y="{y0 + len(bars) * bar / 2 + 4}" '
                   f'text-anchor="end">{html.escape(label.split(" (")[0])}</text>')
        if target:
            out.append(f'<line x1="{x(target):.1f}" y1="{y0 - 2}" x2="{x(target):.1f}" '
                       f'y2="{y0 + len(bars) * bar + 2}" stroke="black" '
                       f'stroke-dasharray="4 3"/>')
        for number, (section_label, name) in enumerate(bars):
            run = next(r for r in runs if r["label"] == section_label)
            r = ratio(run["summary"], name, metric)
            y = y0 + number * bar
            if r is None:
                continue
            start = x(min(1.0, r))
            end = x(max(1.0, r))
            out.append(f'<rect x="{start:.1f}" y="{y + 1}" width="{max(1.0, end - start):.1f}" '
                       f'height="{bar - 2}" fill="{COLOURS[number % len(COLOURS)]}"/>')
            out.append(f'<text x="{end + 4:.1f}" y="{y + bar - 3}" font-size="10">{r:.2f}×'
                       f'</text>')
    for number, (section_label, name) in enumerate(bars):
        y = axis_bottom + 30 + number * 20
        out.append(f'<rect x="{left}" y="{y}" width="12" height="12" '
                   f'fill="{COLOURS[number % len(COLOURS)]}"/>')
        out.append(f'<text x="{left + 18}" y="{y + 10}">{html.escape(section_label)}: '
                   f'{html.escape(name)}</text>')
    out.append("</svg>\n")
    return "\n".join(out)


# ---- main ------------------------------------------------------------------------------

def main():
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        sys.exit("run inside tests/support/desktop-session")
    # Orphans of the measured programs (Chromium's crash handler) stay in reach.
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

    app = build()
    built_from = source()
    listed = programs(app)
    server = Server(arguments.port)
    watcher = StandInWatcher().start()
    connection = session_connection()
    work = tempfile.mkdtemp(prefix="quillora-compare-")
    load_before = os.getloadavg()
    fuzzing = subprocess.run(["pgrep", "-f", "_fuzz"], capture_output=True).returncode == 0
    began = datetime.datetime.now(datetime.timezone.utc)
    results = {program["name"]: [] for program in listed}
    startups = {program["name"]: [] for program in listed}
    try:
        homes = {}
        if not arguments.cold:
            for program in listed:
                homes[program["name"]] = make_home(program, work)
                print(f"warming up {program['name']}", flush=True)
                launch(program, homes[program["name"]], server, watcher, connection,
                       measure=False)
                time.sleep(2)
        def rounds(count, pause, one):
            """`count` rounds of one launch of each program, in an order that turns each
            round."""
            for round_index in range(count):
                turn = round_index % len(listed)
                for program in listed[turn:] + listed[:turn]:
                    home = (make_home(program, work) if arguments.cold
                            else homes[program["name"]])
                    one(round_index, program, home)
                    if arguments.cold:
                        shutil.rmtree(home, ignore_errors=True)
                    time.sleep(pause)

        def startup_only(round_index, program, home):
            figures = launch(program, home, server, watcher, connection, quick=True)
            startups[program["name"]].append(figures)
            if figures:
                print(f"start-up round {round_index + 1}  {program['name']:14} "
                      f"{figures['startup']:5.2f} s", flush=True)

        def whole_session(round_index, program, home):
            figures = launch(program, home, server, watcher, connection)
            results[program["name"]].append(figures)
            if figures:
                shown = (f"  shown {figures['idle_shown']:6.0f} ms"
                         if "idle_shown" in figures else "")
                print(f"round {round_index + 1}  {program['name']:14} start-up "
                      f"{figures['startup']:5.2f} s  PSS {figures['pss'] / 1024:6.1f} MiB "
                      f"({figures['processes']} processes; {figures['outsiders']} other "
                      f"WebKit)  idle hidden "
                      f"{figures['idle_hidden']:6.0f} ms{shown}", flush=True)

        # Start-up alone first, in rounds of seconds: the programs' launches of one round
        # meet the machine at nearly the same speed.
        rounds(arguments.startup_rounds, 1, startup_only)
        rounds(arguments.rounds, 2, whole_session)
    finally:
        connection.close_sync(None)
        watcher.stop()
        server.http.shutdown()
        shutil.rmtree(work, ignore_errors=True)

    summary = summarise(listed, results, startups)
    took = (datetime.datetime.now(datetime.timezone.utc) - began).total_seconds() / 60
    load_after = os.getloadavg()
    outsiders = [r["outsiders"] for runs in results.values() for r in runs if r]
    notes = (f"{began:%Y-%m-%d %H:%M} UTC, {arguments.page} page, {arguments.rounds} rounds, "
             f"{took:.0f} minutes; "
             + (f"start-up over {arguments.startup_rounds} short rounds of its own "
                "(start, ready, quit) before them; " if arguments.startup_rounds else "")
             + f"{built_from}; "
             f"{machine()}; homes {'fresh for every launch' if arguments.cold else 'one per program, warmed by one start'}; "
             f"idle windows {arguments.idle:.0f} s from {arguments.settle:.0f} s after the PSS "
             f"reading; PSS {arguments.rest:.0f} s after load; "
             f"load average {load_before[0]:.2f} before, {load_after[0]:.2f} after; "
             f"{min(outsiders, default=0)}–{max(outsiders, default=0)} other processes "
             "mapped WebKitGTK during the PSS readings"
             + ("; fuzzers were running (timings noisy)" if fuzzing else "") + ".")
    print()
    print(notes)
    print()
    print(tables(summary))
    write_results(arguments.label, summary, notes)
    print(f"\nwritten to {arguments.out}")


main()
