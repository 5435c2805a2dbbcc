#!/bin/sh
# Builds the fuzz targets (clang, ASan + UBSan) and runs each for a while from its seeds:
# tests/fuzz/seeds/<target>/ where there is one, else seeds made here from tests/fixtures.
# Usage: scripts/fuzz.sh [seconds per target] [target ...]   (default: 120 s, every target)
# Corpora, logs and any crash files stay in build-fuzz/runs/<target>/ (FUZZ_BUILD moves it).
# Exits non-zero when any target found a crash, a leak, undefined behaviour or a hang.
set -eu
SECONDS_EACH=${1:-120}
[ $# -gt 0 ] && shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${FUZZ_BUILD:-$ROOT/build-fuzz}
BIN=$BUILD                                  # where the build puts its programs
LIST=$BUILD/tests/fuzz/fuzz_targets.txt     # which tests/fuzz/CMakeLists.txt writes
FIX=$ROOT/tests/fixtures

CXX=clang++ CC=clang cmake -S "$ROOT" -B "$BUILD" -DHW_FUZZ=ON -DHW_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" >/dev/null
# Every target the build defines (tests/fuzz/CMakeLists.txt lists them there).
TARGETS=${*:-$(cat "$LIST")}

# seed <dir> <setting byte in octal> <file ...>: one seed of the setting byte and the files.
seed() {
    dir=$1 setting=$2
    shift 2
    mkdir -p "$dir"
    { printf "\\$setting"; cat "$@"; } >"$dir/seed_$(basename "$1")"
}
nul3() { printf '\000\000\000'; }

make_seeds() {
    if [ -d "$ROOT/tests/fuzz/seeds/$1" ]; then
        mkdir -p "$2"
        cp "$ROOT/tests/fuzz/seeds/$1"/* "$2/"
        return
    fi
    case $1 in
    fuzz_door_sys) seed "$2" 024 "$FIX/door_sys/remote_caller_crlf.sys"
                   seed "$2" 025 "$FIX/door_sys/remote_caller_lf.sys" ;;
    fuzz_callinfo_bbs) seed "$2" 024 "$FIX/callinfo_bbs/remote_caller.bbs" ;;
    fuzz_dorinfo_def) seed "$2" 024 "$FIX/dorinfo_def/remote_caller.def" ;;
    fuzz_sfdoors_dat) seed "$2" 024 "$FIX/sfdoors_dat/remote_caller.dat" ;;
    fuzz_userinfo_dat)
        mkdir -p "$2"
        { printf '\025'; cat "$FIX/door_sys/remote_caller_crlf.sys"; nul3
          cat "$FIX/userinfo_dat/remote_caller.dat"; } >"$2/seed" ;;
    fuzz_gtuser_bbs)
        mkdir -p "$2"
        { printf '\040'; printf '2\r\n3\r\n'; nul3; cat "$FIX/gtuser_bbs/remote_caller.bbs"; } >"$2/seed" ;;
    fuzz_tribbs_sys) seed "$2" 024 "$FIX/tribbs_sys/blanks_kept.sys" ;;
    fuzz_door32_sys) seed "$2" 024 "$FIX/door32_sys/telnet_caller.sys" ;;
    fuzz_chain_txt) seed "$2" 024 "$FIX/chain_txt/remote_caller_crlf.txt" ;;
    fuzz_bbsdev_drp) seed "$2" 024 "$FIX/bbsdev_drp/socket_caller.drp" ;;
    fuzz_dropfile)
        i=0
        for t in door_sys callinfo_bbs dorinfo_def sfdoors_dat userinfo_dat gtuser_bbs tribbs_sys \
                 door32_sys chain_txt bbsdev_drp; do
            make_seeds "fuzz_$t" "$2/$t"
            for f in "$2/$t"/*; do
                { printf "\\$(printf %03o $i)"; cat "$f"; } >"$2/$(basename "$f")_$t"
            done
            rm -r "$2/${t:?}"
            i=$((i + 1))
        done ;;
    fuzz_config)
        mkdir -p "$2"
        for name in DOOR.SYS CALLINFO.BBS DORINFO1.DEF SFDOORS.DAT USERINFO.DAT GTUSER.BBS TRIBBS.SYS; do
            printf '/FD\n%s\r\nTHE BBS\r\nSAM\r\nSYSOP\r\n2\r\n3\r\n' "$name" >"$2/seed_$name"
        done
        printf 'LOCAL\nDOOR.SYS\r\n' >"$2/seed_local"
        printf '#/FD\nDOOR.SYS\r\nTHE BBS\r\nSAM\r\nSYSOP\r\n' >"$2/seed_silent_driver"
        printf '%s\n' - >"$2/seed_no_path" ;;
    fuzz_pcboard) mkdir -p "$2" && "$BIN/fuzz_pcboard_seeds" "$2" >/dev/null ;;
    *) echo "$1: no seeds" >&2; return 1 ;;
    esac
}

failed=""
for target in $TARGETS; do
    run=$BUILD/runs/$target
    mkdir -p "$run"
    [ -d "$run/corpus" ] || make_seeds "$target" "$run/corpus"
    dict=$ROOT/tests/fuzz/${target#fuzz_}.dict
    # A single input that runs for 20 s is a hang, and counts as a finding.
    set -- -max_total_time="$SECONDS_EACH" -timeout=20 -print_final_stats=1
    [ -f "$dict" ] && set -- "$@" -dict="$dict"
    if (cd "$run" && TMPDIR=/dev/shm "$BIN/$target" "$@" "$run/corpus" >log 2>&1); then
        printf '%s: %s\n' "$target" "$(grep -E '^Done [0-9]+ runs' "$run/log" | tail -1)"
    else
        echo "$target: FAILED, see $run/log"
        grep -E -A40 '^==[0-9]+==|fuzz invariant|runtime error|^SUMMARY' "$run/log" | head -60 || true
        failed="$failed $target"
    fi
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$run/log" | tr '\n' ' '
    echo
done
if [ -n "$failed" ]; then
    echo "fuzz findings in:$failed"
    exit 1
fi
