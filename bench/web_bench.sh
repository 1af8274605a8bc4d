#!/usr/bin/env bash
# The page's figures in headless Chromium (see web_bench.js): builds nothing, needs the web
# preset built (cmake --build --preset web) and columnhop-scores of a native build.
#   bench/web_bench.sh [--baseline PAGE_DIR] [--page PAGE_DIR] [--only load|phone|sizes] [SECONDS]
# --baseline puts another build's page (its build/web/page) beside this one's, figure by figure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scores="$root/build/release/columnhop-scores"
[ -x "$scores" ] || scores="$root/build/debug/columnhop-scores"
page="$root/build/web/page"
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --page) page="$2"; shift 2 ;;
    --baseline|--only) args+=("$1" "$2"); shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
export NODE_PATH="$root/build/web/tests/web/npm/node_modules"
exec node "$root/bench/web_bench.js" --page "$page" "$scores" "${args[@]}"
