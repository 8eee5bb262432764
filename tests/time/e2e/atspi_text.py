#!/usr/bin/python3
"""Prints the text of the control named NAME (its accessible description),
read over AT-SPI the way a screen reader reads it: a text box's text, or
the accessible name (a label's text). Exit status 1 when no application on
the accessibility bus has such a control (yet).

  atspi_text.py NAME         the text
  atspi_text.py --role NAME  what a screen reader announces first: the role,
                             the accessible name, and "Text" when the text
                             interface reads it, one to a line"""
import sys

import pyatspi


def find(node, name, depth=0):
    if node is None or depth > 30:
        return None
    try:
        if node.description == name:
            return node
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), name, depth + 1)
            if found is not None:
                return found
    except Exception:  # an application that went away while walked
        return None
    return None


def main():
    role = sys.argv[1] == "--role"
    name = sys.argv[-1]
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        control = find(application, name)
        if control is not None:
            try:
                text = control.queryText().getText(0, -1)
            except NotImplementedError:
                text = None
            if role:
                print(control.getRoleName())
                print(control.name)
                if text is not None:
                    print("Text")
            else:
                print(control.name if text is None else text)
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
