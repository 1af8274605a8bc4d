#!/usr/bin/env bash
# The node build takes its inputs as the native program does, so it can play again what the
# native one plays: a scenario fed line by line through standard input and through a FIFO, and
# a score server reached over HTTP (node's fetch, in a worker thread, while the frames run).
# Each program shows the server's top row in its leaderboard scene, and the node build's
# first-start post of its name reaches the server.
#   determinism_inputs_test.sh NATIVE_BUILD_DIR NODE COLUMNHOP_NODE_JS
set -euo pipefail
native_dir="$1"
node="$2"
wasm="$3"
work="$(mktemp -d)"
server=""
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# The score server on a free loopback port.
"$native_dir/columnhop-scores" --listen 127.0.0.1:0 --db "$work/scores.db" --rate-limit 0 \
  --accept-unverified 2>"$work/server.txt" &
server=$!
url=""
for _ in $(seq 200); do
  url="$(grep -o 'serving http://127\.0\.0\.1:[0-9]*' "$work/server.txt" | cut -d' ' -f2 || true)"
  [ -n "$url" ] && break
  sleep 0.05
done
[ -n "$url" ] || { cat "$work/server.txt"; echo "FAIL: the score server did not start"; exit 1; }
endpoint="$url/LeaderBoard.php"
post() {  # form body -> the server's reply
  "$node" -e 'fetch(process.argv[1], {method: "POST", body: process.argv[2],
      headers: {"Content-Type": "application/x-www-form-urlencoded"}})
    .then((r) => r.text()).then((t) => process.stdout.write(t))' "$endpoint" "$1"
}
[ "$(post 'action=AddScore&username=alice&score=420&key=abcdefghijklmnopqrstuvwx')" = "score added" ] ||
  fail "the server took no score"

# The leaderboard scene, then frames and a snapshot of the top row, written to the program's
# input as it runs: the next lines only once it has printed the last snapshot (a program that
# waited for more input before running a line would stall here), a tenth of a second apart,
# until the row shows the server's best or thirty seconds have gone.
feed() {  # output file
  echo '{"load":3}'
  local asked=0 deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    asked=$((asked + 1))
    echo '{"frames":20}'
    echo '{"snapshot":["birinci"]}'
    sleep 0.1
    while [ "$(grep -c '^{"frame"' "$1" 2>/dev/null || true)" -lt "$asked" ] &&
          [ "$SECONDS" -lt "$deadline" ]; do
      sleep 0.02
    done
    grep -q '"text":"alice(420)"' "$1" 2>/dev/null && break
  done
}
run() {  # name, how the lines come (stdin | fifo), program...
  local name="$1" way="$2"
  shift 2
  local out="$work/$name.txt" args=(--store "$work/$name.db" --seed 5 --score-server "$endpoint")
  : >"$out"
  if [ "$way" = stdin ]; then
    feed "$out" | timeout 120 "$@" "${args[@]}" --scenario /dev/stdin >"$out" 2>&1 ||
      fail "$name ended with an error"
  else
    mkfifo "$work/$name.fifo"
    timeout 120 "$@" "${args[@]}" --scenario "$work/$name.fifo" >"$out" 2>&1 &
    local game=$!
    feed "$out" >"$work/$name.fifo"
    wait "$game" || fail "$name ended with an error"
  fi
  grep -q '"text":"alice(420)"' "$out" || { tail -n 3 "$out"; fail "$name never showed the server's top row"; }
}

run node-stdin stdin "$node" "$wasm"
# The node build's first start claimed its name with a score of 0, which is held (another
# install cannot free it) and not listed.
name="$(grep -o '"UserName":"user[0-9]*"' "$work/node-stdin.txt" | head -n 1 | cut -d'"' -f4)"
[ -n "$name" ] &&
  [ "$(post "action=DeleteScore&username=$name&key=another-install-0123456789")" = "name held by another player" ] ||
  fail "the node build's post never reached the server"
run node-fifo fifo "$node" "$wasm"
run native-stdin stdin "$native_dir/columnhop"

[ "$status" = 0 ] && echo "the node build read its scenarios from a pipe and a FIFO and reached the score server"
exit "$status"
