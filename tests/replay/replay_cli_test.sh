#!/usr/bin/env bash
# The command line's replays: a seeded bot session saves each run's replay; --verify-replay plays
# each one as the score server does and gets the run's score and state hash; --replay --headless
# prints the same line the session printed; a replay changed by one byte, one of another build
# and a file that is no replay are refused with a reason.
#   replay_cli_test.sh COLUMNHOP
set -euo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

"$game" --headless --autoplay --runs 2 --mistakes 0.2 --ads watch --seed 5 \
  --store "$work/s.db" --save-replays "$work/replays" >"$work/session.txt" 2>"$work/session.err"
mapfile -t saved < <(grep -E '^run-[0-9]+\.chreplay: replay: ' "$work/session.txt")
[ "${#saved[@]}" -eq 2 ] || fail "the session saved ${#saved[@]} replays, not 2: $(cat "$work/session.txt")"

for line in "${saved[@]}"; do
  file="$work/replays/${line%%:*}"
  expected="${line#*: }"
  score="$(sed -E 's/.*score ([^,]+),.*/\1/' <<<"$expected")"
  hash="$(sed -E 's/.*state hash ([0-9a-f]+) .*/\1/' <<<"$expected")"
  # The bot's own line for that run has the same score.
  run="$(sed -E 's/^run-([0-9]+).*/\1/' <<<"$line")"
  grep -q "^run $run: score $score," "$work/session.txt" ||
    fail "run $run: the replay's score $score is not the bot's"
  verdict="$("$game" --verify-replay "$file")"
  grep -q '"ok":true' <<<"$verdict" || fail "$file refused: $verdict"
  grep -q "\"stateHash\":\"$hash\"" <<<"$verdict" || fail "$file verified to another hash: $verdict"
  grep -qE "\"score\":$score(\\.0)?[,}]" <<<"$verdict" || fail "$file verified to another score: $verdict"
  played="$("$game" --headless --replay "$file")"
  [ "$played" = "$expected" ] || fail "--replay printed '$played', the session '$expected'"
done

# Refusals, each with its reason, and a failing exit code.
first="$work/replays/run-1.chreplay"
refused() {  # file, words the refusal holds
  local out
  if out="$("$game" --verify-replay "$1")"; then
    fail "$1 was not refused: $out"
  elif ! grep -q '"ok":false' <<<"$out" || ! grep -q "$2" <<<"$out"; then
    fail "$1: expected a refusal about '$2': $out"
  fi
}
# A byte of the stamp, and a byte of the compressed body.
python3 - "$first" "$work" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
stamp = bytearray(data); stamp[6] ^= 1
open(sys.argv[2] + '/stamp.chreplay', 'wb').write(stamp)
body = bytearray(data); body[len(body) // 2 + 13] ^= 0x40
open(sys.argv[2] + '/body.chreplay', 'wb').write(body)
open(sys.argv[2] + '/text.chreplay', 'wb').write(b'CHRP not a replay at all')
PY
refused "$work/stamp.chreplay" "another build"
refused "$work/body.chreplay" "inflate"
refused "$work/text.chreplay" "not a replay\|body"
refused "$work/missing.chreplay" "cannot read"
exit $status
