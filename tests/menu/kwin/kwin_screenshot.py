#!/usr/bin/python3
"""Saves what KWin shows as a PNG, through its ScreenShot2 D-Bus interface
(KWin lets any caller take one when started with
KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1).
    kwin_screenshot.py FILE.png
KWin writes the pixels into a pipe and answers their size and format;
ImageMagick's convert makes the PNG. Exit status 2: this KWin takes no
screenshots (KWin 6 without OpenGL compositing, as its virtual backend is
without a GPU's render node)."""
import os
import subprocess
import sys
import threading

import dbus

FORMATS = {5: "bgra", 6: "bgra", 4: "bgra"}  # QImage ARGB32 kinds, little-endian in memory


def main():
    out = sys.argv[1]
    bus = dbus.SessionBus()
    shot = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2", introspect=False),
                          "org.kde.KWin.ScreenShot2")
    read_end, write_end = os.pipe()
    # The call's copy of the write end: ours closes now, so the pipe ends
    # when KWin has written and this copy has gone.
    fd = dbus.types.UnixFd(write_end)
    os.close(write_end)
    data = bytearray()

    def drain():
        with os.fdopen(read_end, "rb") as f:
            data.extend(f.read())

    reader = threading.Thread(target=drain, daemon=True)
    reader.start()
    try:
        meta = shot.CaptureWorkspace(dbus.Dictionary({"native-resolution": True}, signature="sv"), fd, timeout=30)
    except dbus.exceptions.DBusException as e:
        if e.get_dbus_name() == "org.freedesktop.DBus.Error.UnknownObject":
            # KWin 6 loads its screenshot effect only with OpenGL compositing.
            print("kwin_screenshot: KWin offers no screenshots (no OpenGL compositing)", file=sys.stderr)
            return 2
        raise
    finally:
        del fd
    reader.join(30)
    width, height, stride, kind = int(meta["width"]), int(meta["height"]), int(meta["stride"]), int(meta["format"])
    if kind not in FORMATS or len(data) < stride * height:
        sys.exit(f"kwin_screenshot: format {kind}, {len(data)} bytes for {width}x{height}")
    rows = b"".join(bytes(data[y * stride:y * stride + width * 4]) for y in range(height))
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", f"{FORMATS[kind]}:-", out],
                   input=rows, check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
