#!/usr/bin/python3
# The rest of the desktop, as far as a screen reader is concerned: one window with one button that
# holds the keyboard while Corvane's panel is closed. On a real desktop another window takes the
# keyboard when the panel closes, and Orca announces the panel anew when it comes back; on a bare
# X server nothing would, and Orca, still on the panel's last control, would say nothing.
import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

window = Gtk.Window(title="Desktop")
window.set_default_size(240, 80)
window.move(0, 600)
window.add(Gtk.Button(label="Desktop"))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
