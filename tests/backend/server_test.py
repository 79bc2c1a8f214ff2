#!/usr/bin/env python3
"""Tests of the local back end itself: server_test.py SERVER.

Logins hash with the store's lock free, so that queued logins hold up no other
operation; failed logins of one player are refused for a while after a few,
others' logins go on; a connection that stays silent in its TLS handshake is
closed once the handshake time-out has passed, one that trickles its request
once the request time-out has; connections past the cap are closed at once; a
body nested too deep is answered 400.
"""
import contextlib
import http.client
import importlib.util
import json
import os
import select
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SERVER = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                         os.path.join(os.path.dirname(__file__), "../../apps/backend/server.py"))
spec = importlib.util.spec_from_file_location("kit_backend", SERVER)
backend = importlib.util.module_from_spec(spec)
spec.loader.exec_module(backend)


@contextlib.contextmanager
def running_backend(*options, users="ann:a password\nbob:another one\n"):
    """A back end on a free loopback port with `options`; yields (port, CA file)."""
    with tempfile.TemporaryDirectory(prefix="kit-backend-") as tmp:
        port_file, users_file = os.path.join(tmp, "port"), os.path.join(tmp, "users")
        with open(users_file, "w", encoding="utf-8") as f:
            f.write(users)
        data = os.path.join(tmp, "data")
        server = subprocess.Popen([sys.executable, SERVER, "--data", data, "--port", "0", "--port-file", port_file,
                                   "--users", users_file] + list(options),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.time() + 30
            while not os.path.exists(port_file):
                if server.poll() is not None:
                    raise AssertionError("the back end stopped")
                if time.time() > deadline:
                    raise AssertionError("the back end did not start")
                time.sleep(0.05)
            with open(port_file) as f:
                yield int(f.read()), os.path.join(data, "cert.pem")
        finally:
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()


def tls_context(ca):
    return ssl.create_default_context(cafile=ca)


def post(port, ca, service, body, content_length=None):
    """POSTs `body` (bytes) as the kit would; returns (status, headers, the JSON answer)."""
    connection = http.client.HTTPSConnection("localhost", port, context=tls_context(ca), timeout=10)
    try:
        connection.putrequest("POST", "/rest/%s/amfJson" % service)
        connection.putheader("Content-Type", "application/json")
        connection.putheader("Content-Length", str(len(body) if content_length is None else content_length))
        connection.endheaders()
        if content_length is None:
            connection.send(body)
        answer = connection.getresponse()
        return answer.status, answer.headers, json.loads(answer.read())
    finally:
        connection.close()


def request_text(target, data):
    return json.dumps({"version": 3, "headers": [], "bodies": [{"targetURI": target, "responseURI": "/1",
                                                                 "data": [data]}]},
                      separators=(",", ":"), ensure_ascii=False)


def client_hello(ca):
    """The first bytes a TLS client sends, made in memory."""
    outgoing = ssl.MemoryBIO()
    client = tls_context(ca).wrap_bio(ssl.MemoryBIO(), outgoing, server_hostname="localhost")
    try:
        client.do_handshake()
    except ssl.SSLWantReadError:  # waiting for the server's answer: the hello is out
        pass
    return outgoing.read()


def closed_by_peer(connection, wait):
    """True when the peer closed `connection` (or reset it) within `wait` seconds,
    False when it is open then or sent something. Reads without blocking: what
    arrives on a TLS connection may be no data (a session ticket, say)."""
    end = time.monotonic() + wait
    while select.select([connection], [], [], max(0, end - time.monotonic()))[0]:
        connection.setblocking(False)
        try:
            return connection.recv(1) == b""
        except (ssl.SSLWantReadError, BlockingIOError):
            continue
        except (ConnectionResetError, ssl.SSLError):
            return True
        finally:
            connection.settimeout(10)
    return False


class DeepBodies(unittest.TestCase):
    """Nesting is measured before the parser, whose readers of nested values recurse."""

    def test_a_body_nested_deeper_than_the_limit_is_refused(self):
        token = lambda value: request_text("getRanking", {"token": "t"}).replace('"t"', value)
        too_deep = "the body is nested deeper than 32 levels"
        cases = [
            ("arrays just past the limit", "[" * 33 + "]" * 33, too_deep),
            ("arrays at the limit", "[" * 32 + "]" * 32,
             "the envelope must hold the fields version, headers, bodies in this order"),
            ("objects 500 deep", '{"a":' * 500 + "1" + "}" * 500, too_deep),
            ("arrays 100000 deep, never closed", "[" * 100000, too_deep),
            ("500 deep inside a request", token("[" * 500 + "]" * 500), too_deep),
            ("brackets after a string that never ends", '{"a":"' + "[" * 1000, "the body is not JSON"),
        ]
        for name, text, error in cases:
            with self.subTest(name):
                with self.assertRaises(backend.BadRequest) as caught:
                    backend.parse_request("Ranking", "application/json", text.encode())
                self.assertEqual((caught.exception.code, str(caught.exception)), (400, error))
        # Brackets inside strings, escaped quotes among them, are text.
        for value in ("[" * 33, "[{" * 1000 + '"[[', '\\' * 3 + "[" * 40):
            with self.subTest(value=value[:12]):
                text = token(json.dumps(value, ensure_ascii=False))
                self.assertEqual(backend.parse_request("Ranking", "application/json", text.encode()),
                                 ("getRanking", {"token": value}))

    def test_the_limit_is_a_setting(self):
        with self.assertRaises(backend.BadRequest) as caught:
            backend.parse_request("Ranking", "application/json", request_text("getRanking", {"token": "t"}).encode(),
                                  max_depth=4)
        self.assertEqual(str(caught.exception), "the body is nested deeper than 4 levels")


class UsersFile(unittest.TestCase):
    def read(self, text):
        with tempfile.NamedTemporaryFile("w", suffix=".users", delete=False, encoding="utf-8") as f:
            f.write(text)
        try:
            return backend.read_users(f.name)
        finally:
            os.unlink(f.name)

    def test_players_are_read_one_a_line(self):
        self.assertEqual(self.read("# players\nann:a pass:word\n\n  \nbob:\u00e4\u00f6\r\n"),
                         [("ann", "a pass:word"), ("bob", "\u00e4\u00f6")])

    def test_a_line_that_is_not_nick_and_password_is_refused_without_its_text(self):
        for text in ("ann\n", ":secret\n", "ann:\n"):
            with self.subTest(text=text):
                with self.assertRaises(ValueError) as caught:
                    self.read("ok:fine\n" + text)
                self.assertIn("line 2: expected NICK:PASSWORD", str(caught.exception))
                self.assertNotIn("secret", str(caught.exception))

    def test_the_players_of_a_file_log_in_and_a_wrong_password_fails(self):
        with tempfile.TemporaryDirectory(prefix="kit-backend-") as tmp:
            store = backend.Store(os.path.join(tmp, "backend.sqlite"))
            store.add_app(backend.DEFAULT_APP, "Development")
            for nick, password in self.read("ann:one\nbob:two\n"):
                store.add_user(nick, password)
            ops = backend.Operations(store, 0)
            token = ops.answer("createToken", {"appUuid": backend.DEFAULT_APP})["flashvars"]["token"]
            login = lambda nick, pw: ops.answer("login", {"token": token, "login": nick, "password": pw})
            self.assertEqual(login("bob", "one"), {"status": "fail"})
            self.assertEqual(login("bob", "two"), {"status": "success"})
            store.db.close()


class StoreCase(unittest.TestCase):
    """A store of its own with the player ann, the operations on it (with the
    throttle make_throttle gives) and a token; the password hash restored after."""

    def make_throttle(self):
        return None  # the operations' default

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="kit-backend-")
        self.store = backend.Store(os.path.join(self.tmp.name, "backend.sqlite"))
        self.store.db.create_function("wrapped", 1, backend.wrap32)
        self.store.add_app(backend.DEFAULT_APP, "Development")
        self.store.add_user("ann", "a password")
        self.ops = backend.Operations(self.store, 1000, self.make_throttle())
        self.token = self.ops.answer("createToken", {"appUuid": backend.DEFAULT_APP})["flashvars"]["token"]
        self.real_hash = backend.hash_password

    def tearDown(self):
        backend.hash_password = self.real_hash
        self.store.db.close()
        self.tmp.cleanup()


