#!/bin/bash
# Where a key's user instructions go: figure 10's two runs (5 keys and 40 on a pty,
# headless) under callgrind instead of cachegrind, and the difference per key of every
# function's cost. Usage: bench/key-profile.sh [BUILD] [self|incl] [ROWS]
#   BUILD  the build tree (default build), with bench_driver, bench_floor and lhall built
#   self   each function's own instructions (default); incl: with what it calls
set -euo pipefail
build=${1:-build}
mode=${2:-self}
rows=${3:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/valgrind" <<WRAP
#!/bin/bash
# cachegrind's arguments, run as callgrind with one out file per run
args=()
for a in "\$@"; do
  case "\$a" in
    --tool=cachegrind) args+=(--tool=callgrind) ;;
    --cache-sim=no) ;;
    --cachegrind-out-file=*) n=\$(ls "$work"/out.* 2>/dev/null | wc -l); args+=(--callgrind-out-file="$work/out.\$n") ;;
    *) args+=("\$a") ;;
  esac
done
exec /usr/bin/valgrind "\${args[@]}"
WRAP
chmod +x "$work/valgrind"
BENCH_VALGRIND="$work/valgrind" "$build/bench_driver" --lhall "$build/lhall" \
    --floor "$build/bench_floor" --only A --runs 1 | grep 'instructions per key, pty' | head -1
# out.0 and out.1: lhall with 5 keys and with 40 (the floors' runs follow)
python3 - "$work/out.0" "$work/out.1" "$mode" "$rows" <<'PY'
import re, subprocess, sys
few, many, mode, rows = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
def costs(path):
    text = subprocess.run(['callgrind_annotate', '--inclusive=' + ('yes' if mode == 'incl' else 'no'),
                           '--threshold=100', '--auto=no', path], capture_output=True, text=True).stdout
    found, listing = {}, False
    for line in text.splitlines():
        if 'file:function' in line:
            listing = True
            continue
        m = re.match(r'\s*([\d,]+)\s+\([^)]*\)\s+(.*)', line) if listing else None
        if not m:
            continue
        name = re.sub(r'\s*\[/.*\]$', '', m.group(2))
        name = name.replace('std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >', 'string')
        name = name.replace('std::basic_string_view<char, std::char_traits<char> >', 'string_view')
        found[name] = found.get(name, 0) + int(m.group(1).replace(',', ''))
    return found
a, b = costs(few), costs(many)
per_key = sorted(((b.get(k, 0) - a.get(k, 0)) / 35, k) for k in set(a) | set(b))
for cost, name in reversed(per_key[-rows:]):
    if abs(cost) >= 2:
        print(f'{cost:8.1f}  {name[:160]}')
PY
