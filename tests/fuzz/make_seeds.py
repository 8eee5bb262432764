#!/usr/bin/env python3
"""Writes the seed corpora (corpus/<target>/) from the files' layouts.

Run from anywhere; the seeds are committed, so this only needs running again
when a layout or a target's input shape changes.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(folder, name, data):
    os.makedirs(os.path.join(HERE, "corpus", folder), exist_ok=True)
    with open(os.path.join(HERE, "corpus", folder, name), "wb") as f:
        f.write(data)


# The book: 18 fields, each a little-endian int16 length and Windows-1252 text.
def entry(*fields):
    fields = list(fields) + [b""] * (18 - len(fields))
    return b"".join(struct.pack("<h", len(f)) + f for f in fields)


put("book", "empty", b"")
put("book", "blank-entry", entry())
put("book", "two-entries", entry(b"Lee", b"Ann", b"1 High St", b"", b"Leeds", b"", b"LS1",
                                  b"0113 1", b"0113 2", b"UK", b"ann@example.org")
    + entry(b"M\xfcller", b"J\xfcrgen", *[b"x"] * 15, b"5 \x80, \x93quoted\x94\r\nline two"))
put("book", "every-field", entry(*[bytes([ord("a") + i]) for i in range(18)]))
put("book", "cut-inside", entry(b"Ng", b"Bo")[:9])
put("book", "negative-length", entry(b"Ok") + b"\xff\xff")

# Entries for the encoder: FuzzedDataProvider strings end at a backslash
# followed by another character.
put("entries", "plain", b"\x01Lee\\x\x01Ann\\x" + b"\x01\\x" * 16 + b"\x00")
put("entries", "unicode", "\x01Müller\\x\x01Ωmega\\x\x01€ “q”\\x".encode() + b"\x00")


# The launcher's catalogue: records of 371 bytes.
def record(description, target, hotkey, active=1, kind=1, deleted=0):
    pad = lambda text, width: text.ljust(width, b" ")[:width]
    return (pad(description, 40) + pad(target, 250) + pad(hotkey, 25) + pad(hotkey.lower(), 25)
            + pad(hotkey.lower(), 25) + struct.pack("<hhh", active, kind, deleted))


put("catalogue", "empty", b"")
put("catalogue", "two", record(b"Editor", b"/usr/bin/gedit", b"Ctrl + Alt + E")
    + record(b"Open CD", b"", b"Shift + F9", kind=5))
put("catalogue", "deleted-and-partial", record(b"Gone", b"x", b"Alt + G", deleted=1) + b"Half")
put("catalogue", "high-bytes", record(b"Caf\xe9 \x80", b"C:\\Programme\\M\xfcller.exe", b"Ctrl + \xe9"))

# Profile: section, key, value, other key (each ending "\\x"), then the file.
put("profile", "fresh", b"return info\\xMessage1\\x1 Main St\\xMessage2\\x")
put("profile", "existing", b"Software\\Kelmar\\Orvane\\xPort\\x37\\xServer\\x"
    b"; comment\r\n[Software\\Kelmar\\Orvane]\r\nServer=time.example.org\r\nPort = 37\r\n\r\n[other]\r\nk=v\r\n")
put("profile", "line-breaks", b"s\\xk\\xone\r\n[s]\nk=injected\\xk2\\x[s]\nk=old\n")
put("profile", "blanks-and-quotes", b" s \\x\tk \\x \"quoted\" \\xK\\x[ s ]\nK = 'v'\n")

# Windows-1252 both ways.
put("cp1252", "all-bytes", bytes(range(256)))
put("cp1252", "utf8", "Müller € “quoted” Ÿ".encode())
put("cp1252", "overlong", b"x\xc0\x8aInjected=1")

# Time replies: four bytes, then the zone and clock the target draws.
put("reply", "zeros", b"\x00\x00\x00\x00" + b"\x01" * 24)
put("reply", "year-2000", b"\xbc\x17\xc2\x00" + b"\x02\x2c\x01\x3c" + b"\x00" * 20)
put("reply", "top-bit-clear", b"\x7f\xff\xff\xff" + b"\xff" * 24)
put("reply", "year-2026", struct.pack(">I", 3976000000) + b"\x10" * 24)


# NTS key establishment answers: 16-bit type (top bit critical), 16-bit
# length, body; End of Message last.
def ke(rtype, body=b"", critical=False):
    return struct.pack(">HH", rtype | (0x8000 if critical else 0), len(body)) + body


eom = ke(0, critical=True)
put("ntske", "accepted", ke(1, b"\0\0", True) + ke(4, b"\0\x0f") + ke(5, b"\xc0" * 64) * 2
    + ke(7, b"\x01\x7b") + ke(6, b"ntp.example.org") + eom)
put("ntske", "error", ke(2, b"\0\x01", True) + eom)
put("ntske", "other-algorithm", ke(1, b"\0\0", True) + ke(4, b"\0\x1e") + ke(5, b"x" * 16) + eom)
put("ntske", "cut", (ke(1, b"\0\0", True) + ke(4, b"\0\x0f"))[:7])


# NTP replies with NTS fields: 48-byte header, then fields of a 16-bit type,
# a 16-bit length counting the whole field, and a body padded to 4 bytes.
def field(ftype, body):
    body += b"\0" * (-len(body) % 4)
    return struct.pack(">HH", ftype, 4 + len(body)) + body


header = bytes([0x24, 1, 0, 0]) + b"\0" * 8 + b"LOCL" + b"\0" * 32
authenticator = field(0x0404, struct.pack(">HH", 16, 16 + 68) + b"\x11" * 16 + b"\x22" * 84)
put("ntsfields", "reply", header + field(0x0104, b"\0" * 32) + authenticator)
put("ntsfields", "nak", bytes([0x24, 0, 0, 0]) + b"\0" * 8 + b"NTSN" + b"\0" * 32 + field(0x0104, b"\0" * 32))
put("ntsfields", "no-authenticator", header + field(0x0104, b"\0" * 32) + field(0x0204, b"\xc0" * 64))
put("ntsfields", "overlong", header + struct.pack(">HH", 0x0404, 400) + b"\0" * 12)


# NTP replies to the target's fixed cookie: a header, then extension fields.
def ntp_reply(leap, stratum, refid, xmit_offset=1000, cookie=0x0102030405060708, t=0xEC000000 << 32):
    return struct.pack(">BBbbIII", (leap << 6) | (4 << 3) | 4, stratum, 0, -20, 0, 0, refid) + struct.pack(
        ">QQQQ", 0, cookie, t, t + xmit_offset)


put("ntp", "reply", ntp_reply(0, 2, 0x7F000001))
put("ntp", "kiss-rate", ntp_reply(3, 0, 0x52415445))
put("ntp", "with-fields", ntp_reply(0, 2, 0) + struct.pack(">HH", 0x104, 16) + b"x" * 12
    + struct.pack(">HH", 0x404, 8) + b"abcd")
