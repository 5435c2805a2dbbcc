#!/usr/bin/env bash
# check-install — the kit as a door author gets it: installs the built tree into a temporary
# prefix, builds the sample door and the guide's hello door against that copy (once with
# find_package, once with pkg-config) and runs each in local mode on a pty, answering its
# prompts; builds the guide's example doors and numbers from the installed guide and runs
# them on ptys (numbers on two nodes behind DOOR32.SYS and DOOR.SYS, with an attached sysop).
# Also checks that doc/door-authors.md shows every example as it is. Cleans up after itself.
# Usage: scripts/check-install.sh [build-dir]   (default: build, as `make test` leaves it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || { echo "check-install: no build in $build (run make build first)" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/hw-check-install.XXXXXX")
door_pid=""  # a running door's script(1), the leader of its own process group
stop_door() {
    [ -n "$door_pid" ] || return 0
    kill -TERM -- "-$door_pid" 2>/dev/null || true
    for _ in $(seq 20); do kill -0 "$door_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$door_pid" 2>/dev/null || true
    wait "$door_pid" 2>/dev/null || true
    door_pid=""
}
cleanup() {
    stop_door
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "check-install: $*" >&2; exit 1; }
step() { echo "check-install: $*"; }

prefix=$tmp/prefix
step "installing into a temporary prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log" >&2; fail "install failed"; }
for f in include/hingework/hingework.h include/hingework/kit/core/door.h \
         include/hingework/kit/core/version.h lib/cmake/Hingework/HingeworkConfig.cmake \
         lib/cmake/Hingework/HingeworkConfigVersion.cmake bin/lhall share/man/man1/lhall.1; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
libdir=$(dirname "$(find "$prefix" -name libhingework.a | head -n 1)")
[ -f "$libdir/libhingework.a" ] || fail "not installed: libhingework.a"
[ -f "$libdir/pkgconfig/hingework.pc" ] || fail "not installed: hingework.pc"
if readelf -S "$prefix/bin/lhall" | grep -Eq '\.symtab|\.debug_'; then fail "lhall is installed unstripped"; fi

# The door author's build: warnings of the installed headers count as errors here too.
flags="-Wall -Wextra -Wpedantic -Werror"
step "building with find_package"
for door in sampledoor hello_door; do
    cmake -S "examples/$door" -B "$tmp/cmake-$door" -DCMAKE_PREFIX_PATH="$prefix" \
          -DCMAKE_CXX_FLAGS="$flags" >"$tmp/cmake-$door.log" 2>&1 \
        && cmake --build "$tmp/cmake-$door" >>"$tmp/cmake-$door.log" 2>&1 \
        || { cat "$tmp/cmake-$door.log" >&2; fail "find_package build of $door failed"; }
done
step "building with pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion hingework)" = "$(sed -n 's/^#define HINGEWORK_VERSION "\(.*\)"$/\1/p' \
    "$prefix/include/hingework/kit/core/version.h")" ] || fail "hingework.pc and version.h disagree"
mkdir -p "$tmp/pc"
read -r -a pc_flags <<<"$(pkg-config --cflags --libs hingework)"
g++ -std=c++20 $flags -o "$tmp/pc/sampledoor" examples/sampledoor/sample_door.cpp "${pc_flags[@]}"
g++ -std=c++20 $flags -o "$tmp/pc/hello_door" examples/hello_door/hello_door.cpp "${pc_flags[@]}"

