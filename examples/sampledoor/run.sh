#!/bin/sh
# run.sh — starts the sample door in its own directory, where its files are, passing on the
# command line it was given (LOCAL for a local test). The door program is looked for in
# HW_BIN_DIR, else in the project's build directory.
here=$(cd "$(dirname "$0")" && pwd)
bin=${HW_BIN_DIR:-$here/../../build}/sampledoor
cd "$here" && exec "$bin" "$@"
