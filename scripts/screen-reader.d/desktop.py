#!/usr/bin/python3
# The rest of the desktop, as far as a screen reader is concerned: one window with one button that
# holds the keyboard while Corvane's panel is closed. On a real desktop another window takes the
# keyboard when the panel closes, and Orca announces the panel anew when it comes back; on a bare
# X server nothing would, and Orca, still on the panel's last control, would say nothing.
# Usage: desktop.py [title] (by default "Desktop"; the window's button bears the same name)
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

title = sys.argv[1] if len(sys.argv) > 1 else "Desktop"
window = Gtk.Window(title=title)
window.set_default_size(240, 80)
window.move(0, 600)
window.add(Gtk.Button(label=title))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
