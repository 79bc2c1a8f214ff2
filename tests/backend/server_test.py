#!/usr/bin/env python3
"""Tests of the local back end itself: server_test.py SERVER.

Logins hash with the store's lock free, so that queued logins hold up no other
operation; a connection that stays silent in its TLS handshake is closed once
the handshake time-out has passed.
"""
import importlib.util
import os
import socket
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


class Logins(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="kit-backend-")
        self.store = backend.Store(os.path.join(self.tmp.name, "backend.sqlite"))
        self.store.db.create_function("wrapped", 1, backend.wrap32)
        self.store.add_app(backend.DEFAULT_APP, "Development")
        self.store.add_user("ann", "a password")
        self.ops = backend.Operations(self.store, 1000)
        self.token = self.ops.answer("createToken", {"appUuid": backend.DEFAULT_APP})["flashvars"]["token"]
        self.real_hash = backend.hash_password

    def tearDown(self):
        backend.hash_password = self.real_hash
        self.store.db.close()
        self.tmp.cleanup()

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


class Handshake(unittest.TestCase):
    def test_a_silent_client_is_closed_after_the_handshake_time_out(self):
        with tempfile.TemporaryDirectory(prefix="kit-backend-") as tmp:
            port_file = os.path.join(tmp, "port")
            server = subprocess.Popen([sys.executable, SERVER, "--data", os.path.join(tmp, "data"),
                                       "--port", "0", "--port-file", port_file, "--handshake-timeout", "1"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                deadline = time.time() + 30
                while not os.path.exists(port_file):
                    self.assertIsNone(server.poll(), "the back end stopped")
                    self.assertLess(time.time(), deadline, "the back end did not start")
                    time.sleep(0.05)
                with open(port_file) as f:
                    port = int(f.read())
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
            finally:
                server.terminate()
                try:
                    server.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    server.kill()


if __name__ == "__main__":
    unittest.main()
