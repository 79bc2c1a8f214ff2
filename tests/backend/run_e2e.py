#!/usr/bin/env python3
"""Starts the local back end on a free loopback port, runs the end-to-end
program against it and stops it again: run_e2e.py SERVER PROGRAM [ARGS...]."""
import os
import secrets
import subprocess
import sys
import tempfile
import time


def main():
    server, program = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory(prefix="kit-e2e-") as tmp:
        data, port_file = os.path.join(tmp, "data"), os.path.join(tmp, "port")
        password = secrets.token_urlsafe(12)
        users = os.path.join(tmp, "users")
        with open(os.open(users, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
            f.write("# the players of the run\nann:%s\n" % password)
        backend = subprocess.Popen([sys.executable, server, "--data", data, "--port", "0",
                                    "--port-file", port_file, "--planck", "1000", "--test-hooks",
                                    "--handshake-timeout", "60", "--users", users],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.time() + 30
            while not os.path.exists(port_file):
                if backend.poll() is not None or time.time() > deadline:
                    print("the back end did not start", file=sys.stderr)
                    return 1
                time.sleep(0.05)
            env = dict(os.environ, KIT_E2E_PORT=open(port_file).read().strip(),
                       KIT_E2E_CA=os.path.join(data, "cert.pem"), KIT_E2E_PASSWORD=password)
            return subprocess.run(program, env=env).returncode
        finally:
            backend.terminate()
            try:
                backend.wait(timeout=10)
            except subprocess.TimeoutExpired:
                backend.kill()


if __name__ == "__main__":
    sys.exit(main())