class Logins(StoreCase):
    def login(self, password, token=None):
        return self.ops.answer("login", {"token": token or self.token, "login": "ann", "password": password})

    def test_the_lock_is_free_while_a_password_is_hashed(self):
        held = []

        def watched(*args):
            held.append(self.store.lock.locked())
            return self.real_hash(*args)

        backend.hash_password = watched
        self.assertEqual(self.login("a password"), {"status": "success"})
        self.assertEqual(self.login("wrong"), {"status": "fail"})
        self.assertEqual(self.ops.answer("login", {"token": self.token, "login": "nobody", "password": "x"}),
                         {"status": "fail"})
        self.assertEqual(held, [False, False, False])

    def test_other_operations_go_on_while_logins_hash(self):
        # Hashing that waits until told: before, a login held the lock meanwhile.
        release = threading.Event()
        entered = threading.Semaphore(0)

        def slow(*args):
            entered.release()
            release.wait(30)
            return self.real_hash(*args)

        backend.hash_password = slow
        logins = [threading.Thread(target=self.login, args=("a password",)) for _ in range(3)]
        for t in logins:
            t.start()
        try:
            for _ in logins:
                self.assertTrue(entered.acquire(timeout=10), "a login reached its hashing")
            answered = []
            other = threading.Thread(target=lambda: answered.append(
                self.ops.answer("getServerStatus", {"token": self.token})["status"]))
            other.start()
            other.join(10)
            self.assertEqual(answered, ["OK"], "another operation answered while three logins hashed")
        finally:
            release.set()
            for t in logins:
                t.join(30)

    def test_a_token_killed_while_its_password_is_hashed_logs_nobody_in(self):
        def kill_meanwhile(*args):
            self.assertFalse(self.store.lock.locked())  # else killToken below would wait for ever
            backend.hash_password = self.real_hash
            self.assertEqual(self.ops.answer("killToken", {"token": self.token}), {"tokenStatus": "killed"})
            return self.real_hash(*args)

        backend.hash_password = kill_meanwhile
        self.assertEqual(self.login("a password"), {"status": "fail"})


