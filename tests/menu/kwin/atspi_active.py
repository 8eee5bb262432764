#!/usr/bin/python3
"""Exit status 0 when a window titled NAME is shown and active (it has the
keyboard), read over AT-SPI as a screen reader reads it; 1 when not (yet).
    atspi_active.py NAME
    atspi_active.py --list   every application's windows and their states"""
import sys

import pyatspi


def windows():
    for application in pyatspi.Registry.getDesktop(0):
        try:
            for window in application:
                yield application, window
        except Exception:  # an application that went away while walked
            continue


def main():
    if sys.argv[1] == "--list":
        for application, window in windows():
            states = window.getState()
            print(application.name, window.getRoleName(), repr(window.name),
                  "showing" if states.contains(pyatspi.STATE_SHOWING) else "hidden",
                  "active" if states.contains(pyatspi.STATE_ACTIVE) else "")
        return 0
    for _, window in windows():
        try:
            states = window.getState()
            if (window.name == sys.argv[1] and states.contains(pyatspi.STATE_SHOWING)
                    and states.contains(pyatspi.STATE_ACTIVE)):
                return 0
        except Exception:
            continue
    return 1


if __name__ == "__main__":
    sys.exit(main())
