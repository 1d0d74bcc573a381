"""What a screen reader finds in the app's own widgets, over AT-SPI. The app must run with
the accessibility bridge on (NO_AT_BRIDGE=0; the test session turns it off for every
other program), and the accessibility bus must be up first (start_bus)."""

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# Starting the bus launcher can take long on a loaded machine, and both the app's bridge
# and this process's AT-SPI library give up after D-Bus's usual 25 s (the library then
# ends the whole process): we ask first, and wait longer.
BUS_START_TIMEOUT_MS = 120_000


def start_bus():
    """Has the session bus start the accessibility bus and waits until it answers."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                      GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, BUS_START_TIMEOUT_MS)


# Web content has a tree of its own, in the web process: nothing here is about it, and
# walking it costs seconds.
PAGE_ROLES = {Atspi.Role.DOCUMENT_WEB, Atspi.Role.DOCUMENT_FRAME, Atspi.Role.EMBEDDED}


def widgets(process_id, role_name, name):
    """The app's widgets with that role and accessible name that are on screen; none
    also while the app has not joined the accessibility bus."""
    found = []
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_process_id() == process_id:
            found += [node for node in _walk(application)
                      if described(node) == (role_name, name) and showing(node)]
    return found


def widget(process_id, role_name, name):
    """The first of the app's widgets with that role and accessible name that is on
    screen, or None."""
    return next(iter(widgets(process_id, role_name, name)), None)


def described(node):
    """(role name, accessible name), e.g. ("push button", "Next match")."""
    try:
        return node.get_role_name(), node.get_name()
    except GLib.Error:
        return None, None  # gone while we looked: a window closing


def showing(node):
    try:
        return node.get_state_set().contains(Atspi.StateType.SHOWING)
    except GLib.Error:
        return False


def children(node):
    try:
        found = [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except GLib.Error:
        return []
    return [child for child in found if child is not None]


def _walk(node):
    yield node
    try:
        if node.get_role() in PAGE_ROLES:
            return
    except GLib.Error:
        return
    for child in children(node):
        yield from _walk(child)
