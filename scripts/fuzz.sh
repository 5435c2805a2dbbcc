#!/bin/sh
# Builds the fuzz targets (clang, ASan + UBSan) and runs each for a while on seeds made from
# the test fixtures. Usage: scripts/fuzz.sh [seconds per target] [target ...]
# Corpora, logs and any crash files stay in build-fuzz/runs/<target>/.
set -eu
SECONDS_EACH=${1:-120}
[ $# -gt 0 ] && shift
TARGETS=${*:-"fuzz_door_sys fuzz_callinfo_bbs fuzz_dorinfo_def fuzz_sfdoors_dat fuzz_userinfo_dat fuzz_gtuser_bbs fuzz_tribbs_sys fuzz_dropfile fuzz_config"}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-fuzz
FIX=$ROOT/tests/fixtures

CXX=clang++ CC=clang cmake -S "$ROOT" -B "$BUILD" -DHW_FUZZ=ON -DHW_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 >/dev/null

# seed <dir> <setting byte in octal> <file ...>: one seed of the setting byte and the files.
seed() {
    dir=$1 setting=$2
    shift 2
    mkdir -p "$dir"
    { printf "\\$setting"; cat "$@"; } >"$dir/seed_$(basename "$1")"
}
nul3() { printf '\000\000\000'; }

make_seeds() {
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
    fuzz_dropfile)
        i=0
        for t in door_sys callinfo_bbs dorinfo_def sfdoors_dat userinfo_dat gtuser_bbs tribbs_sys; do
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
    esac
}

for target in $TARGETS; do
    run=$BUILD/runs/$target
    mkdir -p "$run"
    [ -d "$run/corpus" ] || make_seeds "$target" "$run/corpus"
    (cd "$run" && TMPDIR=/dev/shm "$BUILD/$target" -max_total_time="$SECONDS_EACH" \
        -print_final_stats=1 "$run/corpus" >log 2>&1) || echo "$target: FAILED, see $run/log"
    printf '%s: %s\n' "$target" "$(grep -E '^#[0-9]+.*DONE' "$run/log" | tail -1)"
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$run/log" | tr '\n' ' '
    echo
done
