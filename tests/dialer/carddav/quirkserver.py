#!/usr/bin/env python3
"""A small CardDAV address book that behaves as quirky real servers do.

It serves one address book at /c/ on 127.0.0.1 (a port the system picks,
written to --port-file) and keeps its cards in memory, seeded from the
.vcf files of --seed. Every quirk is switched on by name (--quirk, may be
given more than once); without any it is a plain, correct server:

  encoded-at      the listing spells "@" in a card's name as %40; the
                  multiget answers with the raw "@" and absolute URLs
  page-507        sync-collection gives at most --page members per reply,
                  ends it with a 507 on the collection's own response and a
                  token to go on from (RFC 6578 section 3.6)
  page-stuck      with page-507: every page gives back the token it was
                  asked with, so paging never gets on (and the first page,
                  asked without a token, gives none)
  no-etag-on-put  a PUT is answered without an ETag, and the server alters
                  the card it stores (as servers that rewrite cards do)
  multiget-omits  every other multiget (the first, the third, ...) leaves out
                  the first card it is asked for (no 404: just not there)
  raw-cards       address-data goes out as the stored bytes, unescaped
                  beyond & < > (a card holding a NUL or invalid UTF-8 then
                  makes the reply no XML)
  slow-put        each PUT waits --put-delay seconds before it is stored

Discovery (RFC 6764) and hostile servers, for the password's rows:

  /.well-known/carddav answers 301 to --redirect (default /p/, the
  principal); /p/ names its home /h/, and /h/ holds the book /c/.
  --auth USER:PASSWORD  every request but /_* needs these Basic credentials
  --host ADDRESS        listen on another loopback address (127.0.0.2)
  --tls CASE            https with a certificate made for the row, its test
                        CA written to --tls-dir/ca.pem: good (the CA's, for
                        127.0.0.1), self-signed, expired, other-name (the
                        CA's, for dav.example.org), unknown-ca (another CA's)
  endless-body    a listing or report is a 207 whose chunked body never ends,
                  sent as fast as the client takes it
  huge-length     a listing or report is a 207 that announces a 1 TiB body
                  (Content-Length) and sends it as fast as the client takes it
  trickle         a listing or report sends a byte every 0.2 s, forever
  silent          a listing or report is never answered (the connection
                  stays open)
  slow-listing    discovery, listings and reports wait --delay seconds

GET /_seen answers every request so far as JSON [method, target, Host,
credentials] where credentials is "none", "right" or "wrong": whether the
password reached this server.

GET /_cards answers the stored cards as JSON ({name: {etag, uid}}), and
GET /_log the requests so far (method, path, If-Match, If-None-Match), for
the tests to look at. No authentication: the credentials are not what these
rows are about.
"""

import argparse
import hashlib
import http.server
import json
import os
import re
import sys
import threading
import time
import urllib.parse
import xml.etree.ElementTree as ET

DAV = "DAV:"
CARD = "urn:ietf:params:xml:ns:carddav"
BOOK = "/c/"


class Store:
    def __init__(self):
        self.lock = threading.Lock()
        self.cards = {}      # name -> bytes
        self.etags = {}      # name -> etag (with its quotes)
        self.revision = 0
        self.changes = []    # (revision, name, removed)
        self.log = []
        self.multigets = 0
        self.seen = []       # [method, target, Host, credentials] of every request

    def put(self, name, data):
        self.revision += 1
        self.cards[name] = data
        self.etags[name] = '"%s-%d"' % (hashlib.sha1(data).hexdigest()[:12], self.revision)
        self.changes.append((self.revision, name, False))

    def delete(self, name):
        self.revision += 1
        del self.cards[name]
        del self.etags[name]
        self.changes.append((self.revision, name, True))


def uid_of(data):
    m = re.search(rb"^UID:(.*?)\r?$", data, re.M)
    return m.group(1).strip().decode("utf-8", "replace") if m else ""


