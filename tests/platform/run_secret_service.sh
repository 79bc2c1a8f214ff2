#!/bin/sh
# Runs the Secret Service tests of UNIT_TESTS on a private session bus, against
# a fresh keyring that gnome-keyring-daemon makes and unlocks in a throw-away
# home, so that the user's own keyring is never touched:
#   run_secret_service.sh UNIT_TESTS
set -eu
home=$(mktemp -d "${TMPDIR:-/tmp}/adventure-keyring-XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home"
export ADVENTURE_SECRET_SERVICE_TEST=1
# The daemon leaves with the bus when dbus-run-session ends.
exec dbus-run-session -- sh -c '
    printf "%s" "the test keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$0" --gtest_filter="SecretService.*"' "$1"
