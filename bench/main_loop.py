"""Waiting on the GLib main context for the benchmarks that time D-Bus signals, and
what they watch on it: the focus file being replaced and the tray item's label."""

import time

from gi.repository import Gio, GLib


def wait_until(predicate, timeout, what="condition", tick_ms=20):
    """Runs the main context until predicate() gives a true value, which is returned.
    It blocks between events instead of sleeping in a poll, so the time an event is seen is
    the time it arrived; a wake-up source every tick_ms bounds each wait and lets the
    predicate see the clock. Raises TimeoutError after `timeout` seconds."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    waker = GLib.timeout_add(tick_ms, lambda: True)
    try:
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError(f"timed out after {timeout:.0f} s waiting for {what}")
            context.iteration(True)
    finally:
        GLib.source_remove(waker)


def watch_focus_file_replacements(config_dir):
    """The monotonic times at which focus.json in `config_dir` was replaced (renamed into
    place), as the directory monitor reports them once the main context runs. Returns
    (times, monitor); keep the monitor for as long as the times are wanted."""
    replaced = []
    monitor = Gio.File.new_for_path(config_dir).monitor_directory(
        Gio.FileMonitorFlags.WATCH_MOVES, None)

    def on_change(monitor, file, other, event):
        target = other if other is not None else file
        if target.get_basename() == "focus.json" and event in (
                Gio.FileMonitorEvent.RENAMED, Gio.FileMonitorEvent.MOVED_IN,
                Gio.FileMonitorEvent.CREATED, Gio.FileMonitorEvent.CHANGES_DONE_HINT):
            replaced.append(time.monotonic())

    monitor.connect("changed", on_change)
    return replaced, monitor


def watch_labels(connection, client):
    """(monotonic time, label) of every XAyatanaNewLabel the tray item `client` sends."""
    labels = []
    connection.signal_subscribe(
        client.owner, "org.kde.StatusNotifierItem", "XAyatanaNewLabel", None, None,
        Gio.DBusSignalFlags.NONE,
        lambda *args: labels.append((time.monotonic(), args[5].unpack()[0])))
    return labels
