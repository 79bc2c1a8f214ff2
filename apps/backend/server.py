#!/usr/bin/env python3
"""Local reference back end of the platform kit's REST services.

Speaks the kit's JSON envelope at /rest/{service}/amfJson for the fourteen
operations, keeps its data in SQLite (so it survives a restart) and serves
https on loopback with a development certificate made on first start.

    python3 apps/backend/server.py [--port 8443] [--data DIR] [--app UUID[:NAME]]
    python3 apps/backend/server.py --data DIR --add-user NICK   (password read from stdin)

Every request is checked as the real services check it: POST, Content-Type
application/json, compact UTF-8 JSON nested no deeper than a limit, the
envelope's fields in order with their types, and the operation's data fields in
order with their types. A request that drifts is refused with 400 (415 for the
content type) naming what was wrong.

Each connection is served on its own thread, up to a cap of open connections
(one over it is closed at once); its TLS handshake is bounded by a time-out and
the reading of each request, headers and body, by another, so a client that
stalls or trickles holds up nobody else for long.

Passwords are stored salted and hashed (PBKDF2-SHA256) and are never logged.
After a number of failed logins of one player within a window, that player's
logins are refused with 429 until the oldest of those failures leaves the window;
a successful login clears them.
"""
import argparse
import base64
import collections
import datetime
import hashlib
import hmac
import http.server
import io
import json
import math
import os
import re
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

# The limits a request meets; each is an option of main() with this default.
MAX_BODY_BYTES = 1 << 20      # the largest request body taken
MAX_DEPTH = 32                # arrays and objects in each other; the kit's deepest request has 7
REQUEST_TIMEOUT = 10.0        # seconds to read one request, headers and body, once connected
HANDSHAKE_TIMEOUT = 5.0       # seconds for a new connection's TLS handshake
MAX_CONNECTIONS = 128         # connections open at once, each on a thread of its own
LOGIN_FAILURES = 10           # failed logins of one player within the window before refusals
LOGIN_WINDOW = 900.0          # seconds a failed login counts (15 minutes)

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


class TooManyFailures(BadRequest):
    """A login refused unchecked: its player failed too often of late."""

    def __init__(self, retry_after):
        super().__init__("too many failed logins of this player; try again in %d s" % retry_after, 429)
        self.retry_after = retry_after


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


# The tokens that matter to nesting: a string (to its end, or to the end of the
# text when it has none), or a bracket. Read left to right, so each character is
# looked at once whatever the text holds.
_NESTING_TOKENS = re.compile(r'"[^"\\]*(?:\\.[^"\\]*)*"?|[\[\]{}]', re.S)


def nesting_depth(text):
    """How deep arrays and objects nest in `text`, brackets inside strings not
    counted; counted without recursion, so any depth is measured in bounded stack."""
    depth = deepest = 0
    for token in _NESTING_TOKENS.finditer(text):
        t = token.group()
        if t in ("[", "{"):
            depth += 1
            deepest = max(deepest, depth)
        elif t in ("]", "}"):
            depth -= 1
    return deepest


def parse_request(service, content_type, raw, max_depth=MAX_DEPTH):
    """Checks one request as the services do; returns (targetURI, data) or raises BadRequest."""
    media, _, params = (content_type or "").partition(";")
    params = params.strip().lower().replace(" ", "")
    if media.strip().lower() != "application/json" or params not in ("", "charset=utf-8"):
        raise BadRequest("Content-Type must be application/json", 415)
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        raise BadRequest("the body is not UTF-8")
    # Before the parser, whose readers of nested values recurse.
    if nesting_depth(text) > max_depth:
        raise BadRequest("the body is nested deeper than %d levels" % max_depth)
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


