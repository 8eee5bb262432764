#!/usr/bin/python3
# A Secret Service that takes every call and never answers, as a keyring
# waiting behind its unlock prompt does. Prints "ready" once it owns the name.
import dbus
import dbus.lowlevel
import dbus.mainloop.glib
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
held = []


def swallow(connection, message):
    if message.get_type() == dbus.lowlevel.MESSAGE_TYPE_METHOD_CALL and message.get_interface() != "org.freedesktop.DBus":
        held.append(message)
        return dbus.lowlevel.HANDLER_RESULT_HANDLED
    return None


bus.add_message_filter(swallow)
bus.request_name("org.freedesktop.secrets")
print("ready", flush=True)
GLib.MainLoop().run()
