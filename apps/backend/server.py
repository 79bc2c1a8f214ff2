#!/usr/bin/env python3
"""Local reference back end of the platform kit's REST services.

Speaks the kit's JSON envelope at /rest/{service}/amfJson for the fourteen
operations, keeps its data in SQLite (so it survives a restart) and serves
https on loopback with a development certificate made on first start.

    python3 apps/backend/server.py [--port 8443] [--data DIR] [--app UUID[:NAME]]
    python3 apps/backend/server.py --data DIR --add-user NICK   (password read from stdin)

Every request is checked as the real services check it: POST, Content-Type
application/json, compact UTF-8 JSON, the envelope's fields in order with their
types, and the operation's data fields in order with their types. A request that
drifts is refused with 400 (415 for the content type) naming what was wrong.
Each connection is served on its own thread, its TLS handshake bounded by a
time-out, so a client that stalls holds up nobody else.

Passwords are stored salted and hashed (PBKDF2-SHA256) and are never logged.
"""
import argparse
import base64
import datetime
import hashlib
import hmac
import http.server
import json
import os
import secrets
import sqlite3
import ssl
import socket
import socketserver
import subprocess
import sys
import threading
import time

DEFAULT_APP = "0f8fad5b-d9cb-469f-a165-70867728950e"
PBKDF2_ROUNDS = 200_000
SERVICES = {
    "Token": {"createToken", "getStatus", "killToken", "login"},
    "AppConfig": {"getAppConfig"},
    "ServerStatus": {"getServerStatus"},
    "AppState": {"getAppStates", "saveAppState", "loadAppState", "removeAppState"},
    "Ranking": {"getRanking", "saveRank"},
    "Metric": {"getCounter", "incrementCounter"},
}

# The request data of each operation: its fields in order, each with its type.
# A type is "string", "integer" (32-bit), "boolean", or a one-element list of a
# field list (an array of such objects).
STATE_DATA = [("name", "string"), ("state", "string")]
REQUESTS = {
    "createToken": [("appUuid", "string"), ("posterEnabled", "boolean"),
                    ("closeButtonEnabled", "boolean"), ("controllerEnabled", "boolean")],
    "getStatus": [("token", "string")],
    "killToken": [("token", "string")],
    "login": [("token", "string"), ("login", "string"), ("password", "string")],
    "getAppConfig": [("token", "string")],
    "getServerStatus": [("token", "string")],
    "getAppStates": [("token", "string")],
    "saveAppState": [("token", "string"), ("slotNumber", "integer"), ("metaData", "string"),
                     ("data", [STATE_DATA])],
    "loadAppState": [("token", "string"), ("slotNumber", "integer"), ("resourceName", "string")],
    "removeAppState": [("token", "string"), ("slotNumber", "integer")],
    "getCounter": [("token", "string"), ("key", "string")],
    "incrementCounter": [("key", "string"), ("increment", "integer"), ("signature", "integer"),
                         ("token", "string")],
    "getRanking": [("token", "string")],
    "saveRank": [("token", "string"), ("slotNumber", "integer"), ("score", "integer"), ("time", "integer"),
                 ("finished", "boolean"), ("answer", "string"), ("level", "integer")],
}


class BadRequest(Exception):
    """A request that the services refuse; the text names what was wrong (never a value)."""

    def __init__(self, text, code=400):
        super().__init__(text)
        self.code = code


class Pairs(list):
    """A JSON object as read: its (name, value) pairs in order, duplicates kept."""


def _type_error(where, expected):
    return BadRequest("%s must be %s" % (where, expected))


def _check_fields(value, fields, where):
    if not isinstance(value, Pairs):
        raise _type_error(where, "an object")
    names = [n for n, _ in value]
    wanted = [n for n, _ in fields]
    if names != wanted:
        raise BadRequest("%s must hold the fields %s in this order" % (where, ", ".join(wanted) or "(none)"))
    out = {}
    for (name, kind), (_, v) in zip(fields, value):
        here = "%s.%s" % (where, name)
        if isinstance(kind, list):
            if not isinstance(v, list):
                raise _type_error(here, "an array")
            out[name] = [_check_fields(item, kind[0], "%s[%d]" % (here, i)) for i, item in enumerate(v)]
        elif kind == "string":
            if not isinstance(v, str):
                raise _type_error(here, "a string")
            out[name] = v
        elif kind == "boolean":
            if not isinstance(v, bool):
                raise _type_error(here, "a boolean")
            out[name] = v
        else:
            if not isinstance(v, int) or isinstance(v, bool) or not -2**31 <= v < 2**31:
                raise _type_error(here, "a 32-bit integer")
            out[name] = v
    return out


