#!/usr/bin/python3
"""The shortcuts portal as GNOME 48 serves it, for the tests: Debian 13's
frontend (xdg-desktop-portal 1.20) with xdg-desktop-portal-gnome 48.0
behind it, played as one scripted service on the tests' private bus
(neither is on Debian 12). It owns org.freedesktop.portal.Desktop and
plays their quirks:
  - the host registry (org.freedesktop.host.portal.Registry.Register)
    gives a connection its app id; it must come before the connection's
    first call of any kind (a property read included), and only once;
  - a bind from a caller with no app id, or one that is not reverse-DNS,
    or one with no desktop file <id>.desktop under
    $XDG_DATA_DIRS/applications, is refused ("invalid app_id"): code 2,
    no shortcuts;
  - a bind that works is answered with code 2 all the same, with the
    shortcuts and their triggers (GNOME 48.0);
  - a BindShortcuts with an empty list ends the service (1.20 aborts);
  - the shortcuts option of CreateSession is dropped.
The tests steer it through org.kelmar.test.Gnome on /org/freedesktop/portal/desktop:
  Registered() -> s     the app id each connection registered, as JSON
  Binds() -> s          every BindShortcuts: {sender, app_id, shortcuts}
  RefuseAll(b)          answer later binds as a user who declines GNOME's
                        dialog (code 1, no shortcuts)
  Activate(s id) / Deactivate(s id)
                        the shortcut pressed / released in its session
Usage: gnome48_frontend.py
"""
import json
import os
import re
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REGISTRY = "org.freedesktop.host.portal.Registry"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"
CONTROL = "org.kelmar.test.Gnome"
APP_ID = re.compile(r"^[A-Za-z_][A-Za-z0-9_-]*(\.[A-Za-z_][A-Za-z0-9_-]*)+$")


def has_desktop_file(app_id):
    dirs = os.environ.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share").split(":")
    return any(os.path.isfile(os.path.join(d, "applications", app_id + ".desktop")) for d in dirs if d)


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, code, results):
        pass

    @dbus.service.method(REQUEST)
    def Close(self):
        self.remove_from_connection()


class Session(dbus.service.Object):
    def __init__(self, bus, path, frontend):
        super().__init__(bus, path)
        self.path = path
        self.frontend = frontend

    @dbus.service.method(SESSION)
    def Close(self):
        self.frontend.sessions.pop(self.path, None)
        self.remove_from_connection()

    @dbus.service.signal(SESSION, signature="a{sv}")
    def Closed(self, details):
        pass


class Frontend(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.bus = bus
        self.app_ids = {}       # sender -> app id ("" once it called without)
        self.sessions = {}      # path -> Session
        self.bound = {}         # session path -> [ids]
        self.binds = []
        self.refuse_all = False

    def _app_id(self, sender):
        # As the frontend does: the first portal call fixes the app id.
        return self.app_ids.setdefault(sender, "")

    def _request(self, sender, options):
        token = str(options.get("handle_token", "t%d" % time.monotonic_ns()))
        path = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        return Request(self.bus, path)

    def _answer(self, request, code, results):
        def send():
            request.Response(dbus.UInt32(code), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False
        GLib.idle_add(send)

    @dbus.service.method(REGISTRY, in_signature="sa{sv}", sender_keyword="sender")
    def Register(self, app_id, options, sender=None):
        if sender in self.app_ids:
            raise dbus.exceptions.DBusException("Connection already associated with an application ID",
                                                name="org.freedesktop.portal.Error.Failed")
        self.app_ids[sender] = str(app_id)

    # Any call fixes the app id, the property's too (the frontend looks the
    # caller up when it authorizes a call).
    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v", sender_keyword="sender")
    def Get(self, interface, name, sender=None):
        self._app_id(sender)
        if interface == SHORTCUTS and name == "version":
            return dbus.UInt32(1)
        raise dbus.exceptions.DBusException("No such property", name="org.freedesktop.DBus.Error.InvalidArgs")

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        self._app_id(sender)
        request = self._request(sender, options)
        path = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"), options.get("session_handle_token", "s"))
        self.sessions[path] = Session(self.bus, path, self)
        self._answer(request, 0, {"session_handle": dbus.String(path)})
        return request

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent, options, sender=None):
        if len(shortcuts) == 0:
            print("BindShortcuts with no shortcuts: aborting, as 1.20 does", flush=True)
            os._exit(134)
        app_id = self._app_id(sender)
        request = self._request(sender, options)
        ids = [str(i) for i, _ in shortcuts]
        self.binds.append({"sender": str(sender), "app_id": app_id, "shortcuts": ids})
        if not APP_ID.match(app_id) or not has_desktop_file(app_id):
            print("invalid app_id %r" % app_id, flush=True)
            self._answer(request, 2, {})
            return request
        if self.refuse_all:
            self._answer(request, 1, {})
            return request
        self.bound[str(session)] = ids
        listed = [(str(i), {"description": p.get("description", ""),
                            "trigger_description": dbus.String(str(p.get("preferred_trigger", "")))})
                  for i, p in shortcuts]
        self._answer(request, 2, {"shortcuts": dbus.Array(listed, signature="(sa{sv})")})
        return request

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Deactivated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.method(CONTROL, out_signature="s")
    def Registered(self):
        return json.dumps(self.app_ids)

    @dbus.service.method(CONTROL, out_signature="s")
    def Binds(self):
        return json.dumps(self.binds)

    @dbus.service.method(CONTROL, in_signature="b")
    def RefuseAll(self, refuse):
        self.refuse_all = bool(refuse)

    def _holder(self, shortcut_id):
        for path in reversed(list(self.bound)):
            if shortcut_id in self.bound[path] and path in self.sessions:
                return dbus.ObjectPath(path)
        raise dbus.exceptions.DBusException("no session binds " + shortcut_id, name=CONTROL + ".Error.NotBound")

    @dbus.service.method(CONTROL, in_signature="s")
    def Activate(self, shortcut_id):
        self.Activated(self._holder(str(shortcut_id)), shortcut_id, dbus.UInt64(time.time_ns() // 1000),
                       dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(CONTROL, in_signature="s")
    def Deactivate(self, shortcut_id):
        self.Deactivated(self._holder(str(shortcut_id)), shortcut_id, dbus.UInt64(time.time_ns() // 1000),
                         dbus.Dictionary({}, signature="sv"))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    frontend = Frontend(bus)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)
    print("ready", flush=True)
    loop.run()
    del name, frontend


if __name__ == "__main__":
    sys.exit(main())
