#!/usr/bin/python3
"""A private system bus with python3-dbusmock's timedated and polkitd on it.

Prints the bus address as its first line, then serves until its standard
input closes. timedated's SetTime asks polkit first, as the real one does
(action org.freedesktop.timedate1.set-time), and answers AccessDenied when
polkit says no; the test sets polkit's answer and the NTP property over the
bus and reads SetTime's calls from the mock's call log."""
import os
import subprocess
import sys

import dbus

from dbusmock import DBusTestCase

SET_TIME = '''
import time
import dbus
self.Set("org.freedesktop.timedate1", "TestCalledAt", dbus.Int64(time.time_ns() // 1000))
authority = dbus.Interface(
    dbus.SystemBus().get_object("org.freedesktop.PolicyKit1", "/org/freedesktop/PolicyKit1/Authority"),
    "org.freedesktop.PolicyKit1.Authority")
subject = ("system-bus-name", {"name": dbus.String("caller", variant_level=1)})
allowed = authority.CheckAuthorization(subject, "org.freedesktop.timedate1.set-time",
                                       dbus.Dictionary({}, signature="ss"), dbus.UInt32(1 if args[2] else 0), "")[0]
if not allowed:
    raise dbus.exceptions.DBusException("Access denied", name="org.freedesktop.DBus.Error.AccessDenied")
'''


def main():
    DBusTestCase.start_system_bus()
    quiet = subprocess.DEVNULL
    polkit, _ = DBusTestCase.spawn_server_template('polkitd', {}, stdout=quiet)
    timedated, obj = DBusTestCase.spawn_server_template('timedated', {'NTP': False}, stdout=quiet)
    # When SetTime arrived, in microseconds, for the test to compare its argument with.
    obj.AddProperty('org.freedesktop.timedate1', 'TestCalledAt', dbus.Int64(0),
                    dbus_interface='org.freedesktop.DBus.Mock')
    obj.AddMethod('org.freedesktop.timedate1', 'SetTime', 'xbb', '', SET_TIME,
                  dbus_interface='org.freedesktop.DBus.Mock')
    print(os.environ['DBUS_SYSTEM_BUS_ADDRESS'], flush=True)
    try:
        sys.stdin.read()
    finally:
        for process in (timedated, polkit):
            process.terminate()
            process.wait()
        DBusTestCase.tearDownClass()


if __name__ == '__main__':
    main()
