#!/usr/bin/env bash
# Builds the release preset's score server and its benchmarks and runs them on loopback:
#   server_load_bench: wrk against columnhop-scores with 100,000 names on SQLite and on Redis,
#     alone and with 1,000 slow connections open, beside redis-benchmark's bare top-ten read;
#     "GetScores" alone and the 80/20 mix with "AddScore" at 64 connections, each with the bare
#     read in the same row;
#   server_siege_bench: players over HTTPS while a crowd of addresses holds idle connections,
#     half-open handshakes and stalled downloads; and the bytes of a revisit of the page.
# BASELINE=/path/to/an/older/columnhop-scores runs the rows marked Baseline against that build.
# Arguments go to both programs (e.g. --benchmark_filter=Siege). Takes about 6 minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j"${JOBS:-5}" --target columnhop-scores server_load_bench \
  server_siege_bench
# The crowd and the server each hold thousands of connections.
ulimit -n "$(ulimit -Hn)"
./build/release/bench/server_load_bench --benchmark_counters_tabular=true "$@"
./build/release/bench/server_siege_bench --benchmark_counters_tabular=true "$@"