class LoginThrottle:
    """Failed logins per player name: after `failures` of them within `window`
    seconds, that name's logins are refused until the oldest leaves the window.
    Attempts being checked count as failures until they end, so that parallel
    guesses get no more tries than sequential ones. A success clears the name.
    Names unknown to the store are counted alike (a refusal tells nothing of who
    exists). At most `names` names are kept; past that the longest unused goes."""

    def __init__(self, failures=LOGIN_FAILURES, window=LOGIN_WINDOW, clock=time.monotonic, names=10_000):
        self.failures, self.window, self.clock, self.names = failures, window, clock, names
        self.lock = threading.Lock()  # its own: a refusal waits for no database work
        self.seen = collections.OrderedDict()  # name -> [failure times, attempts being checked]

    def begin(self, name):
        """Takes an attempt for `name`; raises TooManyFailures when it may not be made."""
        with self.lock:
            now = self.clock()
            times, checking = self.seen.pop(name, None) or (collections.deque(), 0)
            while times and times[0] <= now - self.window:
                times.popleft()
            self.seen[name] = [times, checking]  # the most recently used last
            while len(self.seen) > self.names:
                self.seen.popitem(last=False)
            if len(times) + checking >= self.failures:
                # The oldest failure leaves the window then (or an attempt being checked ends soon).
                raise TooManyFailures(max(1, math.ceil(times[0] + self.window - now)) if times else 1)
            self.seen[name][1] += 1

    def end(self, name, succeeded):
        """Ends an attempt that `begin` took."""
        with self.lock:
            entry = self.seen.get(name)
            if entry is None:  # pushed out meanwhile by many other names
                return
            entry[1] = max(0, entry[1] - 1)
            if succeeded:
                entry[0].clear()
            else:
                entry[0].append(self.clock())


class Operations:
    """One method per targetURI; each takes the request data and returns the answer data."""

    def __init__(self, store, planck, throttle=None):
        self.s = store
        self.planck = planck
        self.throttle = throttle or LoginThrottle()

    def answer(self, target, data):
        """The answer data of one request. Every operation runs under the store's
        lock but login, which takes it itself around its reads and writes only
        (and raises TooManyFailures for a player who failed too often of late)."""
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
        self.throttle.begin(nick)
        uid = None
        try:
            uid = Store.check_password(secret, password)  # the slow part, with the lock free
        finally:
            self.throttle.end(nick, uid is not None)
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


