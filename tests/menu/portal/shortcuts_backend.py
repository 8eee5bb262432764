#!/usr/bin/python3
"""A desktop's GlobalShortcuts backend for the tests, in the place of
KDE's or GNOME's: org.freedesktop.impl.portal.GlobalShortcuts with its
Request and Session objects, served to the real xdg-desktop-portal
frontend on the tests' private bus.

Unlike a desktop it asks nobody: it binds every shortcut with its
preferred trigger, unless told to refuse it or to answer another
trigger. The tests steer it through org.kelmar.test.Shortcuts on
/control:
  Binds() -> s              every BindShortcuts call so far, as JSON, each
                            with its session and how many CreateSession
                            calls came before it
  Refuse(s id)              leave `id` out of the next answers
  Answer(s id, s trigger)   answer `trigger` for `id` instead of its own
  RefuseAll(b)              answer every later BindShortcuts with 2 (ended)
  Change(s id, s trigger)   bind `id` to `trigger` in the last session that
                            asked for it, as a user in the desktop's
                            settings, and emit ShortcutsChanged for it alone
  Activate(s id) / Deactivate(s id)
                            emit Activated / Deactivated for `id` in the
                            last session that bound it
  Burst(s id, u n, b releases)
                            emit n Activated for `id` at once, each
                            followed by a Deactivated when `releases`
  Sessions() -> s           the shortcuts option of every CreateSession,
                            as JSON (null when it had none)
  Sent() -> s               the same of every CreateSession a caller sent
                            the frontend, overheard on the bus (frontends
                            drop the options they do not know)
Usage: shortcuts_backend.py BUS_NAME
"""
import json
import sys
import time

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IMPL = "org.freedesktop.impl.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.impl.portal.Request"
SESSION = "org.freedesktop.impl.portal.Session"
CONTROL = "org.kelmar.test.Shortcuts"


class Request(dbus.service.Object):
    @dbus.service.method(REQUEST)
    def Close(self):
        self.remove_from_connection()


class Session(dbus.service.Object):
    def __init__(self, bus, path, backend):
        super().__init__(bus, path)
        self.path = path
        self.backend = backend
        self.bound = {}          # id -> trigger in force
        self.descriptions = {}   # id -> the description it was bound with

    @dbus.service.method(SESSION)
    def Close(self):
        self.backend.sessions.pop(self.path, None)
        self.Closed()
        self.remove_from_connection()

    @dbus.service.signal(SESSION)
    def Closed(self):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return dbus.UInt32(1)


