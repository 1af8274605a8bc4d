#!/usr/bin/env bash
# Builds the release preset's score server and its load benchmark and runs it: wrk against
# columnhop-scores on loopback with 100,000 names on SQLite and on Redis, alone and with 1,000 slow
# connections open, and redis-benchmark's bare top-ten read as the yardstick. Takes about 3 minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j"${JOBS:-5}" --target columnhop-scores server_load_bench
ulimit -n "$(ulimit -Hn)"
exec ./build/release/bench/server_load_bench --benchmark_counters_tabular=true "$@"
