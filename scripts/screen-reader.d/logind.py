#!/usr/bin/python3
# logind, as far as the application hears it: the name org.freedesktop.login1 on the system bus,
# and its PrepareForSleep signal, sent when the run asks: SIGUSR1 tells that the computer is about
# to sleep (true), SIGUSR2 that it woke (false). Run on the screen-reader run's own system bus
# (DBUS_SYSTEM_BUS_ADDRESS), never the machine's. Prints "ready" once it owns the name, and
# "sleep" or "wake" once each signal is on the bus.
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

PATH = "/org/freedesktop/login1"
MANAGER = "org.freedesktop.login1.Manager"

loop = GLib.MainLoop()
bus = Gio.bus_get_sync(Gio.BusType.SYSTEM, None)


def tell(start):
    bus.emit_signal(None, PATH, MANAGER, "PrepareForSleep", GLib.Variant("(b)", (start,)))
    bus.flush_sync(None)
    print("sleep" if start else "wake", flush=True)
    return GLib.SOURCE_CONTINUE


def owned(_connection, _name):
    print("ready", flush=True)


def lost(_connection, _name):
    print("the name org.freedesktop.login1 is taken", file=sys.stderr, flush=True)
    loop.quit()


GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, tell, True)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR2, tell, False)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.login1", Gio.BusNameOwnerFlags.NONE, owned,
                               lost)
loop.run()
