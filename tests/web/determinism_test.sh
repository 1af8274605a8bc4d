#!/usr/bin/env bash
# The web build plays the same game as the native one: the same seeded autoplay session, run by
# the native program and by the WebAssembly one under node, ends in the same state hash (every
# object's pose, the store, the frame) and the same runs; with fixed frames of 1/60 s, and with
# frames of random lengths and strokes of random lengths (--varied-frames), where the
# floating-point rules and the one libm have to hold (docs/ARCHITECTURE.md, "Determinism
# across builds").
#   determinism_test.sh [--optional] NATIVE_COLUMNHOP NODE COLUMNHOP_NODE_JS
# With --optional, a native program that is not built skips the test (exit 77) instead of
# failing it: the release build is compared when there is one.
set -euo pipefail
optional=0
if [ "${1:-}" = "--optional" ]; then
  optional=1
  shift
fi
native="$1"
node="$2"
wasm="$3"
if [ ! -x "$native" ] && [ "$optional" -eq 1 ]; then
  echo "skipped: no native program at $native (cmake --build --preset release --target columnhop)"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
# Seeds and sessions: 20,000 frames of a run without misses, and two runs with the bot's
# deliberate misses and the second-chance video watched; then sessions of varied frames (long
# runs, misses, videos watched and offers left to run out).
number=0
while read -r seed args; do
  number=$((number + 1))
  session=(--headless --autoplay --seed "$seed" --state-hash $args)
  "$native" "${session[@]}" --store "$work/native-$number.db" >"$work/native-$number.txt" 2>/dev/null
  "$node" "$wasm" "${session[@]}" --store "$work/web-$number.db" >"$work/web-$number.txt" 2>/dev/null
  if ! grep -q '^state hash ' "$work/native-$number.txt"; then
    echo "seed $seed ($args): the native run printed no state hash"; status=1; continue
  fi
  if ! diff <(grep -E '^(run [0-9]+:|state hash)' "$work/native-$number.txt") \
            <(grep -E '^(run [0-9]+:|state hash)' "$work/web-$number.txt"); then
    echo "seed $seed ($args): the web build played another game"; status=1
  else
    echo "seed $seed ($args): $(grep '^state hash' "$work/web-$number.txt")"
  fi
done <<'SESSIONS'
7 --runs 1 --frames 20000
11 --runs 2 --mistakes 0.05 --ads watch --frames 9000
1 --varied-frames --runs 2 --frames 8000
2 --varied-frames --runs 3 --mistakes 0.05 --ads watch --frames 8000
3 --varied-frames --runs 2 --mistakes 0.02 --ads watch --frames 8000
4 --varied-frames --runs 1 --frames 12000
5 --varied-frames --runs 3 --mistakes 0.1 --ads wait --frames 6000
SESSIONS
exit $status