class LoginThrottling(StoreCase):
    """Failed logins counted per player on a clock of the test's own."""

    def make_throttle(self):
        self.now = 1000.0
        return backend.LoginThrottle(failures=3, window=60, clock=lambda: self.now)

    def setUp(self):
        super().setUp()
        self.store.add_user("bob", "another one")

    def login(self, nick, password):
        """The answer's status, or "refused, N s" for a refused attempt."""
        try:
            return self.ops.answer("login", {"token": self.token, "login": nick, "password": password})["status"]
        except backend.TooManyFailures as refused:
            self.assertEqual(str(refused), "too many failed logins of this player; try again in %d s"
                             % refused.retry_after)
            return "refused, %d s" % refused.retry_after

    def test_a_player_who_failed_too_often_is_refused_until_the_window_has_passed(self):
        steps = [  # (seconds later, nick, password, the answer)
            (0, "ann", "one", "fail"), (1, "ann", "two", "fail"), (1, "ann", "three", "fail"),
            (0, "ann", "four", "refused, 58 s"),
            (0, "ann", "a password", "refused, 58 s"),  # not even checked
            (0, "bob", "another one", "success"),       # another player logs in meanwhile
            (0, "nobody", "x", "fail"), (0, "nobody", "x", "fail"), (0, "nobody", "x", "fail"),
            (0, "nobody", "x", "refused, 60 s"),        # a name nobody has is counted alike
            (30, "ann", "five", "refused, 28 s"),
            (28, "ann", "six", "fail"),                 # the first failure has left the window
            (0, "ann", "seven", "refused, 1 s"),
            (1, "ann", "a password", "success"),        # the second has left: a try, and it clears the rest
            (0, "ann", "eight", "fail"), (0, "ann", "nine", "fail"), (0, "ann", "ten", "fail"),
            (0, "ann", "a password", "refused, 60 s"),
        ]
        for number, (later, nick, password, expected) in enumerate(steps):
            self.now += later
            with self.subTest(step=number, nick=nick):
                self.assertEqual(self.login(nick, password), expected)

    def test_parallel_guesses_get_no_more_tries_than_sequential_ones(self):
        release = threading.Event()
        hashed = []

        def slow(*args):
            hashed.append(args[0])
            release.wait(30)
            return self.real_hash(*args)

        backend.hash_password = slow
        answers = []
        guesses = [threading.Thread(target=lambda i=i: answers.append(self.login("ann", "guess %d" % i)))
                   for i in range(6)]
        for t in guesses:
            t.start()
        try:
            deadline = time.monotonic() + 10
            while len(answers) < 3 and time.monotonic() < deadline:
                time.sleep(0.01)
            self.assertEqual(sorted(answers), ["refused, 1 s"] * 3, "three guesses wait for their check")
        finally:
            release.set()
            for t in guesses:
                t.join(30)
        self.assertEqual(len(hashed), 3, "only three guesses were checked")
        self.assertEqual(sorted(answers), ["fail"] * 3 + ["refused, 1 s"] * 3)
        self.assertEqual(self.login("ann", "a password"), "refused, 60 s")

    def test_the_names_kept_are_bounded(self):
        throttle = backend.LoginThrottle(failures=1, window=60, clock=lambda: self.now, names=2)
        for name in ("ann", "bob", "cid"):
            throttle.begin(name)
            throttle.end(name, False)
        self.assertEqual(list(throttle.seen), ["bob", "cid"])
        throttle.begin("ann")  # forgotten: a try again
        with self.assertRaises(backend.TooManyFailures):
            throttle.begin("cid")


