#!/usr/bin/python3
"""Saves what KWin shows as a PNG, through its ScreenShot2 D-Bus interface
(KWin lets any caller take one when started with
KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1).
    kwin_screenshot.py FILE.png
KWin writes the pixels into a pipe and answers their size and format;
ImageMagick's convert makes the PNG."""
import os
import subprocess
import sys
import threading

import dbus

FORMATS = {5: "bgra", 6: "bgra", 4: "bgra"}  # QImage ARGB32 kinds, little-endian in memory


def main():
    out = sys.argv[1]
    bus = dbus.SessionBus()
    shot = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"), "org.kde.KWin.ScreenShot2")
    read_end, write_end = os.pipe()
    data = bytearray()

    def drain():
        with os.fdopen(read_end, "rb") as f:
            data.extend(f.read())

    reader = threading.Thread(target=drain)
    reader.start()
    try:
        meta = shot.CaptureWorkspace({"native-resolution": True}, dbus.types.UnixFd(write_end), timeout=30)
    finally:
        os.close(write_end)
    reader.join(30)
    width, height, stride, kind = int(meta["width"]), int(meta["height"]), int(meta["stride"]), int(meta["format"])
    if kind not in FORMATS or len(data) < stride * height:
        sys.exit(f"kwin_screenshot: format {kind}, {len(data)} bytes for {width}x{height}")
    rows = b"".join(bytes(data[y * stride:y * stride + width * 4]) for y in range(height))
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", f"{FORMATS[kind]}:-", out],
                   input=rows, check=True)


if __name__ == "__main__":
    main()
