#!/usr/bin/env bash
# The web build plays the same game as the native one: the same seeded autoplay session, run by
# the native program and by the WebAssembly one under node, ends in the same state hash (every
# object's pose, the store, the frame) and the same runs.
#   determinism_test.sh NATIVE_COLUMNHOP NODE COLUMNHOP_NODE_JS
set -euo pipefail
native="$1"
node="$2"
wasm="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
# Seeds and sessions: 20,000 frames of a run without misses, and two runs with the bot's
# deliberate misses and the second-chance video watched.
while read -r seed args; do
  session=(--headless --autoplay --seed "$seed" --state-hash $args)
  "$native" "${session[@]}" --store "$work/native-$seed.db" >"$work/native-$seed.txt" 2>/dev/null
  "$node" --no-experimental-fetch "$wasm" "${session[@]}" --store "$work/web-$seed.db" \
    >"$work/web-$seed.txt" 2>/dev/null
  if ! grep -q '^state hash ' "$work/native-$seed.txt"; then
    echo "seed $seed: the native run printed no state hash"; status=1; continue
  fi
  if ! diff <(grep -E '^(run [0-9]+:|state hash)' "$work/native-$seed.txt") \
            <(grep -E '^(run [0-9]+:|state hash)' "$work/web-$seed.txt"); then
    echo "seed $seed ($args): the web build played another game"; status=1
  else
    echo "seed $seed ($args): $(grep '^state hash' "$work/web-$seed.txt")"
  fi
done <<'SESSIONS'
7 --runs 1 --frames 20000
11 --runs 2 --mistakes 0.05 --ads watch --frames 9000
SESSIONS
exit $status