def _plain(value):
    """The parsed value with objects as dicts again (for the compactness check)."""
    if isinstance(value, Pairs):
        return {n: _plain(v) for n, v in value}
    if isinstance(value, list):
        return [_plain(v) for v in value]
    return value


def _no_constant(name):
    raise BadRequest("the body holds %s, which is not JSON" % name)


def parse_request(service, content_type, raw):
    """Checks one request as the services do; returns (targetURI, data) or raises BadRequest."""
    media, _, params = (content_type or "").partition(";")
    params = params.strip().lower().replace(" ", "")
    if media.strip().lower() != "application/json" or params not in ("", "charset=utf-8"):
        raise BadRequest("Content-Type must be application/json", 415)
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        raise BadRequest("the body is not UTF-8")
    try:
        request = json.loads(text, object_pairs_hook=Pairs, parse_constant=_no_constant)
    except ValueError:
        raise BadRequest("the body is not JSON")
    if json.dumps(_plain(request), separators=(",", ":"), ensure_ascii=False) != text:
        raise BadRequest("the body is not compact JSON")
    if not isinstance(request, Pairs) or [n for n, _ in request] != ["version", "headers", "bodies"]:
        raise BadRequest("the envelope must hold the fields version, headers, bodies in this order")
    version, headers, bodies = (v for _, v in request)
    if not isinstance(version, int) or isinstance(version, bool) or version != 3:
        raise BadRequest("version must be the number 3")
    if headers != []:
        raise BadRequest("headers must be an empty array")
    if not isinstance(bodies, list) or len(bodies) != 1:
        raise BadRequest("bodies must be an array of exactly one object")
    body = bodies[0]
    if not isinstance(body, Pairs) or [n for n, _ in body] != ["targetURI", "responseURI", "data"]:
        raise BadRequest("bodies[0] must hold the fields targetURI, responseURI, data in this order")
    target, response_uri, data = (v for _, v in body)
    if not isinstance(target, str) or target not in SERVICES[service]:
        raise BadRequest("bodies[0].targetURI must name an operation of %s" % service)
    if response_uri != "/1":
        raise BadRequest('bodies[0].responseURI must be "/1"')
    if not isinstance(data, list) or len(data) != 1:
        raise BadRequest("bodies[0].data must be an array of exactly one object")
    return target, _check_fields(data[0], REQUESTS[target], "bodies[0].data[0]")


SCHEMA = """
CREATE TABLE IF NOT EXISTS apps (uuid TEXT PRIMARY KEY, name TEXT, version TEXT,
    max_slots INTEGER NOT NULL DEFAULT 3);
CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY AUTOINCREMENT, nick TEXT UNIQUE NOT NULL,
    salt BLOB NOT NULL, hash BLOB NOT NULL, rounds INTEGER NOT NULL, gender TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, app TEXT NOT NULL, user_id INTEGER,
    ticket INTEGER NOT NULL, created TEXT NOT NULL, alive INTEGER NOT NULL DEFAULT 1);
CREATE TABLE IF NOT EXISTS slots (app TEXT, user_id INTEGER, slot INTEGER, metadata TEXT,
    PRIMARY KEY (app, user_id, slot));
CREATE TABLE IF NOT EXISTS states (app TEXT, user_id INTEGER, slot INTEGER, name TEXT, state TEXT,
    PRIMARY KEY (app, user_id, slot, name));
CREATE TABLE IF NOT EXISTS counters (app TEXT, key TEXT, count INTEGER NOT NULL,
    PRIMARY KEY (app, key));
CREATE TABLE IF NOT EXISTS ranks (app TEXT, user_id INTEGER, slot INTEGER, score INTEGER,
    PRIMARY KEY (app, user_id, slot));
"""


def hash_password(password, salt, rounds=PBKDF2_ROUNDS):
    return hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, rounds)


