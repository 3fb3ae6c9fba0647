#!/bin/sh
# Runs a test program with a Secret Service of its own: a private session bus (dbus-run-session) with
# gnome-keyring's secrets component on it, its keyring unlocked and kept in a throw-away folder, so
# that nothing reaches the keyring of whoever runs the tests. Usage: con_portachiavi.sh PROGRAM [ARGS]
set -eu
for tool in dbus-run-session:dbus-daemon gnome-keyring-daemon:gnome-keyring; do
    if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
        echo "FAIL: ${tool%%:*} non trovato: installare il pacchetto ${tool#*:} (scripts/install-deps)" >&2
        exit 1
    fi
done
cartella=$(mktemp -d)
trap 'rm -rf "$cartella"' EXIT
export HOME="$cartella/home" XDG_DATA_HOME="$cartella/home/data" XDG_CONFIG_HOME="$cartella/home/config" \
    XDG_RUNTIME_DIR="$cartella/run" TARVIO_TEST_PORTACHIAVI=1
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The keyring's own password comes on standard input (never a command line): it protects only this
# throw-away keyring.
dbus-run-session -- sh -c '
    printf prova-portachiavi | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
    "$@"
' con_portachiavi "$@"
