#!/usr/bin/env python3
"""Turns key strokes into lines for fakekeys, as a US keyboard types them:
    keylines.py STROKE...
A stroke is a combination such as alt+f, ctrl+alt+k, tab, return, space
(modifiers go down first, in order, and come up last), or text:STRING,
every character of STRING typed, Shift held where the keyboard needs it.
Characters outside the keyboard's main block are refused."""
import sys

MODIFIERS = {"ctrl": 29, "shift": 42, "alt": 56, "super": 125}
NAMED = {"tab": 15, "return": 28, "space": 57, "escape": 1, "backspace": 14}
ROWS = [("1234567890-=", 2), ("qwertyuiop[]", 16), ("asdfghjkl;'", 30), ("zxcvbnm,./", 44)]
SHIFTED = dict(zip('!@#$%^&*()_+{}:"<>?', "1234567890-=[];',./"))
PLAIN = {c: start + i for row, start in ROWS for i, c in enumerate(row)}
PLAIN[" "] = 57
PLAIN["`"] = 41
PLAIN["\\"] = 43
SHIFTED.update({"~": "`", "|": "\\"})
GAP = "sleep 15"  # lets the client take each stroke in before the next


def strokes_of(text):
    for c in text:
        if c in PLAIN:
            yield [], PLAIN[c]
        elif c.lower() in PLAIN and c.isalpha():
            yield [MODIFIERS["shift"]], PLAIN[c.lower()]
        elif c in SHIFTED:
            yield [MODIFIERS["shift"]], PLAIN[SHIFTED[c]]
        else:
            sys.exit(f"keylines: no key types {c!r}")


def combination(text):
    *mods, key = text.lower().split("+")
    try:
        codes = [MODIFIERS[m] for m in mods]
    except KeyError as e:
        sys.exit(f"keylines: no modifier {e.args[0]!r}")
    if key in NAMED:
        return codes, NAMED[key]
    if len(key) == 1 and key in PLAIN:
        return codes, PLAIN[key]
    sys.exit(f"keylines: no key {key!r}")


def main():
    for arg in sys.argv[1:]:
        strokes = list(strokes_of(arg[5:])) if arg.startswith("text:") else [combination(arg)]
        for mods, key in strokes:
            lines = [f"down {m}" for m in mods] + [f"down {key}", f"up {key}"]
            lines += [f"up {m}" for m in reversed(mods)] + [GAP]
            print("\n".join(lines))


if __name__ == "__main__":
    main()
