#!/usr/bin/python3
"""Debian's python3-vobject as the other side of the dialer's vCard files.

  vobject_peer.py read CARDS.vcf EXPECTED.json
      Reads every card with vobject and compares names, numbers, addresses,
      e-mail, web address, note and custom values with EXPECTED (a list of
      contacts); prints each difference and exits 1 when there is one.
  vobject_peer.py write CONTACTS.json CARDS.vcf
      Writes the contacts as vobject writes vCards (3.0).

A contact is an object with the keys family, given, street, city, region,
code, country, home, work, cell, fax, email, url, note and custom (a list of
[caption, value] for X-OMBREL-CUSTOM1..3); empty values are left out.
"""
import json
import sys

import vobject

KEYS = ["family", "given", "street", "city", "region", "code", "country",
        "home", "work", "cell", "fax", "email", "url", "note"]


def phone_kind(tel):
    types = [t.lower() for t in tel.params.get("TYPE", [])]
    for kind in ("cell", "fax", "work", "home"):
        if kind in types:
            return kind
    return "home"


def contact_of(card):
    got = {}
    if hasattr(card, "n"):
        got["family"] = card.n.value.family
        got["given"] = card.n.value.given
    if hasattr(card, "adr"):
        a = card.adr.value
        got.update(street=a.street, city=a.city, region=a.region, code=a.code, country=a.country)
    for tel in card.contents.get("tel", []):
        got.setdefault(phone_kind(tel), tel.value)
    for key, prop in (("email", "email"), ("url", "url"), ("note", "note")):
        if prop in card.contents:
            got[key] = card.contents[prop][0].value
    custom = []
    for n in (1, 2, 3):
        for prop in card.contents.get("x-ombrel-custom%d" % n, []):
            custom.append([prop.params.get("X-CAPTION", [""])[0], prop.value])
    if custom:
        got["custom"] = custom
    # Lists (vobject splits at unescaped commas) back to text.
    for key, value in list(got.items()):
        if isinstance(value, list) and key != "custom":
            got[key] = ",".join(value)
    return {k: v for k, v in got.items() if v not in ("", None, [])}


def read(cards_path, expected_path):
    with open(cards_path, "rb") as f:
        raw = f.read()
    problems = []
    if b"\n" in raw.replace(b"\r\n", b""):
        problems.append("a line ends without CR LF")
    for number, line in enumerate(raw.split(b"\r\n"), 1):
        if len(line) > 75:
            problems.append("line %d is %d octets long" % (number, len(line)))
    cards = list(vobject.readComponents(raw.decode("utf-8")))
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    if len(cards) != len(expected):
        problems.append("%d cards, expected %d" % (len(cards), len(expected)))
    for i, (card, want) in enumerate(zip(cards, expected)):
        if card.version.value != "4.0":
            problems.append("card %d: version %r" % (i + 1, card.version.value))
        got = contact_of(card)
        want = {k: v for k, v in want.items() if v not in ("", None, [])}
        for key in KEYS + ["custom"]:
            if got.get(key) != want.get(key):
                problems.append("card %d, %s: read %r, expected %r" % (i + 1, key, got.get(key), want.get(key)))
    for p in problems:
        print(p)
    return 1 if problems else 0


def write(contacts_path, cards_path):
    with open(contacts_path, encoding="utf-8") as f:
        contacts = json.load(f)
    text = ""
    for c in contacts:
        card = vobject.vCard()
        card.add("n").value = vobject.vcard.Name(family=c.get("family", ""), given=c.get("given", ""))
        card.add("fn").value = (c.get("given", "") + " " + c.get("family", "")).strip()
        if any(c.get(k) for k in ("street", "city", "region", "code", "country")):
            adr = card.add("adr")
            adr.value = vobject.vcard.Address(street=c.get("street", ""), city=c.get("city", ""),
                                              region=c.get("region", ""), code=c.get("code", ""),
                                              country=c.get("country", ""))
            adr.type_param = "HOME"
        for kind, types in (("home", ["HOME", "VOICE"]), ("work", ["WORK", "VOICE"]),
                            ("cell", ["CELL"]), ("fax", ["FAX"])):
            if c.get(kind):
                tel = card.add("tel")
                tel.value = c[kind]
                tel.type_paramlist = types
        for key in ("email", "url", "note"):
            if c.get(key):
                card.add(key).value = c[key]
        for n, (caption, value) in enumerate(c.get("custom", []), 1):
            prop = card.add("x-ombrel-custom%d" % n)
            prop.value = value
            if caption:
                prop.params["X-CAPTION"] = [caption]
        text += card.serialize()
    with open(cards_path, "wb") as f:
        f.write(text.encode("utf-8"))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("read", "write"):
        sys.exit(__doc__)
    sys.exit((read if sys.argv[1] == "read" else write)(sys.argv[2], sys.argv[3]))
