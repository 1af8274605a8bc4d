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
for _ in $(seq 50); do [ -s "$tmp/port" ] && break; sleep 0.1; done
url="http://127.0.0.1:$(cat "$tmp/port")/LeaderBoard.php"

# The scenario's lines come through a pipe as they are written: the pauses let the server's
# replies arrive between the frames.
{
  echo '{"load":3}'
  echo '{"frames":5}'
  sleep 1
  echo '{"frames":5}'
  echo '{"snapshot":["birinci","rankTxt"]}'
  echo '{"press":"birinci"}'
  echo '{"frames":2}'
  sleep 1
  echo '{"frames":4000}'
  echo '{"log":true}'
  echo '{"snapshot":["birinci"]}'
} | "$game" --headless --scenario /dev/stdin --score-server "$url" --store "$tmp/watch.db" \
  >"$tmp/watch.txt" 2>"$tmp/watch.err" || fail "the scenario failed: $(cat "$tmp/watch.err")"
grep -q '"text":"watcher(42)"' "$tmp/watch.txt" || fail "the board did not show the server's rows"
grep -q '"text":"You: #2 of 2"' "$tmp/watch.txt" || fail "the board did not show the place"
grep -q 'replay: watching a run of' "$tmp/watch.txt" || fail "pressing the row played nothing"
grep -q "replay: the run ended with the score $score\"" "$tmp/watch.txt" ||
  fail "the watched run did not end with its score $score: $(grep -o 'replay: [^"]*' "$tmp/watch.txt")"
[ "$(tail -n 1 "$tmp/watch.txt" | grep -o '"scene":[0-9]')" = '"scene":3' ] ||
  fail "the leaderboard did not come back after the run"

# The window: the banner over the run a moment in.
run "$game" --replay "$file" --frames 150 --screenshot "$tmp/replay.png" --store "$tmp/win.db" \
  >/dev/null 2>&1 || fail "--replay in a window failed"
"$check" replay "$tmp/replay.png" || status=1
if [ $status -ne 0 ] && [ -n "${KEEP_SCREENSHOTS:-}" ]; then
  cp "$tmp"/*.png "$KEEP_SCREENSHOTS"/ 2>/dev/null || true
fi
exit $status
