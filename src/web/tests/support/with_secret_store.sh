#!/bin/sh
# Runs a test program with a secret store of its own: a private session bus with an unlocked keyring daemon,
# whose keyrings live in a temporary folder that goes when the program ends.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
dbus-run-session -- sh -c '
  printf test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' sh "$@"
