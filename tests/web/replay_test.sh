#!/usr/bin/env bash
# A replay is one run whatever build records or plays it: 300 runs of the bot on frames of random
# lengths (--varied-frames), recorded by the WebAssembly build under node, verify natively to the
# scores and state hashes the recording printed; a native run's replay plays back under node to
# the same score and hash, and verifies there to the verdict the native build gives.
#   replay_test.sh NATIVE_COLUMNHOP NODE COLUMNHOP_NODE_JS
set -euo pipefail
native="$1"
node="$2"
wasm="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

# 300 short runs in one session: misses end them, videos resume some of them.
"$node" "$wasm" --headless --autoplay --runs 300 --mistakes 0.3 --ads watch --varied-frames \
  --seed 17 --store "$work/web.db" --save-replays "$work/web" >"$work/web.txt" 2>/dev/null
mapfile -t recorded < <(grep -E '^run-[0-9]+\.chreplay: replay: ' "$work/web.txt")
if [ "${#recorded[@]}" -ne 300 ]; then
  echo "the web build saved ${#recorded[@]} replays, not 300"; status=1
fi
files=()
for line in "${recorded[@]}"; do files+=(--verify-replay "$work/web/${line%%:*}"); done
"$native" "${files[@]}" >"$work/verdicts.txt" || true
python3 - "$work/web.txt" "$work/verdicts.txt" <<'PY' || status=1
import json, re, sys, os
recorded = {}
for line in open(sys.argv[1]):
    m = re.match(r'^(run-\d+\.chreplay): replay: score (\S+), state hash ([0-9a-f]+) after (\d+) frames', line)
    if m:
        recorded[m.group(1)] = (float(m.group(2)), m.group(3), int(m.group(4)))
bad = 0
verdicts = [json.loads(l) for l in open(sys.argv[2])]
for v in verdicts:
    name = os.path.basename(v['file'])
    score, hash_, frames = recorded[name]
    if not v['ok'] or v['score'] != score or v['stateHash'] != hash_ or v['frames'] != frames:
        print(f"{name}: recorded score {score}, hash {hash_}, {frames} frames; native {v}")
        bad += 1
print(f"{len(verdicts) - bad} of {len(verdicts)} web replays verified natively to their hashes")
sys.exit(1 if bad or len(verdicts) != len(recorded) else 0)
PY

# The other way: a native run, played back under node and verified there as the score server
# verifies it natively (the same verdict but for the processor time it took).
"$native" --headless --autoplay --runs 1 --mistakes 0.1 --ads watch --seed 4 \
  --store "$work/native.db" --save-replays "$work/native" >"$work/native.txt" 2>/dev/null
expected="$(sed -nE 's/^run-1\.chreplay: (replay: .*)/\1/p' "$work/native.txt")"
played="$("$node" "$wasm" --headless --replay "$work/native/run-1.chreplay" 2>/dev/null)"
if [ -z "$expected" ] || [ "$played" != "$expected" ]; then
  echo "a native replay played under node: '$played', recorded '$expected'"; status=1
else
  echo "a native replay under node: $played"
fi
"$native" --verify-replay "$work/native/run-1.chreplay" >"$work/native-verdict.txt" || true
"$node" "$wasm" --verify-replay "$work/native/run-1.chreplay" >"$work/node-verdict.txt" \
  2>/dev/null || true
python3 - "$work/native-verdict.txt" "$work/node-verdict.txt" "$expected" <<'PY' || status=1
import json, re, sys
native, node = (json.loads(open(p).read()) for p in sys.argv[1:3])
for v in (native, node):
    v.pop('cpuSeconds', None)
recorded = re.match(r'replay: score ([^,]+),', sys.argv[3])
if not native.get('ok') or node != native or not recorded or float(recorded[1]) != native['score']:
    print(f"a native replay verified under node: {node}; natively: {native}; recorded {sys.argv[3]}")
    sys.exit(1)
print(f"a native replay verified under node as natively: {node}")
PY
exit $status
