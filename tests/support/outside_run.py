"""What the desktop checks run outside the test run share (tests/gnome, tests/kde): the
processes they start and stop (each run makes itself the subreaper of everything it
starts and stops every descendant by PID), waiting, logging, a network namespace of
their own, the two ways a run ends early, and the app under test."""

import ctypes
import json
import os
import signal
import subprocess
import time

CLONE_NEWNET = 0x40000000
IDENTIFIER = "app.quillora.desktop"
PR_SET_CHILD_SUBREAPER = 36


class SetupError(Exception):
    """The session could not be brought up, or the app not started: nothing was tested."""


class CheckFailed(Exception):
    """A check that the rest of the run depends on failed."""


def log(message):
    print(message, flush=True)


def wait_for(condition, timeout, what, error=SetupError):
    """Polls condition() until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise error(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(0.1)


def tail(path, lines=25):
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            return "".join(file.readlines()[-lines:])
    except FileNotFoundError:
        return "(no log)\n"


# --- processes -----------------------------------------------------------------------

def descendants(root):
    """PIDs of every live process below `root`, children first."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as file:
                fields = file.read().rpartition(")")[2].split()
        except OSError:
            continue
        if fields and fields[0] != "Z":
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, queue = [], [root]
    while queue:
        for child in children.get(queue.pop(0), []):
            found.append(child)
            queue.append(child)
    return found


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8", errors="replace") as file:
            return file.read().rpartition(")")[2].split()[0] != "Z"
    except OSError:
        return False


def reap():
    """Collects exited children, including orphans handed to this subreaper."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def stop(pids, timeout=10.0):
    """SIGTERM, then SIGKILL for whatever is left after `timeout`."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and any(alive(pid) for pid in pids):
        reap()
        time.sleep(0.1)
    for pid in pids:
        if alive(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    reap()


def start_xvfb(log_path, width, height):
    """Starts Xvfb on the first free display and gives its name (":N"). GLX for the
    compositors' software rendering; -noreset, as a server that resets when its last
    client leaves refuses whoever connects during the reset."""
    read_end, write_end = os.pipe()
    with open(log_path, "w", encoding="utf-8") as xvfb_log:
        subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                          f"{width}x{height}x24", "+extension", "GLX", "-nolisten", "tcp",
                          "-noreset"],
                         pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=xvfb_log)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise SetupError("Xvfb did not start:\n" + tail(log_path))
    return f":{number}"


def take_charge_of_processes():
    """Makes this process the subreaper of everything it starts, so orphans (forked buses,
    services they activate) can be found and stopped by PID, and has SIGTERM end the run
    through the same clean-up as a session that cannot be run."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        log("cannot become a subreaper; stray processes may outlive the script")

    def terminated(*_):
        raise SetupError("stopped by SIGTERM before the checks finished")
    signal.signal(signal.SIGTERM, terminated)


def private_network(port):
    """Moves this process into a network namespace of its own with its loopback up, so a
    stand-in web app can take `port` whatever else runs; without root, stays in the
    host's."""
    libc = ctypes.CDLL(None, use_errno=True)
    if os.geteuid() != 0 or libc.unshare(CLONE_NEWNET) != 0:
        log("note: not in a network namespace of its own; the stand-in web app needs "
            f"127.0.0.1:{port} free")
        return
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)


class App:
    """The test build with its own home and focus file (`areas`, the first current), in a
    session's environment with `env` added; `name` tells apart the apps of one run."""

    def __init__(self, path, workdir, areas, session_env, env=None, name="app"):
        self.home = os.path.join(workdir, f"{name}-home")
        self.focus_path = os.path.join(self.home, "config", IDENTIFIER, "focus.json")
        os.makedirs(os.path.dirname(self.focus_path))
        record = {"areas": [{"name": area} for area in areas], "current": 0, "rotate": False}
        with open(self.focus_path, "w", encoding="utf-8") as file:
            json.dump(record, file)
        self.path = path
        self.log = os.path.join(workdir, f"{name}.log")
        self.env = dict(session_env, HOME=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        **(env or {}))
        self.process = None

    def start(self):
        # Others rebuild this binary; it may be missing for a moment.
        wait_for(lambda: os.access(self.path, os.X_OK), 120, f"{self.path} to exist")
        with open(self.log, "a", encoding="utf-8") as file:
            self.process = subprocess.Popen([self.path], env=self.env, stdout=file,
                                            stderr=subprocess.STDOUT)

    def action(self, name):
        """A launcher entry's action (`--action=NAME`), handed to the running app."""
        with open(self.log, "a", encoding="utf-8") as file:
            status = subprocess.run([self.path, f"--action={name}"], env=self.env,
                                    stdout=file, stderr=subprocess.STDOUT,
                                    timeout=60).returncode
        if status != 0:
            raise CheckFailed(f"--action={name} ended with status {status}")

    def check_running(self):
        if self.process.poll() is not None:
            raise CheckFailed(f"the app ended with status {self.process.returncode}:\n"
                              + tail(self.log))

    def focus(self):
        with open(self.focus_path, encoding="utf-8") as file:
            return json.load(file)

    def output(self):
        with open(self.log, encoding="utf-8", errors="replace") as file:
            return file.read()

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            stop([self.process.pid])
