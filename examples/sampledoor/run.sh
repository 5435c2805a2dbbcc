#!/bin/sh
# run.sh — the sample door's start line, as a BBS runs a door: in the door's own directory,
# where its files are (SAMPLE.TXT, SAMPLE.ANS, the Top Ten's SAMPLE.BUL and SAMPLE.TOP),
# with the door arguments it was given. The demo menu's entry is
#     sh sampledoor/run.sh $LHALL_DOOR_ARGS
# which passes on the menu's own arguments: LOCAL in a local test, else the menu's door
# configuration file (by its full path) and switches. Since the door does not run where the
# menu runs, that configuration file must name the drop file by its full path, as a BBS's
# node directory is named; examples/demo_caller.sh writes its copy so. The door program is
# looked for in HW_BIN_DIR, else in the project's build directory.
here=$(cd "$(dirname "$0")" && pwd)
bindir=${HW_BIN_DIR:-$here/../../build}
bin=$(cd "$bindir" 2>/dev/null && pwd)/sampledoor
if [ ! -x "$bin" ]; then
    echo "run.sh: no sampledoor program in $bindir (build it, or set HW_BIN_DIR)" >&2
    exit 1
fi
cd "$here" && exec "$bin" "$@"