# A door run in local mode on a pty (script(1)); the keys go in through a fifo once the
# screen shows what they answer. Every wait is bounded.
screen=""
start_door() {  # <run dir> <program>
    screen=$1/screen.log
    rm -f "$1/keys" "$screen"
    mkfifo "$1/keys"
    # In a process group of its own, so that stopping it reaches nothing of ours.
    setsid sh -c 'cd "$1" && exec timeout 60 script -qfec "exec $2 LOCAL" "$3" <keys >/dev/null 2>&1' \
        sh "$1" "$2" "$screen" &
    door_pid=$!
    exec 3>"$1/keys"
}
shown() { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$screen" 2>/dev/null | tr -d '\r' | grep -Fq -- "$1"; }
wait_for() {  # <text>: until the door's screen shows it, up to 20 s
    for _ in $(seq 200); do
        shown "$1" && return 0
        kill -0 "$door_pid" 2>/dev/null || break
        sleep 0.1
    done
    shown "$1" || { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$screen" >&2 || true; fail "the door never showed \"$1\""; }
}
finish_door() {  # [code]: the door must end by itself with exit code code (0)
    local rc=0
    wait "$door_pid" || rc=$?
    door_pid=""
    exec 3>&-
    [ "$rc" -eq "${1:-0}" ] || fail "the door ended with exit code $rc"
}

for how in cmake pc; do
    run=$tmp/run-$how-sampledoor
    mkdir -p "$run"
    cp examples/sampledoor/SAMPLE.* "$run/"
    bin=$tmp/$how/sampledoor
    [ "$how" = cmake ] && bin=$tmp/cmake-sampledoor/sampledoor
    step "running the sample door ($how build) in local mode"
    start_door "$run" "$bin"
    wait_for "Welcome to the Sample Door, a tour of the Hingework kit."
    wait_for "Press <ENTER> to Continue"
    printf '\r' >&3
    wait_for "Your choice?"
    printf 'q' >&3
    finish_door

    run=$tmp/run-$how-hello
    mkdir -p "$run"
    bin=$tmp/$how/hello_door
    [ "$how" = cmake ] && bin=$tmp/cmake-hello_door/hello_door
    step "running the hello door ($how build) in local mode"
    start_door "$run" "$bin"
    wait_for "Welcome to the Hello Door!"
    wait_for "Hingework $(pkg-config --modversion hingework)"
    wait_for "Your favourite colour?"
    printf 'blue\r' >&3
    wait_for "you like blue."
    wait_for "Press <ENTER> to Continue"
    printf '\r' >&3
    finish_door
done

# ---- numbers: every everyday call, out of tree, on real ptys behind DOOR32.SYS and DOOR.SYS ----
doc=$prefix/share/doc/hingework
for f in door-authors.md examples/numbers/numbers.cpp examples/numbers/NUMBERS.ANS \
         examples/hello_door/hello_door.cpp examples/guide/CMakeLists.txt; do
    [ -e "$doc/$f" ] || fail "not installed: share/doc/hingework/$f"
done
step "building numbers from the installed guide with pkg-config, no -std flag of its own"
# The pkg-config flags carry C++20 themselves.
g++ $flags -o "$tmp/pc/numbers" "$doc/examples/numbers/numbers.cpp" "${pc_flags[@]}"
[ "$("$tmp/pc/numbers" --version)" = "Numbers v1.0 (Hingework $(pkg-config --modversion hingework))" ] \
    || fail "numbers --version"
"$tmp/pc/numbers" --help | grep -Fq "Usage: numbers DOOR.CFG [/FD] | LOCAL" || fail "numbers --help"

# Doors of several nodes at once, each on a pty of its own (script(1)) in a process group of
# its own; keys go in through a fifo per node once its screen shows what they answer.
declare -A node_pid node_fd
node_pids=()
stop_nodes() { for id in "${!node_pid[@]}"; do kill -TERM -- "-${node_pid[$id]}" 2>/dev/null || true; done; }
trap 'stop_nodes; cleanup' EXIT
start_node() {  # <id> <dir> <command line>
    local id=$1
    rm -f "$tmp/keys-$id" "$tmp/screen-$id.log"
    mkfifo "$tmp/keys-$id"
    setsid sh -c 'cd "$1" && exec timeout 900 script -qfec "exec $2" "$3" <"$4" >/dev/null 2>&1' \
        sh "$2" "$3" "$tmp/screen-$id.log" "$tmp/keys-$id" &
    node_pid[$id]=$!
    local fd
    exec {fd}>"$tmp/keys-$id"
    node_fd[$id]=$fd
}
keys() { printf "$2" >&"${node_fd[$1]}"; }  # <id> <keys, printf escapes>
text_of() { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/\x1b[78]//g' "$tmp/screen-$1.log" 2>/dev/null | tr -d '\r\000'; }
count_in() { text_of "$1" | grep -Fo -- "$2" | wc -l; }
wait_in() {  # <id> <text> [count] [seconds]: until node id's screen has shown text count times
    local want=${3:-1}
    for _ in $(seq $((${4:-30} * 10))); do
        [ "$(count_in "$1" "$2")" -ge "$want" ] && return 0
        kill -0 "${node_pid[$1]}" 2>/dev/null || break
        sleep 0.1
    done
    [ "$(count_in "$1" "$2")" -ge "$want" ] || { text_of "$1" | tail -n 40 >&2; fail "$1 never showed \"$2\" ($want)"; }
}
end_node() {  # <id>: the door must end by itself with exit code 0
    local rc=0
    wait "${node_pid[$1]}" || rc=$?
    exec {node_fd[$1]}>&-
    unset "node_pid[$1]"
    [ "$rc" -eq 0 ] || { text_of "$1" | tail -n 20 >&2; fail "$1 ended with exit code $rc"; }
}

work=$tmp/numbers
mkdir -p "$work"
cp "$doc/examples/numbers/NUMBERS.ANS" "$doc/examples/numbers/NUMBERS.ASC" "$work/"
export HNGWRK_RUN=$tmp/run  # the node sockets of this test's doors only
crlf() { sed 's/$/\r/'; }
# DOOR32.SYS on node 1: ANSI (emulation 1), the caller on the pty (handle -1).
printf '%s\n' 0 -1 38400 "Test Host 1.0" 42 "Al^Bob@x Doe" "Al^Bob@x Doe" 100 60 1 1 | crlf >"$work/DOOR32.SYS"
# DOOR.SYS: node 2 ANSI ("GR"), node 3 plain ("NG"), the caller on the pty (/FD).
door_sys() {  # <node> <name> <graphics>
    sed -e "4s/.*/$1\r/" -e "10s/.*/$2\r/" -e "20s/.*/$3\r/" examples/DOOR.SYS
}
mkdir -p "$work/node2" "$work/node3"  # each node's drop file in its own directory, as BBSes keep them
door_sys 2 "Cy Lee" GR >"$work/node2/DOOR.SYS"
door_sys 3 "Di Moe" NG >"$work/node3/DOOR.SYS"
printf '%s\n' "$work/DOOR32.SYS" "Test BBS" Sam Sysop | crlf >"$work/NODE1.CFG"
printf '%s\n' "$work/node2/DOOR.SYS" "Test BBS" Sam Sysop | crlf >"$work/NODE2.CFG"
printf '%s\n' "$work/node3/DOOR.SYS" "Test BBS" Sam Sysop | crlf >"$work/NODE3.CFG"
cp "$work/DOOR32.SYS" "$tmp/door32.before"

step "numbers on node 1 (DOOR32.SYS) and node 2 (DOOR.SYS /FD)"
start_node one "$work" "$tmp/pc/numbers NODE1.CFG"
start_node two "$work" "$tmp/pc/numbers NODE2.CFG /FD"
for id in one two; do
    wait_in $id "An ANSI welcome screen"  # NUMBERS.ANS: the drop file said ANSI
    wait_in $id "Your choice?"
done
wait_in one "Welcome, Al^Bob@x Doe"  # the caller's name as it is, no colour code in it
wait_in two "Welcome, Cy Lee"
# ANSI from the drop file: the kit positions the cursor, and sent no graphics probe.
grep -q $'\x1b\[20;1f' "$tmp/screen-one.log" || fail "node 1 got no cursor positioning"
if grep -q $'\x1b\[6n' "$tmp/screen-one.log" "$tmp/screen-two.log"; then fail "a graphics probe was sent"; fi

step "who is on, and a line from node 1 to node 2's caller"
keys one w
wait_in one "Node 1: Al^Bob@x Doe in Numbers"
wait_in one "Node 2: Cy Lee in Numbers"
wait_in one "Your choice?" 2
keys one 'm'
wait_in one "To node?"
keys one '7\r'
wait_in one "Message?"
keys one 'anyone there?\r'
wait_in one "Nobody is on node 7."
wait_in one "Your choice?" 3
keys one 'm'
wait_in one "To node?" 2
keys one '2\r'
wait_in one "Message?" 2
keys one 'hello from node one\r'
wait_in one "Sent."
wait_in two "Message from Al^Bob@x Doe on node 1:"
wait_in two "hello from node one"
wait_in two "Press <ENTER> to Continue"
keys two '\r'

step "two nodes adding to one shared file 1,000 times each"
wait_in one "Your choice?" 4
keys one r
keys two r
# 2,000 synced replacements in all: on a slow disk that takes a while.
wait_in one "Added 1,000; the tally is" 1 300
wait_in two "Added 1,000; the tally is" 1 300
[ "$(tr -d '\r\n' <"$work/NUMBERS.DAT")" = 2000 ] || fail "the shared tally is $(cat "$work/NUMBERS.DAT"), not 2000"
text_of one | grep -Fq "the tally is 2000." || text_of two | grep -Fq "the tally is 2000." \
    || fail "neither node saw the tally reach 2000"

step "node 2's caller pages the sysop, who answers from an attached console"
start_node sysop "$work" "$prefix/bin/lhall --attach 2"
wait_in sysop "Attached to node 2."
wait_in two "Your choice?" 2
keys two s
wait_in two "Paging the sysop..."
wait_in sysop "Node 2: Cy Lee is paging you; F10 starts a chat."
keys sysop '\033[21~'  # F10
wait_in two "Sysop CHAT active at"
keys sysop 'hi there\r'
wait_in two "hi there"
keys sysop '\033'  # ESC ends the chat
wait_in two "Sysop CHAT ended at"
wait_in two "Press <ENTER> to Continue" 2
keys two '\r'
wait_in two "Thanks for the chat."
keys sysop '\001d'  # Ctrl-A d: detach
end_node sysop

step "a key from a set ends both"
keys one q
wait_in one "Really quit (Y/N)?"
keys one 'xy'
end_node one
wait_in two "Your choice?" 3
keys two q
wait_in two "Really quit (Y/N)?"
keys two n
wait_in two "Your choice?" 4
keys two q
wait_in two "Really quit (Y/N)?" 2
keys two y
end_node two
cmp -s "$work/DOOR32.SYS" "$tmp/door32.before" || fail "DOOR32.SYS was changed"

step "numbers on node 3 (DOOR.SYS, no ANSI): the plain display file"
start_node three "$work" "$tmp/pc/numbers NODE3.CFG /FD"
wait_in three "A plain welcome screen"
wait_in three "Your choice?"
if text_of three | grep -Fq "An ANSI welcome screen"; then fail "a plain caller got NUMBERS.ANS"; fi
keys three q
wait_in three "Really quit (Y/N)?"
keys three Y
end_node three
unset HNGWRK_RUN

# ---- the guide's examples: one door per section, built against the installed guide ----
step "building the guide's examples from the installed guide with find_package"
cmake -S "$doc/examples/guide" -B "$tmp/cmake-guide" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_CXX_FLAGS="$flags" >"$tmp/cmake-guide.log" 2>&1 \
    && cmake --build "$tmp/cmake-guide" -j 4 >>"$tmp/cmake-guide.log" 2>&1 \
    || { cat "$tmp/cmake-guide.log" >&2; fail "find_package build of the guide's examples failed"; }
g=$tmp/cmake-guide
guide_door() {  # <door> [run dir name]: starts it locally where the guide's data files are
    local run=$tmp/run-guide-${2:-$1}
    mkdir -p "$run"
    cp "$doc"/examples/guide/*.ANS "$doc"/examples/guide/*.ASC "$doc"/examples/guide/*.TXT \
       "$doc"/examples/guide/*.BUL "$doc"/examples/guide/*.LST "$run/"
    step "running the guide's $1 door"
    start_door "$run" "$g/$1"
}
export HNGWRK_RUN=$tmp/run-guide  # the nodes door sees its own node alone

[ "$("$g/start" --version)" = "Start v1.0 (Hingework $(pkg-config --modversion hingework))" ] || fail "start --version"
"$g/start" --help | grep -Fq "Usage: start DOOR.CFG [/FD] | LOCAL" || fail "start --help"
guide_door start
wait_for "Hello, SysOp. You have 999 minutes."
finish_door

guide_door colours
wait_for "Codes: cyan red yellow dark cyan"
wait_for "Your name?"
printf 'Al^Bob@x\r' >&3
wait_for "Hello, Al^Bob@x!"
finish_door

guide_door input
wait_for "A line?"
printf 'hi\r' >&3
wait_for "You typed: hi"
wait_for "Go on (Y/N)?"
printf 'zy' >&3
wait_for "Pick?"
printf 'b' >&3
wait_for "You picked B."
finish_door

guide_door watch
wait_for "Minutes left: 999"
wait_for "Quick, a word?"
wait_for "Too slow."
finish_door

guide_door files
wait_for "Visit 1, last caller SysOp"
finish_door
guide_door files  # the same directory: the shared file counts on
wait_for "Visit 2, last caller SysOp"
finish_door

guide_door display_files
wait_for "ANSI news: the new game is out!"
wait_for "Press <ENTER> to Continue"
printf '\r' >&3
wait_for "Rule 2: have fun."
printf '\r' >&3
finish_door

guide_door top_ten
wait_for "Would you like to see the Top Ten List? [Y/n]"
printf 'y' >&3
wait_for "THE TOP TEN"
wait_for "Well played!"
printf '\r' >&3
finish_door

guide_door terminal
wait_for "Colour (ansiMode): yes, ANSI screen (ansiTerminal): yes"
finish_door

guide_door nodes
wait_for "Node 1: SysOp in Nodes"
wait_for "Nobody is on node 9."
finish_door

guide_door sysop
wait_for "Paging the sysop..."
wait_for "The sysop is away."
finish_door

guide_door ending
wait_for "End (Y) with goodbye"
printf 'y' >&3
finish_door 3
guide_door ending ending-trap
wait_for "End (Y) with goodbye"
printf 'e' >&3
wait_for "MISSING.DAT: opening failed: No such file or directory"  # the line under the error
finish_door
grep -q "ERROR #  53  in Line 600" "$tmp/run-guide-ending-trap/HNGWRK.ERR" || fail "the trap logged nothing"
unset HNGWRK_RUN

# The door-author guide (doc/door-authors.md) shows every example it names as it is.
guide_block() {  # <file named in the marker line>: the fenced block after it
    awk -v m="<!-- $1 -->" '$0 == m {on = 1; next} on && /^```/ {if (in_) exit; in_ = 1; next} in_' doc/door-authors.md
}
shown_files=$(sed -n 's/^<!-- \(examples\/[^ ]*\) -->$/\1/p' doc/door-authors.md)
for f in examples/hello_door/hello_door.cpp examples/hello_door/CMakeLists.txt; do
    grep -qx "$f" <<<"$shown_files" || fail "doc/door-authors.md does not show $f"
done
for f in $shown_files; do
    diff -u "$f" <(guide_block "$f") >"$tmp/guide.diff" || { cat "$tmp/guide.diff" >&2; fail "doc/door-authors.md does not show $f as it is"; }
done
for f in examples/guide/*.cpp; do
    grep -qx "$f" <<<"$shown_files" || fail "doc/door-authors.md does not show $f"
done
step "all good"
