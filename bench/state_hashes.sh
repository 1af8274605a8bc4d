#!/usr/bin/env bash
# Whether two builds play the same games: the same seeded sessions (the bot's runs on seeds 1 to
# 5, with misses, second-chance videos, uneven frames and the tour of the shops) and the same
# scenarios (every scene visited, a purchase, the settings worked, a run tapped and dragged)
# played by each build, side by side with each one's state hash (every object's pose, the
# store, the frame). A change that only reshapes the code leaves every row equal; exits 1 when
# a row differs, after printing them all. The tour's rows compare what the tour did (the runs,
# each shop's purchase, the leaderboard's row), not the hash: the tour waits for the
# leaderboard's reply, which comes from a thread, so its frames vary from one start to the next
# in any build.
# Usage: bench/state_hashes.sh BUILD_DIR_BEFORE BUILD_DIR_AFTER
set -euo pipefail
before=$1/columnhop
after=$2/columnhop
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One session of one build: its state hash line and the bot's run lines, in a folder of its own
# (the save, the caches and the local scores beside it are all part of the game played).
play() {  # program args...
    local program=$1
    shift
    rm -rf "$work/save"
    mkdir "$work/save"
    "$program" --headless --state-hash --store "$work/save/store.db" "$@" 2>/dev/null |
        grep -E '^(run [0-9]+:|state hash|tour:)' || true
}

scenario() {  # name, then the lines on standard input
    cat >"$work/$1.jsonl"
}
scenario every-scene <<'LINES'
{"frames":30}
{"press":"goMarket"}
{"frames":90}
{"press":"trailClick"}
{"frames":10}
{"press":"backToMenu"}
{"frames":60}
{"press":"goShop"}
{"frames":60}
{"press":"backToMenu"}
{"frames":60}
{"press":"goLeaderboard"}
{"frames":60}
{"press":"goMenu"}
{"frames":60}
LINES
scenario purchase <<'LINES'
{"set":"CurrentMoney","float":5000}
{"load":2}
{"frames":60}
{"press":"buySystem"}
{"frames":20}
{"press":"selectBall"}
{"frames":20}
{"load":4}
{"frames":60}
{"press":"JetpackUpgrade"}
{"frames":20}
LINES
scenario settings <<'LINES'
{"frames":20}
{"press":"openSettings"}
{"frames":20}
{"choose":["graphics",2]}
{"slide":["sensitivityS",0.5]}
{"frames":10}
{"press":"closeSettings"}
{"frames":20}
LINES
scenario run <<'LINES'
{"load":1}
{"frames":60}
{"tap":[0,-560]}
{"frames":30}
{"drag":{"dx":120,"frames":4,"from":[0,-560]}}
{"frames":120}
{"drag":{"dx":-200,"frames":8,"from":[0,-560]}}
{"frames":600}
LINES

status=0
row() {  # hash|tour label args...
    local kind=$1 label=$2
    shift 2
    local a b
    a=$(play "$before" "$@")
    b=$(play "$after" "$@")
    local ha hb
    ha=$(sed -n 's/^state hash \([0-9a-f]*\).*/\1/p' <<<"$a")
    hb=$(sed -n 's/^state hash \([0-9a-f]*\).*/\1/p' <<<"$b")
    if [[ $kind == tour ]]; then
        a=$(grep -v '^state hash' <<<"$a" || true)
        b=$(grep -v '^state hash' <<<"$b" || true)
        ha="($(grep -c . <<<"$a") lines)"
        hb="($(grep -c . <<<"$b") lines)"
    fi
    if [[ -n $ha && $a == "$b" ]]; then
        printf '%-46s %s  %s  equal\n' "$label" "$ha" "$hb"
    else
        printf '%-46s %s  %s  DIFFERENT\n' "$label" "${ha:-none}" "${hb:-none}"
        diff <(echo "$a") <(echo "$b") | sed 's/^/    /' || true
        status=1
    fi
}

printf '%-46s %-16s  %-16s\n' session before after
for seed in 1 2 3 4 5; do
    row hash "seed $seed, 2 runs" --autoplay --seed "$seed" --runs 2 --frames 12000
    row hash "seed $seed, misses, videos watched" --autoplay --seed "$seed" --runs 3 --mistakes 0.05 \
        --ads watch --frames 9000
    row hash "seed $seed, varied frames, offers run out" --autoplay --seed "$seed" --varied-frames \
        --runs 2 --mistakes 0.1 --ads wait --frames 8000
    row tour "seed $seed, tour of the shops" --autoplay --seed "$seed" --runs 1 --crystals 40 --tour \
        --frames 12000
done
for name in every-scene purchase settings run; do
    row hash "scenario $name" --seed 1 --scenario "$work/$name.jsonl"
done
exit $status