def wrap32(n):
    n &= 0xFFFFFFFF
    return n - 0x100000000 if n & 0x80000000 else n


class Store:
    def __init__(self, path):
        # One connection shared by the connection threads, used under `lock`.
        self.db = sqlite3.connect(path, check_same_thread=False)
        self.lock = threading.Lock()
        self.db.executescript(SCHEMA)
        self.db.commit()

    def add_app(self, uuid, name):
        self.db.execute("INSERT OR IGNORE INTO apps (uuid, name, version) VALUES (?, ?, '1.0.0')",
                        (uuid, name))
        self.db.commit()

    def add_user(self, nick, password, gender=""):
        salt = secrets.token_bytes(16)
        self.db.execute(
            "INSERT INTO users (nick, salt, hash, rounds, gender) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(nick) DO UPDATE SET salt=excluded.salt, hash=excluded.hash, rounds=excluded.rounds",
            (nick, salt, hash_password(password, salt), PBKDF2_ROUNDS, gender))
        self.db.commit()

    def user_secret(self, nick):
        """(id, salt, hash, rounds) of a player, or None; read under `lock`."""
        return self.db.execute("SELECT id, salt, hash, rounds FROM users WHERE nick = ?", (nick,)).fetchone()

    @staticmethod
    def check_password(secret, password):
        """The player's id when the password matches `secret` (from user_secret), else None.
        Runs outside `lock`: hashing takes a tenth of a second and must hold up nobody."""
        if secret is None:
            hash_password(password, b"0" * 16)  # same work whether or not the user exists
            return None
        uid, salt, stored, rounds = secret
        return uid if hmac.compare_digest(hash_password(password, salt, rounds), stored) else None

    def token(self, token):
        if not isinstance(token, str):
            return None
        return self.db.execute("SELECT token, app, user_id, ticket FROM tokens WHERE token = ? AND alive = 1",
                               (token,)).fetchone()