class Handshake(unittest.TestCase):
    def test_a_silent_client_is_closed_after_the_handshake_time_out(self):
        with running_backend("--handshake-timeout", "1") as (port, _):
            with socket.create_connection(("127.0.0.1", port), timeout=10) as silent:
                started = time.monotonic()
                try:
                    closed = silent.recv(1) == b""
                except ConnectionResetError:
                    closed = True
                except socket.timeout:
                    closed = False
                waited = time.monotonic() - started
            self.assertTrue(closed, "the back end closed the silent connection")
            self.assertGreater(waited, 0.5)
            self.assertLess(waited, 5)


class RequestLimits(unittest.TestCase):
    """One back end whose handshake and request time-outs are 1 s and which
    refuses a player after 3 failed logins."""

    @classmethod
    def setUpClass(cls):
        cls.backend = running_backend("--handshake-timeout", "1", "--request-timeout", "1", "--login-failures", "3")
        cls.port, cls.ca = cls.backend.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.backend.__exit__(None, None, None)

    def post(self, service, text, **options):
        return post(self.port, self.ca, service, text.encode("utf-8"), **options)

    def answers(self):
        """True when the back end answers a request as usual."""
        status, _, answer = self.post("ServerStatus", request_text("getServerStatus", {"token": "t"}))
        return status == 200 and answer["bodies"][0]["data"][0]["status"] == "OK"

    def test_a_body_too_deep_or_too_large_is_refused_with_an_error(self):
        deep = request_text("getRanking", {"token": "t"}).replace('"t"', "[" * 500 + "]" * 500)
        cases = [
            ("500 deep", deep, None, 400, "the body is nested deeper than 32 levels"),
            ("100000 deep", "[" * 100000 + "]" * 100000, None, 400, "the body is nested deeper than 32 levels"),
            ("over 1 MiB", "", (1 << 20) + 1, 413, "body too large"),
        ]
        for name, text, length, code, error in cases:
            with self.subTest(name):
                status, _, answer = self.post("Ranking", text, content_length=length)
                self.assertEqual((status, answer), (code, {"error": error}))
        self.assertTrue(self.answers())

    def test_a_client_that_trickles_its_request_is_cut_off_after_its_time_out(self):
        head = b"POST /rest/Ranking/amfJson HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
        cases = [  # (what, over TLS, sent at once, then sent a byte every 0.1 s)
            ("the handshake", False, b"", client_hello(self.ca)),
            ("header lines", True, head, b"X-Slow: 1\r\n" * 100),
            ("the body", True, head + b"Content-Length: 1000\r\n\r\n", b" " * 1000),
        ]
        for name, tls, first, trickle in cases:
            with self.subTest(name):
                with socket.create_connection(("127.0.0.1", self.port), timeout=10) as raw:
                    with (tls_context(self.ca).wrap_socket(raw, server_hostname="localhost") if tls
                          else contextlib.nullcontext(raw)) as slow:
                        started = time.monotonic()
                        slow.sendall(first)
                        closed = False
                        for byte in trickle[:50]:  # five seconds at most
                            try:
                                slow.sendall(bytes([byte]))
                            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                                closed = True
                                break
                            if closed_by_peer(slow, 0.1):
                                closed = True
                                break
                        waited = time.monotonic() - started
                self.assertTrue(closed, "the back end cut the connection off")
                self.assertGreater(waited, 0.9)
                self.assertLess(waited, 3)
        self.assertTrue(self.answers())

    def test_a_player_who_failed_too_often_is_answered_429_and_others_log_in(self):
        created = self.post("Token", request_text("createToken", {
            "appUuid": backend.DEFAULT_APP, "posterEnabled": False, "closeButtonEnabled": False,
            "controllerEnabled": False}))
        token = created[2]["bodies"][0]["data"][0]["flashvars"]["token"]
        login = lambda nick, password: self.post("Token", request_text("login", {
            "token": token, "login": nick, "password": password}))
        for guess in ("one", "two", "three"):
            status, _, answer = login("ann", guess)
            self.assertEqual((status, answer["bodies"][0]["data"][0]), (200, {"status": "fail"}))
        status, headers, answer = login("ann", "a password")
        self.assertEqual(status, 429)
        retry = int(headers["Retry-After"])
        self.assertTrue(890 <= retry <= 900, retry)
        self.assertEqual(answer, {"error": "too many failed logins of this player; try again in %d s" % retry})
        status, _, answer = login("bob", "another one")
        self.assertEqual((status, answer["bodies"][0]["data"][0]), (200, {"status": "success"}))


class Connections(unittest.TestCase):
    def test_connections_past_the_cap_are_closed_at_once(self):
        # Held in their handshakes for up to a minute, were they not over the cap.
        with running_backend("--max-connections", "2", "--handshake-timeout", "60") as (port, ca):
            held = [socket.create_connection(("127.0.0.1", port), timeout=10) for _ in range(2)]
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=10) as over:
                    self.assertTrue(closed_by_peer(over, 5), "the connection over the cap was closed")
            finally:
                held.pop().close()
            # The slot is free once the back end has seen the close: a request goes through then.
            status = None
            try:
                for attempt in range(100):
                    try:
                        status, _, _ = post(port, ca, "ServerStatus",
                                            request_text("getServerStatus", {"token": "t"}).encode())
                        break
                    except (ConnectionError, ssl.SSLError, http.client.HTTPException):
                        time.sleep(0.05)
                self.assertEqual(status, 200)
            finally:
                held.pop().close()


if __name__ == "__main__":
    unittest.main()
