"""A small window that offers one address to drag, as a file manager or a browser's
address bar does: as a URI list and as text. Run by the end-to-end tests inside the
desktop session: drag_source.py ADDRESS"""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

TITLE = "drag source"


def main(address):
    window = Gtk.Window(title=TITLE)
    window.set_default_size(160, 160)
    window.move(0, 0)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    window.add(box)
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    box.drag_source_add_uri_targets()
    box.drag_source_add_text_targets()

    def give(_widget, _context, data, info, _time):
        if data.get_target().name() == "text/uri-list":
            data.set_uris([address])
        else:
            data.set_text(address, -1)

    box.connect("drag-data-get", give)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main(sys.argv[1])
