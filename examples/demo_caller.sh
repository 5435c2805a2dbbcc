#!/bin/sh
# demo_caller.sh — the demo with a caller: this terminal plays the caller's line, handed to
# lhall on standard input and output as a BBS hands it to a door (/FD). It runs on a copy of
# the examples, so the shipped DOOR.SYS stays as it is, and shows what was written back.
set -eu
lhall=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/lhall-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$here/LHALL.CFG" "$here/LHALL.DAT" "$here/DOOR.CFG" "$here/DOOR.SYS" "$here/show.sh" "$work/"
status=0
(cd "$work" && "$lhall" DOOR.CFG /FD) || status=$?
echo
echo "lhall ended with exit code $status. DOOR.SYS lines the door wrote back differently:"
diff "$here/DOOR.SYS" "$work/DOOR.SYS" | tr -d '\r' || true
exit "$status"