class Operations:
    """One method per targetURI; each takes the request data and returns the answer data."""

    def __init__(self, store, planck):
        self.s = store
        self.planck = planck

    def answer(self, target, data):
        """The answer data of one request. Every operation runs under the store's
        lock but login, which takes it itself around its reads and writes only."""
        if target == "login":
            return self.login(data)
        with self.s.lock:
            return getattr(self, target)(data)

    def _logged(self, data):
        row = self.s.token(data.get("token"))
        return (row[1], row[2]) if row and row[2] is not None else (None, None)

    @staticmethod
    def _int(data, name):
        v = data.get(name)
        return v if isinstance(v, int) and not isinstance(v, bool) and -2**31 <= v < 2**31 else None

    def createToken(self, data):
        uuid = data.get("appUuid")
        if not isinstance(uuid, str) or not self.s.db.execute("SELECT 1 FROM apps WHERE uuid = ?",
                                                              (uuid.strip("{}").lower(),)).fetchone():
            return {"flashvars": {}}
        token = secrets.token_hex(16)
        created = datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="seconds")
        self.s.db.execute("INSERT INTO tokens (token, app, ticket, created) VALUES (?, ?, ?, ?)",
                          (token, uuid.strip("{}").lower(), secrets.randbelow(2**31 - 1) + 1, created))
        self.s.db.commit()
        return {"flashvars": {"token": token, "sessionCreated": created}}

    def getStatus(self, data):
        return {"tokenStatus": "alive" if self.s.token(data.get("token")) else "dead"}

    def killToken(self, data):
        if not self.s.token(data.get("token")):
            return {"tokenStatus": "noaction"}
        self.s.db.execute("UPDATE tokens SET alive = 0 WHERE token = ?", (data["token"],))
        self.s.db.commit()
        return {"tokenStatus": "killed"}

    def login(self, data):
        nick, password = data.get("login"), data.get("password")
        with self.s.lock:
            row = self.s.token(data.get("token"))
            if not row or not isinstance(nick, str) or not isinstance(password, str):
                return {"status": "fail"}
            secret = self.s.user_secret(nick)
        uid = Store.check_password(secret, password)  # the slow part, with the lock free
        if uid is None:
            return {"status": "fail"}
        with self.s.lock:
            # The token may have been killed while the password was checked.
            changed = self.s.db.execute("UPDATE tokens SET user_id = ? WHERE token = ? AND alive = 1",
                                        (uid, row[0])).rowcount
            self.s.db.commit()
        return {"status": "success" if changed else "fail"}

    def getAppConfig(self, data):
        row = self.s.token(data.get("token"))
        if not row:
            return {"status": "ERROR"}
        name, version, slots = self.s.db.execute(
            "SELECT name, version, max_slots FROM apps WHERE uuid = ?", (row[1],)).fetchone()
        player = {"nick": "", "gender": "", "logged": "false", "id": 0}
        if row[2] is not None:
            nick, gender = self.s.db.execute("SELECT nick, gender FROM users WHERE id = ?", (row[2],)).fetchone()
            player = {"nick": nick, "gender": gender, "logged": "true", "id": row[2]}
        return {"status": "OK", "integrativeContainer": {"urnServiceUrl": ""},
                "flashvars": {"token": row[0], "sessionTicket": row[3]},
                "unity": {"appUrnPath": "/apps/" + row[1]},
                "application": {"name": name, "version": version, "saveStateEnabled": True,
                                "saveScoreEnabled": True, "saveStateMaxSlots": slots},
                "player": player}

    def getServerStatus(self, data):
        return {"status": "OK", "now": int(time.time() * 1000)}

    def _slot(self, app, data):
        slot = self._int(data, "slotNumber")
        maximum = self.s.db.execute("SELECT max_slots FROM apps WHERE uuid = ?", (app,)).fetchone()[0]
        return slot if slot is not None and 0 <= slot < maximum else None

    def getAppStates(self, data):
        app, uid = self._logged(data)
        if app is None:
            return {"status": "ERROR", "slots": []}
        rows = self.s.db.execute("SELECT slot, metadata FROM slots WHERE app = ? AND user_id = ? ORDER BY slot",
                                 (app, uid)).fetchall()
        return {"status": "OK", "slots": [{"slotNumber": s, "metadata": m} for s, m in rows]}

    def saveAppState(self, data):
        app, uid = self._logged(data)
        slot = self._slot(app, data) if app else None
        states = data.get("data")
        meta = data.get("metaData")
        if slot is None or not isinstance(states, list) or not isinstance(meta, str):
            return {"status": "ERROR"}
        for st in states:
            if not isinstance(st, dict) or not isinstance(st.get("name"), str) or not isinstance(st.get("state"), str):
                return {"status": "ERROR"}
        self.s.db.execute("INSERT OR REPLACE INTO slots VALUES (?, ?, ?, ?)", (app, uid, slot, meta))
        for st in states:
            self.s.db.execute("INSERT OR REPLACE INTO states VALUES (?, ?, ?, ?, ?)",
                              (app, uid, slot, st["name"], st["state"]))
        self.s.db.commit()
        return {"status": "OK"}

    def loadAppState(self, data):
        app, uid = self._logged(data)
        slot = self._slot(app, data) if app else None
        row = None
        if slot is not None and isinstance(data.get("resourceName"), str):
            row = self.s.db.execute("SELECT state FROM states WHERE app=? AND user_id=? AND slot=? AND name=?",
                                    (app, uid, slot, data["resourceName"])).fetchone()
        if row is None:
            return {"status": "ERROR"}
        return {"status": "OK", "state": base64.b64encode(row[0].encode("utf-8")).decode("ascii")}

    def removeAppState(self, data):
        app, uid = self._logged(data)
        slot = self._slot(app, data) if app else None
        if slot is None:
            return {"status": "ERROR"}
        self.s.db.execute("DELETE FROM slots WHERE app=? AND user_id=? AND slot=?", (app, uid, slot))
        self.s.db.execute("DELETE FROM states WHERE app=? AND user_id=? AND slot=?", (app, uid, slot))
        self.s.db.commit()
        return {"status": "OK"}

    def getCounter(self, data):
        row = self.s.token(data.get("token"))
        key = data.get("key")
        if not row or not isinstance(key, str):
            return {"status": "ERROR", "key": key if isinstance(key, str) else "", "count": 0}
        found = self.s.db.execute("SELECT count FROM counters WHERE app = ? AND key = ?", (row[1], key)).fetchone()
        return {"status": "OK", "key": key, "count": found[0] if found else 0}

    def incrementCounter(self, data):
        row = self.s.token(data.get("token"))
        key, inc, sig = data.get("key"), self._int(data, "increment"), self._int(data, "signature")
        if not row or not isinstance(key, str) or inc is None or sig is None:
            return {"status": "ERROR", "code": "BAD_REQUEST"}
        if sig != wrap32((self.planck ^ row[3]) + inc):
            return {"status": "ERROR", "code": "BAD_SIGNATURE"}
        self.s.db.execute("INSERT INTO counters VALUES (?, ?, ?) ON CONFLICT(app, key) "
                          "DO UPDATE SET count = wrapped(count + excluded.count)", (row[1], key, inc))
        self.s.db.commit()
        return {"status": "OK", "code": ""}

    def getRanking(self, data):
        return {"status": "OK" if self.s.token(data.get("token")) else "ERROR"}

    def saveRank(self, data):
        app, uid = self._logged(data)
        slot, score = self._int(data, "slotNumber"), self._int(data, "score")
        if app is None or slot is None or score is None:
            return {"status": "ERROR", "credit": 0}
        self.s.db.execute("INSERT INTO ranks VALUES (?, ?, ?, ?) ON CONFLICT(app, user_id, slot) "
                          "DO UPDATE SET score = max(score, excluded.score)", (app, uid, slot, score))
        self.s.db.commit()
        best = self.s.db.execute("SELECT score FROM ranks WHERE app=? AND user_id=? AND slot=?",
                                 (app, uid, slot)).fetchone()[0]
        return {"status": "OK", "credit": best}


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "KitBackend/1"
    timeout = 15  # seconds a connection may stay silent while its request is read
    ops = None
    test_hooks = False

    def log_message(self, fmt, *args):  # the request line and refusals only: never bodies
        sys.stderr.write("%s %s\n" % (self.log_date_time_string(), fmt % args))

    def _send(self, code, body, content_type="application/json"):
        raw = body if isinstance(body, bytes) else json.dumps(body, separators=(",", ":")).encode("utf-8")
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(raw)))
        self.end_headers()
        self.wfile.write(raw)

    def do_GET(self):
        self._send(405, {"error": "POST only"})

    def do_POST(self):
        parts = self.path.split("?")[0].strip("/").split("/")
        if len(parts) != 3 or parts[0] != "rest" or parts[2] != "amfJson" or parts[1] not in SERVICES:
            return self._send(404, {"error": "unknown service"})
        try:
            length = int(self.headers.get("Content-Length", "-1"))
        except ValueError:
            length = -1
        if length < 0:
            return self._send(411, {"error": "Content-Length is needed"})
        if length > 1 << 20:
            return self._send(413, {"error": "body too large"})
        try:
            target, data = parse_request(parts[1], self.headers.get("Content-Type"), self.rfile.read(length))
        except BadRequest as refused:
            self.log_message("refused: %s", refused)
            return self._send(refused.code, {"error": str(refused)})
        if self.test_hooks and self._hook(data.get("token")):
            return
        self._send(200, envelope(self.ops.answer(target, data)))

    def _hook(self, token):
        """Broken answers the end-to-end tests need from a real server; True when one was sent."""
        if token == "__500__":
            self._send(500, {"error": "internal"})
        elif token == "__garbage__":
            self._send(200, b"<html>not json</html>", "text/html")
        elif token == "__truncated__":
            # A whole answer announced, half of it sent, then the connection cut.
            raw = json.dumps(envelope({"status": "OK"}), separators=(",", ":")).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(raw)))
            self.end_headers()
            self.wfile.write(raw[:len(raw) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif token == "__large__":
            # An answer without a declared length that goes on (up to 256 MiB)
            # until the client stops reading.
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.end_headers()
            chunk = b" " * 65536
            try:
                for _ in range(4096):
                    self.wfile.write(chunk)
            except (OSError, ssl.SSLError):
                pass
            self.close_connection = True
        elif token == "__large_declared__":
            # An answer that declares a length of 64 MiB and then sends nothing:
            # only a client that checks the declared length ends before its time-out.
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(64 << 20))
            self.end_headers()
            self.wfile.flush()
            self.connection.settimeout(60)
            try:
                self.connection.recv(1)  # until the client goes
            except (OSError, ssl.SSLError):
                pass
            self.close_connection = True
        elif token == "__stall__":
            time.sleep(60)  # longer than any client's time-out
            self.close_connection = True
        else:
            return False
        return True


def envelope(data):
    return {"version": 3, "headers": [], "bodies": [{"data": [data]}]}


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    """https with one thread per connection; the TLS handshake runs on that
    thread, bounded by `handshake_timeout`, never inside accept."""
    daemon_threads = True
    context = None
    handshake_timeout = 5.0

    def finish_request(self, request, client_address):
        request.settimeout(self.handshake_timeout)
        try:
            tls = self.context.wrap_socket(request, server_side=True)
        except (OSError, ssl.SSLError):
            return  # no handshake in time, or a bad one: the connection is closed
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            try:
                tls.close()
            except OSError:
                pass


def ensure_certificate(data_dir):
    cert, key = os.path.join(data_dir, "cert.pem"), os.path.join(data_dir, "key.pem")
    if not (os.path.exists(cert) and os.path.exists(key)):
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256",
                        "-days", "825", "-subj", "/CN=localhost", "-keyout", key, "-out", cert,
                        "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.chmod(key, 0o600)
    return cert, key


def read_users(path):
    """The players of a users file: one "NICK:PASSWORD" a line (the first colon
    ends the name), blank lines and lines starting with "#" ignored. Raises
    ValueError naming the line (never its password) when one is not of that form."""
    users = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            nick, colon, password = line.partition(":")
            if not colon or not nick or not password:
                raise ValueError("%s line %d: expected NICK:PASSWORD" % (path, number))
            users.append((nick, password))
    return users


def main():
    p = argparse.ArgumentParser(description="Local reference back end of the kit's REST services")
    p.add_argument("--host", default="127.0.0.1", help="address to listen on (default: loopback only)")
    p.add_argument("--port", type=int, default=8443, help="0 picks a free port")
    p.add_argument("--port-file", help="write the port here once listening")
    p.add_argument("--data", default=os.path.join(os.path.expanduser("~"), ".local", "share", "kit-backend"))
    p.add_argument("--app", action="append", default=[], help="UUID[:NAME] of an application to know")
    p.add_argument("--planck", type=int, default=0, help="signing constant shared with the client")
    p.add_argument("--add-user", metavar="NICK", help="add or update a player (password from stdin) and exit")
    p.add_argument("--users", metavar="FILE",
                   help="add or update the players of FILE (NICK:PASSWORD a line) before serving")
    p.add_argument("--handshake-timeout", type=float, default=5.0,
                   help="seconds a new connection has for its TLS handshake (default 5)")
    p.add_argument("--test-hooks", action="store_true", help="answer special tokens with failures")
    a = p.parse_args()

    os.makedirs(a.data, mode=0o700, exist_ok=True)
    store = Store(os.path.join(a.data, "backend.sqlite"))
    store.db.create_function("wrapped", 1, wrap32)
    if a.add_user:
        password = sys.stdin.readline().rstrip("\n")
        if not password:
            sys.exit("a password is needed on standard input")
        store.add_user(a.add_user, password)
        print("player %s stored" % a.add_user)
        return
    if a.users:
        try:
            users = read_users(a.users)
        except (OSError, ValueError) as e:
            sys.exit("users file: %s" % e)
        for nick, password in users:
            store.add_user(nick, password)
    for app in a.app or [DEFAULT_APP + ":Development"]:
        uuid, _, name = app.partition(":")
        store.add_app(uuid.strip("{}").lower(), name or "Application")

    cert, key = ensure_certificate(a.data)
    Handler.ops = Operations(store, a.planck)
    Handler.test_hooks = a.test_hooks
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    Server.context = context
    Server.handshake_timeout = a.handshake_timeout
    server = Server((a.host, a.port), Handler)
    port = server.server_address[1]
    if a.port_file:
        with open(a.port_file + ".tmp", "w") as f:
            f.write(str(port))
        os.replace(a.port_file + ".tmp", a.port_file)
    print("kit back end on https://%s:%d (certificate %s)" % (a.host, port, cert), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
