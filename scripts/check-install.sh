#!/usr/bin/env bash
# check-install — the kit as a door author gets it: installs the built tree into a temporary
# prefix, builds the sample door and the guide's hello door against that copy (once with
# find_package, once with pkg-config) and runs each in local mode on a pty, answering its
# prompts. Also checks that doc/door-authors.md shows hello_door as it is. Cleans up after itself.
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
finish_door() {  # the door must end by itself with exit code 0
    local rc=0
    wait "$door_pid" || rc=$?
    door_pid=""
    exec 3>&-
    [ "$rc" -eq 0 ] || fail "the door ended with exit code $rc"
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

# The door-author guide (doc/door-authors.md) shows hello_door's two files as they are.
readme_block() {  # <file named in the marker line>: the fenced block after it
    awk -v m="<!-- $1 -->" '$0 == m {on = 1; next} on && /^```/ {if (in_) exit; in_ = 1; next} in_' doc/door-authors.md
}
for f in examples/hello_door/hello_door.cpp examples/hello_door/CMakeLists.txt; do
    diff -u "$f" <(readme_block "$f") >"$tmp/readme.diff" || { cat "$tmp/readme.diff" >&2; fail "doc/door-authors.md does not show $f as it is"; }
done
step "all good"
