#!/bin/sh
# demo_caller.sh — the demo with a caller: this terminal plays the caller's line, handed to
# lhall on standard input and output as a BBS hands it to a door (/FD). It runs on a copy of
# the examples, so the shipped DOOR.SYS stays as it is, and shows what was written back.
# The sample door runs in its own directory, so the copy's DOOR.CFG names the drop file by
# its full path, as a BBS's door configuration names its node's drop file.
set -eu
lhall=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/lhall-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$here/LHALL.CFG" "$here/LHALL.DAT" "$here/DOOR.SYS" "$here/show.sh" "$work/"
mkdir "$work/sampledoor"
cp "$here/sampledoor/run.sh" "$here"/sampledoor/SAMPLE.* "$work/sampledoor/"
{ printf '%s\r\n' "$work/DOOR.SYS"; tail -n +2 "$here/DOOR.CFG"; } >"$work/DOOR.CFG"
status=0
(cd "$work" && HW_BIN_DIR=$(dirname "$lhall") "$lhall" DOOR.CFG /FD) || status=$?
echo
echo "lhall ended with exit code $status. What it wrote back into DOOR.SYS:"
if cmp -s "$here/DOOR.SYS" "$work/DOOR.SYS"; then
    echo "  the same lines (line 19, the minutes left, drops once a minute has passed)"
else
    diff "$here/DOOR.SYS" "$work/DOOR.SYS" | tr -d '\r' || true
fi
exit "$status"