class _ReadBefore(io.RawIOBase):
    """The connection's reading side, refusing to wait past a deadline: a client
    that sends its request a byte at a time is cut off as surely as a silent one."""

    def __init__(self, connection, idle):
        self.connection, self.idle = connection, idle
        self.deadline = math.inf

    def readable(self):
        return True

    def readinto(self, buffer):
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("the request took longer than its time-out")
        self.connection.settimeout(min(left, self.idle))
        try:
            return self.connection.recv_into(buffer)
        finally:
            self.connection.settimeout(self.idle)  # for the answer's writes


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "KitBackend/1"
    timeout = 15  # seconds a write of the answer may wait
    request_timeout = REQUEST_TIMEOUT
    max_body_bytes = MAX_BODY_BYTES
    max_depth = MAX_DEPTH
    ops = None
    test_hooks = False

    def setup(self):
        super().setup()
        self.rfile.close()  # the plain reader: left open, it would keep the socket from closing
        self.reading = _ReadBefore(self.connection, self.timeout)
        self.rfile = io.BufferedReader(self.reading)

    def handle_one_request(self):
        # Each request, headers and body, is read by a deadline of its own.
        self.reading.deadline = time.monotonic() + self.request_timeout
        super().handle_one_request()

    def log_message(self, fmt, *args):  # the request line and refusals only: never bodies
        sys.stderr.write("%s %s\n" % (self.log_date_time_string(), fmt % args))

    def _send(self, code, body, content_type="application/json", headers=None):
        raw = body if isinstance(body, bytes) else json.dumps(body, separators=(",", ":")).encode("utf-8")
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(raw)))
        for name, value in (headers or {}).items():
            self.send_header(name, value)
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
        if length > self.max_body_bytes:
            return self._send(413, {"error": "body too large"})
        try:
            target, data = parse_request(parts[1], self.headers.get("Content-Type"), self.rfile.read(length),
                                         self.max_depth)
        except BadRequest as refused:
            self.log_message("refused: %s", refused)
            return self._send(refused.code, {"error": str(refused)})
        if self.test_hooks and self._hook(data.get("token")):
            return
        try:
            answer = self.ops.answer(target, data)
        except TooManyFailures as refused:
            self.log_message("refused: %s", refused)
            return self._send(refused.code, {"error": str(refused)}, headers={"Retry-After": str(refused.retry_after)})
        self._send(200, envelope(answer))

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
    """https with one thread per connection, at most `max_connections` of them
    open at once: one over the cap is closed as soon as it is accepted (and
    logged), so a flood of connections costs threads only up to the cap. The TLS
    handshake runs on the connection's thread, bounded by `handshake_timeout`,
    never inside accept."""
    daemon_threads = True
    context = None
    handshake_timeout = HANDSHAKE_TIMEOUT
    max_connections = MAX_CONNECTIONS

    def server_activate(self):
        super().server_activate()
        self.open_connections = threading.BoundedSemaphore(self.max_connections)

    def process_request(self, request, client_address):
        if not self.open_connections.acquire(blocking=False):
            sys.stderr.write("%s refused a connection: %d are open\n" % (
                time.strftime("%d/%b/%Y %H:%M:%S"), self.max_connections))
            self.shutdown_request(request)
            return
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.open_connections.release()  # no thread was started to release it
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.open_connections.release()

    def finish_request(self, request, client_address):
        # The handshake's time-out bounds all of it (Python's handshake keeps one
        # deadline for its reads), not each read: a trickling client is cut off too.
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
    p.add_argument("--handshake-timeout", type=float, default=HANDSHAKE_TIMEOUT,
                   help="seconds a new connection has for its TLS handshake (default %g)" % HANDSHAKE_TIMEOUT)
    p.add_argument("--request-timeout", type=float, default=REQUEST_TIMEOUT,
                   help="seconds to read a request, headers and body (default %g)" % REQUEST_TIMEOUT)
    p.add_argument("--max-connections", type=int, default=MAX_CONNECTIONS,
                   help="connections open at once; one more is closed at once (default %d)" % MAX_CONNECTIONS)
    p.add_argument("--max-body-bytes", type=int, default=MAX_BODY_BYTES,
                   help="largest request body, refused with 413 (default %d)" % MAX_BODY_BYTES)
    p.add_argument("--max-depth", type=int, default=MAX_DEPTH,
                   help="deepest nesting of a request's arrays and objects, refused with 400 (default %d)" % MAX_DEPTH)
    p.add_argument("--login-failures", type=int, default=LOGIN_FAILURES,
                   help="failed logins of a player within the window before refusals (default %d)" % LOGIN_FAILURES)
    p.add_argument("--login-window", type=float, default=LOGIN_WINDOW,
                   help="seconds a failed login counts (default %g)" % LOGIN_WINDOW)
    p.add_argument("--test-hooks", action="store_true", help="answer special tokens with failures")
    a = p.parse_args()
    for name in ("handshake_timeout", "request_timeout", "max_connections", "max_body_bytes", "max_depth",
                 "login_failures", "login_window"):
        if getattr(a, name) <= 0:
            p.error("--%s must be above 0" % name.replace("_", "-"))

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
    Handler.ops = Operations(store, a.planck, LoginThrottle(a.login_failures, a.login_window))
    Handler.test_hooks = a.test_hooks
    Handler.request_timeout = a.request_timeout
    Handler.max_body_bytes = a.max_body_bytes
    Handler.max_depth = a.max_depth
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    Server.context = context
    Server.handshake_timeout = a.handshake_timeout
    Server.max_connections = a.max_connections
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