class Backend(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus = bus
        self.sessions = {}
        self.binds = []
        self.refused = set()
        self.answers = {}
        self.refuse_all = False
        self.created = 0
        self.session_options = []
        self.sent_options = []
        # The tests' bus lets every connection eavesdrop.
        bus.add_match_string("eavesdrop=true,type='method_call',interface='org.freedesktop.portal.GlobalShortcuts',"
                             "member='CreateSession'")
        bus.add_message_filter(self._overheard)

    def _overheard(self, bus, message):
        if (message.get_type() == dbus.lowlevel.MESSAGE_TYPE_METHOD_CALL
                and message.get_interface() == "org.freedesktop.portal.GlobalShortcuts"
                and message.get_member() == "CreateSession"):
            args = message.get_args_list()
            given = args[0].get("shortcuts") if args else None
            self.sent_options.append(None if given is None else [str(i) for i, _ in given])
            # The frontend's to answer: this object must not (its path is the same).
            return dbus.lowlevel.HANDLER_RESULT_HANDLED
        return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED

    # The desktop's side.
    @dbus.service.method(IMPL, in_signature="oosa{sv}", out_signature="ua{sv}")
    def CreateSession(self, handle, session_handle, app_id, options):
        request = Request(self.bus, handle)
        self.sessions[str(session_handle)] = Session(self.bus, session_handle, self)
        self.created += 1
        given = options.get("shortcuts")
        self.session_options.append(None if given is None else [str(i) for i, _ in given])
        request.remove_from_connection()
        # Debian 12's frontend copies the shortcuts a new session already has
        # from this answer and asserts when there are none.
        return dbus.UInt32(0), {"session_id": dbus.String(str(session_handle)),
                                "shortcuts": dbus.Array([], signature="(sa{sv})")}

    @dbus.service.method(IMPL, in_signature="ooa(sa{sv})sa{sv}", out_signature="ua{sv}")
    def BindShortcuts(self, handle, session_handle, shortcuts, parent_window, options):
        request = Request(self.bus, handle)
        call = {"session": str(session_handle), "created": self.created, "shortcuts": []}
        answered = []
        session = self.sessions.get(str(session_handle))
        for shortcut_id, props in shortcuts:
            shortcut_id = str(shortcut_id)
            call["shortcuts"].append({"id": shortcut_id,
                                      "description": str(props.get("description", "")),
                                      "preferred_trigger": str(props.get("preferred_trigger", ""))})
            if shortcut_id in self.refused:
                continue
            trigger = self.answers.get(shortcut_id, str(props.get("preferred_trigger", "")))
            answered.append((shortcut_id, {"description": props.get("description", ""),
                                           "trigger_description": dbus.String(trigger)}))
        self.binds.append(call)
        request.remove_from_connection()
        if self.refuse_all:
            return dbus.UInt32(2), {}
        if session is not None:
            session.bound = {i: str(p["trigger_description"]) for i, p in answered}
            session.descriptions = {i: str(p["description"]) for i, p in answered}
        return dbus.UInt32(0), {"shortcuts": dbus.Array(answered, signature="(sa{sv})")}

    @dbus.service.method(IMPL, in_signature="oo", out_signature="ua{sv}")
    def ListShortcuts(self, handle, session_handle):
        session = self.sessions.get(str(session_handle))
        listed = [self._listed(session, i) for i in session.bound] if session else []
        return dbus.UInt32(0), {"shortcuts": dbus.Array(listed, signature="(sa{sv})")}

    @dbus.service.signal(IMPL, signature="oa(sa{sv})")
    def ShortcutsChanged(self, session_handle, shortcuts):
        pass

    @dbus.service.signal(IMPL, signature="osta{sv}")
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(IMPL, signature="osta{sv}")
    def Deactivated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return dbus.UInt32(1)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"version": dbus.UInt32(1)}

    # The tests' side.
    @dbus.service.method(CONTROL, out_signature="s")
    def Binds(self):
        return json.dumps(self.binds)

    @dbus.service.method(CONTROL, in_signature="s")
    def Refuse(self, shortcut_id):
        self.refused.add(str(shortcut_id))

    @dbus.service.method(CONTROL, in_signature="ss")
    def Answer(self, shortcut_id, trigger):
        self.answers[str(shortcut_id)] = str(trigger)

    @dbus.service.method(CONTROL, in_signature="ss")
    def Change(self, shortcut_id, trigger):
        shortcut_id = str(shortcut_id)
        for path in reversed(list(self.sessions)):
            session = self.sessions[path]
            if any(s["id"] == shortcut_id for b in self.binds if b["session"] == path for s in b["shortcuts"]):
                session.bound[shortcut_id] = str(trigger)
                listed = [self._listed(session, shortcut_id)]
                self.ShortcutsChanged(dbus.ObjectPath(path), dbus.Array(listed, signature="(sa{sv})"))
                return
        raise dbus.exceptions.DBusException("no session asked for " + shortcut_id,
                                            name=CONTROL + ".Error.NotBound")

    @dbus.service.method(CONTROL, in_signature="b")
    def RefuseAll(self, refuse):
        self.refuse_all = bool(refuse)

    # A shortcut as a desktop lists it: the frontend copies both texts and
    # asserts on a missing one.
    @staticmethod
    def _listed(session, shortcut_id):
        return (shortcut_id, {"description": dbus.String(session.descriptions.get(shortcut_id, "")),
                              "trigger_description": dbus.String(session.bound[shortcut_id])})

    def _holder(self, shortcut_id):
        for path in reversed(list(self.sessions)):
            if shortcut_id in self.sessions[path].bound:
                return path
        raise dbus.exceptions.DBusException("no session binds " + shortcut_id,
                                            name=CONTROL + ".Error.NotBound")

    def _now(self):
        return dbus.UInt64(time.time_ns() // 1000)

    @dbus.service.method(CONTROL, in_signature="s")
    def Activate(self, shortcut_id):
        self.Activated(dbus.ObjectPath(self._holder(str(shortcut_id))), shortcut_id, self._now(),
                       dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(CONTROL, out_signature="s")
    def Sessions(self):
        return json.dumps(self.session_options)

    @dbus.service.method(CONTROL, out_signature="s")
    def Sent(self):
        return json.dumps(self.sent_options)

    @dbus.service.method(CONTROL, in_signature="sub")
    def Burst(self, shortcut_id, count, releases):
        path = dbus.ObjectPath(self._holder(str(shortcut_id)))
        for _ in range(int(count)):
            self.Activated(path, shortcut_id, self._now(), dbus.Dictionary({}, signature="sv"))
            if releases:
                self.Deactivated(path, shortcut_id, self._now(), dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(CONTROL, in_signature="s")
    def Deactivate(self, shortcut_id):
        self.Deactivated(dbus.ObjectPath(self._holder(str(shortcut_id))), shortcut_id, self._now(),
                         dbus.Dictionary({}, signature="sv"))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    backend = Backend(bus)
    name = dbus.service.BusName(sys.argv[1], bus, do_not_queue=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)
    print("ready", flush=True)
    loop.run()
    del name, backend


if __name__ == "__main__":
    main()
