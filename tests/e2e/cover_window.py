"""A plain window in one colour, for covering the screen in Wayland tests: a native
Wayland client whose app id is `quillora-cover`. Runs until killed."""

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

COLOUR = "#20c040"


def main():
    GLib.set_prgname("quillora-cover")
    style = Gtk.CssProvider()
    style.load_from_data(f"window {{ background: {COLOUR}; }}".encode())
    window = Gtk.Window(title="cover")
    window.get_style_context().add_provider(style, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
