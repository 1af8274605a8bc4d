#!/usr/bin/env bash
# Watching a run in the game: in the leaderboard scene a row is pressed and its run, as a score
# server on a loopback port keeps it, plays in the game to its score, headless from a scenario;
# and `columnhop --replay FILE` in a real window draws the REPLAY banner over the run.
#   watch_test.sh COLUMNHOP RENDER_PNG_CHECK
set -euo pipefail
game="$1"
check="$2"
here="$(dirname "$0")"
source "$here/../support/virtual_display.sh"
status=0
fail() { echo "FAIL: $*"; status=1; }

# A run to watch, recorded by the bot.
"$game" --headless --autoplay --runs 1 --mistakes 0.3 --seed 3 --store "$tmp/rec.db" \
  --save-replays "$tmp/rec" >"$tmp/rec.txt" 2>/dev/null
file="$tmp/rec/run-1.chreplay"
score="$(sed -nE 's/^run-1\.chreplay: replay: score ([^,]+),.*/\1/p' "$tmp/rec.txt")"
[ -n "$score" ] || { echo "FAIL: no run was recorded: $(cat "$tmp/rec.txt")"; exit 1; }

python3 "$here/board_server.py" "$file" watcher >"$tmp/port" &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$tmp"' EXIT
until [ -s "$tmp/port" ]; do
  kill -0 $server 2>/dev/null || { echo "FAIL: the board server did not start"; exit 1; }
  sleep 0.05
done
url="http://127.0.0.1:$(cat "$tmp/port")/LeaderBoard.php"

# The scenario's lines go through a FIFO as the game reads them, a round at a time: each round's
# frames and the line it prints, then the next round once that line is out, until what the round
# looks for has come (the server's replies arrive between the frames, however slow the machine).
mkfifo "$tmp/in"
"$game" --headless --scenario "$tmp/in" --score-server "$url" --store "$tmp/watch.db" \
  >"$tmp/watch.txt" 2>"$tmp/watch.err" &
game_pid=$!
trap 'kill $server $game_pid 2>/dev/null; rm -rf "$tmp"' EXIT
exec 3>"$tmp/in"
# rounds N PATTERN LINE...: sends the lines (the last one prints) at most N times, each after the
# last one's output is out, until the new output has PATTERN.
rounds() {
  local n="$1" pattern="$2"
  shift 2
  for _ in $(seq "$n"); do
    local before
    before="$(wc -l <"$tmp/watch.txt")"
    printf '%s\n' "$@" >&3
    until [ "$(wc -l <"$tmp/watch.txt")" -gt "$before" ]; do
      kill -0 "$game_pid" 2>/dev/null || return 1
      sleep 0.05
    done
    tail -n "+$((before + 1))" "$tmp/watch.txt" | grep -q "$pattern" && return 0
  done
  return 1
}
# The game's frame in the last snapshot (the game's frames stand still while a run is watched).
frame() { grep -o '^{"frame":[0-9]*' "$tmp/watch.txt" | tail -n 1 | grep -o '[0-9]*$'; }
echo '{"load":3}' >&3
rounds 100 '"text":"You: #2 of 2"' '{"frames":5}' '{"snapshot":["birinci","rankTxt"]}' ||
  fail "the board did not show the place"
echo '{"press":"birinci"}' >&3
rounds 100 'replay: watching a run of' '{"frames":5}' '{"log":true}' ||
  fail "pressing the row played nothing"
# A second in (the run lasts several), the game has stood still.
rounds 1 '"scene":3' '{"snapshot":[]}'
watching="$(frame)"
rounds 1 '"scene":3' '{"frames":60}' '{"snapshot":[]}'
[ "$(frame)" = "$watching" ] || fail "the game went on while its run was watched"
rounds 50 'replay: the run ended with the score' '{"frames":120}' '{"log":true}' ||
  fail "the watched run did not end"
rounds 1 '"scene":3' '{"frames":30}' '{"snapshot":[]}'
[ "$(frame)" -gt "$watching" ] || fail "the leaderboard did not come back after the run"
exec 3>&-
wait "$game_pid" || fail "the scenario failed: $(cat "$tmp/watch.err")"
grep -q '"text":"watcher(42)"' "$tmp/watch.txt" || fail "the board did not show the server's rows"
grep -q "replay: the run ended with the score $score\"" "$tmp/watch.txt" ||
  fail "the watched run did not end with its score $score: $(grep -o 'replay: [^"]*' "$tmp/watch.txt")"

# The window: the banner over the run a moment in.
run "$game" --replay "$file" --frames 150 --screenshot "$tmp/replay.png" --store "$tmp/win.db" \
  >/dev/null 2>&1 || fail "--replay in a window failed"
"$check" replay "$tmp/replay.png" || status=1
if [ $status -ne 0 ] && [ -n "${KEEP_SCREENSHOTS:-}" ]; then
  cp "$tmp"/*.png "$KEEP_SCREENSHOTS"/ 2>/dev/null || true
fi
exit $status
