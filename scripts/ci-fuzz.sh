#!/usr/bin/env bash
# CI: every fuzz target for a short, bounded time (FUZZ_SECONDS each, 15 by default) from its
# seeds, in a build directory of its own. Fails when any target finds something.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
bash "$ROOT/scripts/install-deps.sh" --fuzz </dev/null
FUZZ_BUILD=${FUZZ_BUILD:-$ROOT/build-fuzz-ci} sh "$ROOT/scripts/fuzz.sh" "${FUZZ_SECONDS:-15}" </dev/null
