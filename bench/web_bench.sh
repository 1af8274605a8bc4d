#!/usr/bin/env bash
# The page's figures in headless Chromium (see web_bench.js): builds nothing, needs the web
# preset built (cmake --build --preset web) and columnhop-scores of a native build.
#   bench/web_bench.sh [SECONDS per measure, default 5]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scores="$root/build/release/columnhop-scores"
[ -x "$scores" ] || scores="$root/build/debug/columnhop-scores"
export NODE_PATH="$root/build/web/tests/web/npm/node_modules"
exec node "$root/bench/web_bench.js" "$root/build/web/page" "$scores" "$@"
