#!/usr/bin/env python3
"""Loopback servers for the network tests: an HTTP server with many routes, an HTTPS server
(when given a certificate), a forward proxy (plain and with Basic authentication) and a SOCKS5
server. Prints one JSON line with the ports, then serves until its standard input closes or
a time limit passes. Only 127.0.0.1 is used."""

import base64
import gzip
import hashlib
import http.server
import json
import os
import select
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse
import urllib.request

LIFETIME = 600
STATS = {"proxy_requests": 0, "proxy_tunnels": 0, "socks_connections": 0, "connections": 0}
STATS_LOCK = threading.Lock()
ONCE = {}
ATTEMPTS = {}
MEDIA_ROOT = None  # --media: the folder the /media/ route serves
RANGES = []  # "path first-byte" of every ranged /media/ request, in order
USER, PASSWORD, REALM = "user", "secret", "test realm"
PATTERN = bytes(i % 251 for i in range(251)) * 8192


def count(key, by=1):
    with STATS_LOCK:
        STATS[key] = STATS.get(key, 0) + by
        return STATS[key]


def body_bytes(start, end):
    """Bytes start..end-1 of the deterministic body: byte i is i % 251."""
    out = bytearray()
    pos = start
    while pos < end:
        offset = pos % 251
        take = min(end - pos, len(PATTERN) - offset)
        out += PATTERN[offset:offset + take]
        pos += take
    return bytes(out)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        self.connection_id = count("connections")

    def do_GET(self):
        self.route()

    def do_POST(self):
        self.route()

    def do_PUT(self):
        self.route()

    def do_DELETE(self):
        self.route()

    def do_HEAD(self):
        self.route()

    # ---- helpers ----

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = bytearray()
            while True:
                size = int(self.rfile.readline().strip().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    break
                data += self.rfile.read(size)
                self.rfile.readline()
            return bytes(data)
        length = int(self.headers.get("Content-Length", "0") or "0")
        return self.rfile.read(length) if length else b""

    def send(self, status, body=b"", headers=(), reason=None):
        self.send_response(status, reason)
        for name, value in headers:
            self.send_header(name, value)
        if not any(name.lower() == "content-length" for name, _ in headers):
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD" and body:
            self.wfile.write(body)

    def query(self):
        parsed = urllib.parse.urlsplit(self.path)
        return parsed.path, {k: v[-1] for k, v in urllib.parse.parse_qs(parsed.query).items()}

    def range_start(self):
        value = self.headers.get("Range", "")
        if value.startswith("bytes=") and value.endswith("-"):
            try:
                return int(value[6:-1])
            except ValueError:
                return None
        return None

    def serve_bytes(self, total, q, honour_range=True):
        start = self.range_start() if honour_range else None
        headers = []
        if q.get("close") == "1":
            headers.append(("Connection", "close"))
            self.close_connection = True
        if "keepalive" in q:
            headers.append(("Keep-Alive", q["keepalive"]))
        if "lengthtext" in q:
            headers.append(("Content-Length", q["lengthtext"]))
        if start is not None and start > 0:
            if start >= total:
                self.send(416, b"<html>range not satisfiable</html>",
                          headers + [("Content-Range", "bytes */%d" % total), ("Content-Type", "text/html")])
                return
            at = int(q.get("rangeat", start))
            span = q.get("contentrange", "bytes %d-%d/%d" % (at, total - 1, total))
            if span != "none":
                headers.append(("Content-Range", span))
            self.send(206, b"" if q.get("empty") == "1" else body_bytes(at, total), headers)
            return
        if q.get("chunked") == "1":
            self.send_response(200)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            data = body_bytes(0, total)
            for pos in range(0, len(data), 10000):
                piece = data[pos:pos + 10000]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            return
        if q.get("nolength") == "1":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body_bytes(0, total))
            self.close_connection = True
            return
        self.send(200, body_bytes(0, total), headers)

    def stall(self, total, sent_first):
        self.send_response(200)
        self.send_header("Content-Length", str(total))
        self.end_headers()
        self.wfile.write(body_bytes(0, sent_first))
        self.wfile.flush()
        deadline = time.time() + 30
        while time.time() < deadline:
            readable, _, _ = select.select([self.connection], [], [], 0.2)
            if readable and not self.connection.recv(1, socket.MSG_PEEK):
                break
        self.close_connection = True

    def media(self, relative, q):
        """Files of the --media folder, with byte ranges, an ETag of their bytes and their
        Last-Modified date (both left out with novalidators=1), and If-Range (unless ignoreifrange=1:
        then a range of whatever the file holds now is served). drop=P cuts the first
        answer for a key after P percent of the body (the first `times` answers, when given);
        stall=P sends P percent and then nothing."""
        full = os.path.realpath(os.path.join(MEDIA_ROOT, urllib.parse.unquote(relative)))
        if not full.startswith(os.path.realpath(MEDIA_ROOT) + os.sep) or not os.path.isfile(full):
            self.send(404, b"<html><body>not found</body></html>", [("Content-Type", "text/html")])
            return
        count("media_requests")
        with open(full, "rb") as f:
            data = f.read()
        total = len(data)
        types = {".html": "text/html", ".m3u8": "application/vnd.apple.mpegurl", ".mpd": "application/dash+xml",
                 ".mp4": "video/mp4", ".ts": "video/mp2t", ".m4s": "video/iso.segment", ".png": "image/png"}
        headers = [("Content-Type", types.get(os.path.splitext(full)[1], "application/octet-stream")),
                   ("Accept-Ranges", "bytes")]
        validators = []
        if q.get("novalidators") != "1":
            validators = ['"%s"' % hashlib.md5(data).hexdigest(),
                          time.strftime("%a, %d %b %Y %H:%M:%S GMT", time.gmtime(os.path.getmtime(full)))]
            headers += [("ETag", validators[0]), ("Last-Modified", validators[1])]
        value = self.headers.get("Range", "")
        # A range is served only of the content the client names; other content comes whole.
        if "If-Range" in self.headers and self.headers["If-Range"] not in validators and q.get("ignoreifrange") != "1":
            value = ""
        first, last, status = 0, total - 1, 200
        if value.startswith("bytes="):
            a, _, b = value[6:].partition("-")
            try:
                first = int(a)
                last = min(int(b), total - 1) if b else total - 1
            except ValueError:
                first, last = 0, total - 1
            with STATS_LOCK:
                RANGES.append("%s %d" % (relative, first))
            if first >= total:
                self.send(416, b"", [("Content-Range", "bytes */%d" % total)])
                return
            status = 206
            headers.append(("Content-Range", "bytes %d-%d/%d" % (first, last, total)))
        body = data[first:last + 1]
        key = q.get("key", relative)
        for kind in ("drop", "stall"):
            if kind in q:
                with STATS_LOCK:
                    done = ONCE.get((kind, key), 0)
                    ONCE[(kind, key)] = done + 1
                if done < int(q.get("times", "1")) and first == 0:
                    cut = total * int(q[kind]) // 100
                    self.send_response(200)
                    for name, v in headers:
                        self.send_header(name, v)
                    self.send_header("Content-Length", str(total))
                    self.end_headers()
                    self.wfile.write(data[:cut])
                    self.wfile.flush()
                    if kind == "stall":
                        time.sleep(min(float(q.get("seconds", "30")), 60))
                    self.close_connection = True
                    return
        self.send(status, body, headers)

    # ---- routes ----

    def route(self):
        path, q = self.query()
        body = self.read_body() if self.command in ("POST", "PUT", "DELETE") else b""
        if path == "/echo":
            info = {
                "method": self.command,
                "path": self.path,
                "version": self.request_version,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body_length": len(body),
                "body_md5": hashlib.md5(body).hexdigest(),
                "connection": self.connection_id,
            }
            if self.headers.get("Content-Encoding") == "gzip":
                plain = gzip.decompress(body)
                info["inflated_length"] = len(plain)
                info["inflated_md5"] = hashlib.md5(plain).hexdigest()
            self.send(200, json.dumps(info).encode(), [("Content-Type", "application/json")])
        elif path == "/bytes":
            self.serve_bytes(int(q.get("n", "0")), q, honour_range=q.get("norange") != "1")
        elif path == "/http10":
            data = body_bytes(0, int(q.get("n", "10")))
            self.request_version = "HTTP/1.0"
            self.protocol_version = "HTTP/1.0"
            self.send(200, data, [("Connection", q["connection"])] if "connection" in q else [])
            self.close_connection = "connection" not in q or q["connection"].lower() != "keep-alive"
        elif path == "/stall":
            self.stall(int(q.get("n", "1000")), int(q.get("send", "100")))
        elif path == "/stallonce":
            key = q.get("key", "")
            total = int(q.get("n", "1000"))
            with STATS_LOCK:
                first = key not in ONCE
                ONCE[key] = True
            if first:
                self.stall(total, int(q.get("send", "100")))
            else:
                self.serve_bytes(total, q)
        elif path in ("/dropfirst", "/drop"):
            key = q.get("key", "")
            total = int(q.get("n", "1000"))
            with STATS_LOCK:
                first = key not in ONCE or path == "/drop"
                ONCE[key] = True
            if first:
                self.send_response(200)
                self.send_header("Content-Length", str(total))
                self.end_headers()
                self.wfile.write(body_bytes(0, total // 2))
                self.wfile.flush()
                self.close_connection = True
            else:
                self.serve_bytes(total, q)
        elif path == "/redirect":
            code = int(q.get("code", "302"))
            self.send(code, b"<html>moved</html>", [("Location", q.get("to", "/echo")), ("Content-Type", "text/html")])
        elif path == "/chain":
            left = int(q.get("k", "0"))
            if left > 0:
                self.send(302, b"<html>next</html>", [("Location", "/chain?k=%d" % (left - 1))])
            else:
                self.send(200, b"end of chain", [("Content-Type", "text/plain")])
        elif path == "/setcookie":
            cookie = "%s=%s; Path=%s" % (q.get("name", "a"), q.get("value", "1"), q.get("path", "/"))
            self.send(200, b"cookie set", [("Set-Cookie", cookie), ("Content-Type", "text/plain")])
        elif path == "/gzip":
            data = body_bytes(0, int(q.get("n", "1000")))
            if "gzip" in self.headers.get("Accept-Encoding", ""):
                self.send(200, gzip.compress(data), [("Content-Encoding", "gzip")])
            else:
                self.send(200, data)
        elif path == "/hostile":
            self.hostile(q.get("kind", ""), int(q.get("n", "600000")))
        elif path == "/text":
            charset = q.get("charset")
            text = q.get("text", "").encode(q.get("encode", "utf-8"))
            ctype = "text/plain" + ("; charset=%s" % charset if charset else "")
            self.send(200, text, [("Content-Type", ctype)])
        elif path == "/status":
            code = int(q.get("code", "404"))
            self.send(code, b"<html><body>error page</body></html>", [("Content-Type", "text/html")])
        elif path == "/file":
            with open(q["path"], "rb") as f:
                self.send(200, f.read(), [("Content-Type", "application/x-ns-proxy-autoconfig")])
        elif path == "/basic":
            self.basic(path)
        elif path == "/digest":
            self.digest(path)
        elif path == "/negotiate":
            count("negotiate_attempts")
            self.send(401, b"who are you", [("WWW-Authenticate", "Negotiate")])
        elif path.startswith("/media/") and MEDIA_ROOT:
            self.media(path[len("/media/"):], q)
        elif path == "/ranges":
            with STATS_LOCK:
                self.send(200, "".join(r + "\n" for r in RANGES).encode(), [("Content-Type", "text/plain")])
        elif path == "/stats":
            with STATS_LOCK:
                self.send(200, json.dumps(STATS).encode(), [("Content-Type", "application/json")])
        else:
            self.send(404, b"no such route")

    def raw_head(self, fields):
        self.send_response(200)
        for name, value in fields:
            self.send_header(name, value)
        self.end_headers()

    def hostile(self, kind, total):
        """Answers that lie about or never finish their body; each ends by itself within 30 s."""
        data = body_bytes(0, total)
        packed = gzip.compress(data, compresslevel=1)
        self.close_connection = True
        if kind == "gzip-damaged":
            damaged = bytearray(packed)
            for at in range(len(damaged) // 2, len(damaged) // 2 + 64):
                damaged[at] ^= 0x5A
            self.raw_head([("Content-Encoding", "gzip"), ("Content-Length", str(len(damaged)))])
            self.wfile.write(bytes(damaged))
        elif kind == "gzip-truncated":
            cut = packed[:len(packed) // 2]
            self.raw_head([("Content-Encoding", "gzip"), ("Content-Length", str(len(cut)))])
            self.wfile.write(cut)
        elif kind == "gzip-truncated-close":
            self.raw_head([("Content-Encoding", "gzip"), ("Connection", "close")])
            self.wfile.write(packed[:len(packed) // 2])
        elif kind == "gzip-bomb":
            bomb = gzip.compress(bytes(total), compresslevel=9)
            self.raw_head([("Content-Encoding", "gzip"), ("Content-Length", str(len(bomb)))])
            self.wfile.write(bomb)
        elif kind == "short":
            self.raw_head([("Content-Length", str(total))])
            self.wfile.write(data[:total // 2])
        elif kind == "huge-length":
            self.raw_head([("Content-Length", "99999999999999999999999")])
            self.wfile.write(data)
        elif kind == "endless-chunked":
            self.raw_head([("Transfer-Encoding", "chunked")])
            piece = data[:65536]
            deadline = time.time() + 30
            try:
                while time.time() < deadline:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            except OSError:
                pass
        elif kind == "drip":
            self.raw_head([("Content-Length", str(total))])
            deadline = time.time() + 30
            try:
                for at in range(total):
                    if time.time() > deadline:
                        break
                    self.wfile.write(data[at:at + 1])
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass
        else:
            self.send(400, b"no such kind")

    def basic(self, path):
        count("basic_attempts")
        expected = "Basic " + base64.b64encode(("%s:%s" % (USER, PASSWORD)).encode()).decode()
        if self.headers.get("Authorization") == expected:
            self.send(200, b"welcome", [("Content-Type", "text/plain")])
        else:
            self.send(401, b"who are you", [("WWW-Authenticate", 'Basic realm="%s"' % REALM)])

    def digest(self, path):
        count("digest_attempts")
        nonce = "abc123nonce"
        header = self.headers.get("Authorization", "")
        if header.startswith("Digest "):
            parts = {}
            for item in urllib.request.parse_http_list(header[7:]):
                k, _, v = item.partition("=")
                parts[k.strip()] = v.strip().strip('"')
            md5 = lambda s: hashlib.md5(s.encode()).hexdigest()
            ha1 = md5("%s:%s:%s" % (USER, REALM, PASSWORD))
            ha2 = md5("%s:%s" % (self.command, parts.get("uri", "")))
            want = md5("%s:%s:%s:%s:%s:%s" % (ha1, nonce, parts.get("nc", ""), parts.get("cnonce", ""),
                                              parts.get("qop", ""), ha2))
            if parts.get("response") == want and parts.get("username") == USER and parts.get("uri") == self.path:
                self.send(200, b"digest welcome", [("Content-Type", "text/plain")])
                return
        self.send(401, b"digest please",
                  [("WWW-Authenticate", 'Digest realm="%s", nonce="%s", qop="auth", algorithm=MD5' % (REALM, nonce))])


class ThreadingServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # clients that hang up or refuse the certificate are part of the tests


def pipe(a, b):
    sockets = [a, b]
    try:
        while True:
            readable, _, _ = select.select(sockets, [], [], 30)
            if not readable:
                return
            for s in readable:
                data = s.recv(65536)
                if not data:
                    return
                (b if s is a else a).sendall(data)
    except OSError:
        return
    finally:
        a.close()
        b.close()


def read_head(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        piece = conn.recv(65536)
        if not piece:
            return None, b""
        data += piece
    head, _, rest = data.partition(b"\r\n\r\n")
    return head.decode("latin-1"), rest


class ProxyHandler(socketserver.BaseRequestHandler):
    require_auth = False

    def handle(self):
        conn = self.request
        while True:
            head, rest = read_head(conn)
            if head is None:
                return
            lines = head.split("\r\n")
            method, target, version = lines[0].split(" ", 2)
            headers = [line.split(":", 1) for line in lines[1:] if ":" in line]
            if self.require_auth:
                expected = "Basic " + base64.b64encode(b"proxyuser:proxypass").decode()
                given = [v.strip() for k, v in headers if k.strip().lower() == "proxy-authorization"]
                if given != [expected]:
                    count("proxy_challenges")
                    body = b"proxy auth required"
                    conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                                 b"Proxy-Authenticate: Basic realm=\"proxy\"\r\n"
                                 b"Content-Length: %d\r\n\r\n%s" % (len(body), body))
                    length = int(next((v for k, v in headers if k.strip().lower() == "content-length"), "0"))
                    while len(rest) < length:
                        rest += conn.recv(65536)
                    continue
            if method == "CONNECT":
                count("proxy_tunnels")
                host, port = target.rsplit(":", 1)
                upstream = socket.create_connection((host, int(port)))
                conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
                if rest:
                    upstream.sendall(rest)
                pipe(conn, upstream)
                return
            count("proxy_requests")
            parsed = urllib.parse.urlsplit(target)
            upstream = socket.create_connection((parsed.hostname, parsed.port or 80))
            path = parsed.path or "/"
            if parsed.query:
                path += "?" + parsed.query
            out = ["%s %s %s" % (method, path, version)]
            for k, v in headers:
                if k.strip().lower() in ("proxy-authorization", "proxy-connection", "connection"):
                    continue
                out.append("%s:%s" % (k, v))
            out.append("X-Test-Proxy: forward")
            out.append("Connection: close")
            upstream.sendall(("\r\n".join(out) + "\r\n\r\n").encode("latin-1") + rest)
            pipe(conn, upstream)
            return


class AuthProxyHandler(ProxyHandler):
    require_auth = True


class SocksHandler(socketserver.BaseRequestHandler):
    def handle(self):
        conn = self.request
        greeting = conn.recv(2)
        if len(greeting) < 2 or greeting[0] != 5:
            return
        conn.recv(greeting[1])
        conn.sendall(b"\x05\x00")
        request = conn.recv(4)
        if len(request) < 4 or request[1] != 1:
            return
        kind = request[3]
        if kind == 1:
            host = socket.inet_ntoa(conn.recv(4))
        elif kind == 3:
            host = conn.recv(conn.recv(1)[0]).decode()
        else:
            return
        port = int.from_bytes(conn.recv(2), "big")
        count("socks_connections")
        upstream = socket.create_connection((host, port))
        conn.sendall(b"\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00")
        pipe(conn, upstream)


class TCPServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass


def main():
    global MEDIA_ROOT
    args = dict(zip(sys.argv[1::2], sys.argv[2::2]))
    MEDIA_ROOT = args.get("--media")
    servers = {}
    servers["http"] = ThreadingServer(("127.0.0.1", 0), Handler)
    servers["proxy"] = TCPServer(("127.0.0.1", 0), ProxyHandler)
    servers["authproxy"] = TCPServer(("127.0.0.1", 0), AuthProxyHandler)
    servers["socks"] = TCPServer(("127.0.0.1", 0), SocksHandler)
    if "--cert" in args:
        https = ThreadingServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args["--cert"], args["--key"])
        https.socket = context.wrap_socket(https.socket, server_side=True)
        servers["https"] = https
    for server in servers.values():
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print(json.dumps({name: server.server_address[1] for name, server in servers.items()}), flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    time.sleep(LIFETIME)
    os._exit(0)


if __name__ == "__main__":
    main()