def escape(data, raw):
    """Card bytes as XML text."""
    text = data.replace(b"&", b"&amp;").replace(b"<", b"&lt;").replace(b">", b"&gt;")
    if raw:
        return text
    text = text.decode("utf-8", "replace").replace("\r", "&#13;").encode("utf-8")
    return text


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuirkDAV/1"

    # -- helpers ---------------------------------------------------------
    def quirk(self, name):
        return name in self.server.quirks

    def log_message(self, *args):
        pass

    def parse_request(self):
        if not super().parse_request():
            return False
        if not urllib.parse.urlsplit(self.path).path.startswith("/_"):
            given = self.headers.get("Authorization")
            seen = "none" if given is None else "right" if given == self.server.authorization else "wrong"
            with self.server.store.lock:
                self.server.store.seen.append([self.command, self.path, self.headers.get("Host", ""), seen])
        return True

    def refused(self):
        """401 unless the request carries --auth's credentials."""
        if self.server.authorization is None or self.headers.get("Authorization") == self.server.authorization:
            return False
        self.body()
        self.reply(401, b"", [("WWW-Authenticate", 'Basic realm="quirk"')])
        return True

    def hostile(self):
        """The hang and size quirks, for listings and reports; True when one answered."""
        if self.quirk("slow-listing"):
            time.sleep(self.server.delay)
        if self.quirk("silent"):
            self.body()
            time.sleep(3600)
            return True
        if self.quirk("endless-body") or self.quirk("trickle") or self.quirk("huge-length"):
            self.body()
            self.send_response(207)
            self.send_header("Content-Type", "application/xml; charset=utf-8")
            chunked = not self.quirk("huge-length")
            if chunked:
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(1 << 40))
            self.end_headers()
            chunk = b" " if self.quirk("trickle") else b"<d:x>" + b"y" * (1 << 20) + b"</d:x>"
            framed = b"%x\r\n%s\r\n" % (len(chunk), chunk) if chunked else chunk
            try:
                while True:
                    self.wfile.write(framed)
                    self.wfile.flush()
                    if self.quirk("trickle"):
                        time.sleep(0.2)
            except OSError:
                pass
            self.close_connection = True
            return True
        return False

    def discovery(self, path):
        """The well-known address, the principal and the home; True when one answered."""
        if path == "/.well-known/carddav":
            self.body()
            self.reply(301, b"", [("Location", self.server.redirect)])
            return True
        if path in ("/", "/p/"):
            self.body()
            self.multistatus([b"<d:response><d:href>%s</d:href><d:propstat><d:prop><d:current-user-principal>"
                              b"<d:href>/p/</d:href></d:current-user-principal><card:addressbook-home-set>"
                              b"<d:href>/h/</d:href></card:addressbook-home-set></d:prop><d:status>HTTP/1.1 200 OK"
                              b"</d:status></d:propstat></d:response>" % path.encode()])
            return True
        if path == "/h/":
            self.body()
            self.multistatus([b"<d:response><d:href>/h/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>"
                              b"</d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                              b"</d:response>", self.collection_response()])
            return True
        return False

    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def multistatus(self, parts, token=None):
        out = [b'<?xml version="1.0" encoding="utf-8"?>\n<d:multistatus xmlns:d="DAV:" '
               b'xmlns:card="urn:ietf:params:xml:ns:carddav">']
        out += parts
        if token is not None:
            out.append(b"<d:sync-token>%s</d:sync-token>" % token.encode())
        out.append(b"</d:multistatus>\n")
        self.reply(207, b"".join(out), [("Content-Type", "application/xml; charset=utf-8")])

    def href_of(self, name, listing):
        spelled = name
        if self.quirk("encoded-at"):
            if listing:
                spelled = name.replace("@", "%40")
            else:
                return ("http://127.0.0.1:%d%s%s" % (self.server.server_port, BOOK, name)).encode()
        return (BOOK + spelled).encode()

    def member(self, name):
        path = urllib.parse.unquote(urllib.parse.urlsplit(name).path)
        if not path.startswith(BOOK):
            return None
        rest = path[len(BOOK):]
        return rest if rest and "/" not in rest else None

    def etag_response(self, name, listing=True):
        return (b"<d:response><d:href>%s</d:href><d:propstat><d:prop><d:getetag>%s</d:getetag>"
                b"</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                % (self.href_of(name, listing), self.server.store.etags[name].replace('"', "&quot;").encode()))

    def collection_response(self, status=None):
        if status:
            return b"<d:response><d:href>%s</d:href><d:status>HTTP/1.1 %s</d:status></d:response>" % (
                BOOK.encode(), status.encode())
        return (b"<d:response><d:href>%s</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>"
                b"<card:addressbook/></d:resourcetype><d:displayname>Contacts</d:displayname></d:prop>"
                b"<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>" % BOOK.encode())

    # -- methods ---------------------------------------------------------
    def do_GET(self):
        store = self.server.store
        path = urllib.parse.urlsplit(self.path).path
        with store.lock:
            if path == "/_cards":
                data = {n: {"etag": store.etags[n], "uid": uid_of(c)} for n, c in store.cards.items()}
                return self.reply(200, json.dumps(data).encode(), [("Content-Type", "application/json")])
            if path == "/_log":
                return self.reply(200, json.dumps(store.log).encode(), [("Content-Type", "application/json")])
            if path == "/_seen":
                return self.reply(200, json.dumps(store.seen).encode(), [("Content-Type", "application/json")])
        if self.refused():
            return
        with store.lock:
            store.log.append([self.command, path, "", ""])
            name = self.member(self.path)
            if name is None or name not in store.cards:
                return self.reply(404)
            return self.reply(200, store.cards[name], [("Content-Type", "text/vcard; charset=utf-8"),
                                                      ("ETag", store.etags[name])])

    def do_PUT(self):
        store = self.server.store
        if self.refused():
            return
        data = self.body()
        if self.quirk("slow-put"):
            time.sleep(self.server.put_delay)
        name = self.member(self.path)
        with store.lock:
            store.log.append([self.command, urllib.parse.urlsplit(self.path).path,
                              self.headers.get("If-Match"), self.headers.get("If-None-Match")])
            if name is None:
                return self.reply(403)
            match, none_match = self.headers.get("If-Match"), self.headers.get("If-None-Match")
            if match is not None and (match.strip() == "" or store.etags.get(name) != match.strip()):
                return self.reply(412 if match.strip() else 400)
            if none_match is not None and none_match.strip() == "*" and name in store.cards:
                return self.reply(412)
            created = name not in store.cards
            if self.quirk("no-etag-on-put"):
                data = data.replace(b"END:VCARD", b"X-QUIRK-STORED:1\r\nEND:VCARD")
            store.put(name, data)
            headers = [] if self.quirk("no-etag-on-put") else [("ETag", store.etags[name])]
            return self.reply(201 if created else 204, b"", headers)

    def do_DELETE(self):
        store = self.server.store
        if self.refused():
            return
        name = self.member(self.path)
        with store.lock:
            store.log.append([self.command, urllib.parse.urlsplit(self.path).path,
                              self.headers.get("If-Match"), None])
            if name is None or name not in store.cards:
                return self.reply(404)
            match = self.headers.get("If-Match")
            if match is not None and store.etags.get(name) != match.strip():
                return self.reply(412)
            store.delete(name)
            return self.reply(204)

    def do_PROPFIND(self):
        store = self.server.store
        if self.refused():
            return
        path = urllib.parse.urlsplit(self.path).path
        if self.hostile() or self.discovery(path):
            return
        self.body()
        with store.lock:
            store.log.append([self.command, path, "", ""])
            if path.rstrip("/") + "/" == BOOK:
                parts = [self.collection_response()]
                if self.headers.get("Depth", "1") != "0":
                    parts += [self.etag_response(n) for n in sorted(store.cards)]
                return self.multistatus(parts)
            name = self.member(self.path)
            if name is None or name not in store.cards:
                return self.reply(404)
            return self.multistatus([self.etag_response(name)])

    def do_REPORT(self):
        store = self.server.store
        if self.refused() or self.hostile():
            return
        body = self.body()
        path = urllib.parse.urlsplit(self.path).path
        try:
            root = ET.fromstring(body)
        except ET.ParseError:
            return self.reply(400)
        with store.lock:
            store.log.append([self.command, path, root.tag, ""])
            if root.tag == "{%s}sync-collection" % DAV:
                return self.sync_collection(root)
            if root.tag == "{%s}addressbook-multiget" % CARD:
                return self.multiget(root)
            return self.reply(403)

    def sync_collection(self, root):
        store = self.server.store
        token = (root.findtext("{DAV:}sync-token") or "").strip()
        since = 0
        if token:
            m = re.fullmatch(r"urn:quirk:(\d+)(?::(\d+))?", token)
            if not m or int(m.group(1)) > store.revision:
                return self.reply(403, b'<?xml version="1.0"?><d:error xmlns:d="DAV:"><d:valid-sync-token/>'
                                       b'</d:error>', [("Content-Type", "application/xml")])
            since = int(m.group(1))
        # What changed since the token, each name once, as of now.
        latest = {}
        for rev, name, removed in store.changes:
            if rev > since:
                latest[name] = (rev, removed)
        names = sorted(latest, key=lambda n: latest[n][0])
        if not token:
            names = [n for n in names if not latest[n][1]]
        page = self.server.page if self.quirk("page-507") or self.quirk("page-stuck") else len(names)
        shown, more = names[:page], len(names) > page
        parts = []
        for n in shown:
            if latest[n][1]:
                parts.append(b"<d:response><d:href>%s</d:href><d:status>HTTP/1.1 404 Not Found</d:status>"
                             b"</d:response>" % self.href_of(n, True))
            else:
                parts.append(self.etag_response(n))
        if more:
            parts.append(self.collection_response("507 Insufficient Storage"))
            upto = latest[shown[-1]][0] if shown else since
            if self.quirk("page-stuck"):
                return self.multistatus(parts, token)  # the same page again, for ever
            return self.multistatus(parts, "urn:quirk:%d" % upto)
        return self.multistatus(parts, "urn:quirk:%d" % store.revision)

    def multiget(self, root):
        store = self.server.store
        parts = []
        store.multigets += 1
        omit = store.multigets % 2 == 1
        for h in root.iter("{DAV:}href"):
            name = self.member((h.text or "").strip())
            if name is None:
                continue
            if self.quirk("multiget-omits") and omit:
                omit = False
                continue
            if name not in store.cards:
                parts.append(b"<d:response><d:href>%s</d:href><d:status>HTTP/1.1 404 Not Found</d:status>"
                             b"</d:response>" % self.href_of(name, False))
                continue
            parts.append(b"<d:response><d:href>%s</d:href><d:propstat><d:prop><d:getetag>%s</d:getetag>"
                         b"<card:address-data>%s</card:address-data></d:prop><d:status>HTTP/1.1 200 OK"
                         b"</d:status></d:propstat></d:response>"
                         % (self.href_of(name, False), store.etags[name].replace('"', "&quot;").encode(),
                            escape(store.cards[name], self.quirk("raw-cards"))))
        return self.multistatus(parts)


def make_certificate(case, folder):
    """The row's certificate and key files; its CA (the one the test trusts) in folder/ca.pem."""
    import datetime
    import ipaddress
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID

    now = datetime.datetime.now(datetime.timezone.utc)
    day = datetime.timedelta(days=1)

    def name(text):
        return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])

    def authority(title):
        key = ec.generate_private_key(ec.SECP256R1())
        cert = (x509.CertificateBuilder().subject_name(name(title)).issuer_name(name(title))
                .public_key(key.public_key()).serial_number(x509.random_serial_number())
                .not_valid_before(now - day).not_valid_after(now + day)
                .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
                .sign(key, hashes.SHA256()))
        return key, cert

    # A name of its own: a test may trust the authorities of several servers.
    ca_key, ca = authority("Quirk Test CA %s" % os.urandom(6).hex())
    with open(os.path.join(folder, "ca.pem"), "wb") as fh:
        fh.write(ca.public_bytes(serialization.Encoding.PEM))
    key = ec.generate_private_key(ec.SECP256R1())
    issuer_key, issuer = ca_key, ca
    if case == "unknown-ca":
        issuer_key, issuer = authority("Quirk Unknown CA %s" % os.urandom(6).hex())
    san = [x509.DNSName("dav.example.org")] if case == "other-name" else [
        x509.IPAddress(ipaddress.ip_address("127.0.0.1")), x509.DNSName("localhost")]
    start, end = (now - 3 * day, now - 2 * day) if case == "expired" else (now - day, now + day)
    subject = name("dav.example.org" if case == "other-name" else "127.0.0.1")
    builder = (x509.CertificateBuilder().subject_name(subject)
               .public_key(key.public_key()).serial_number(x509.random_serial_number())
               .not_valid_before(start).not_valid_after(end)
               .add_extension(x509.SubjectAlternativeName(san), critical=False))
    if case == "self-signed":
        cert = builder.issuer_name(subject).sign(key, hashes.SHA256())
    else:
        cert = builder.issuer_name(issuer.subject).sign(issuer_key, hashes.SHA256())
    cert_file, key_file = os.path.join(folder, "server.pem"), os.path.join(folder, "server.key")
    with open(cert_file, "wb") as fh:
        fh.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(key_file, "wb") as fh:
        fh.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                   serialization.NoEncryption()))
    return cert_file, key_file


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A client that went away (killed mid-request, as the soak does) is
        # no fault of the server's.
        if isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            return
        super().handle_error(request, client_address)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port-file", required=True)
    p.add_argument("--seed", help="a folder of .vcf files, one card each, named as on the server")
    p.add_argument("--quirk", action="append", default=[])
    p.add_argument("--page", type=int, default=3)
    p.add_argument("--put-delay", type=float, default=0.5)
    p.add_argument("--delay", type=float, default=2.0)
    p.add_argument("--auth")
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--redirect", default="/p/")
    p.add_argument("--tls")
    p.add_argument("--tls-dir")
    a = p.parse_args()
    server = Server((a.host, 0), Handler)
    server.delay = a.delay
    server.redirect = a.redirect
    server.authorization = None
    if a.auth:
        import base64
        server.authorization = "Basic " + base64.b64encode(a.auth.encode()).decode()
    if a.tls:
        import ssl
        cert, key = make_certificate(a.tls, a.tls_dir)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    server.daemon_threads = True
    server.quirks = set(a.quirk)
    server.page = a.page
    server.put_delay = a.put_delay
    server.store = Store()
    if a.seed:
        for f in sorted(os.listdir(a.seed)):
            with open(os.path.join(a.seed, f), "rb") as fh:
                server.store.put(f, fh.read())
    # No peer outlives its test, even a crashed one: gone with the parent.
    parent = os.getppid()

    def orphaned():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)
    threading.Thread(target=orphaned, daemon=True).start()
    tmp = a.port_file + ".tmp"
    with open(tmp, "w") as fh:
        fh.write(str(server.server_port))
    os.rename(tmp, a.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
