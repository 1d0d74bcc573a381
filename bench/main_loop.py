"""Waiting on the GLib main context for the benchmarks that time D-Bus signals."""

import time

from gi.repository import GLib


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
