#!/usr/bin/env bash
# The game on a real disk that runs out of room, as a player's machine one day will:
#  1. a 60 KiB disk, filled by the store's own write-ahead log: every crystal and the best score
#     of four runs of the bot are in the file after the game has closed;
#     the cache files (megabytes) are not written there, with one log line;
#  2. that store on the disk filled to the last block: the game starts, keeps what it is given,
#     and saves it on a later frame once room is made, before it closes;
#  3. no store yet and the disk full before the start: a run is played, room is made while the
#     ball is in the air, and everything is in the file within a second of game time, the run's
#     best score too.
# Mounting the tmpfs needs root with CAP_SYS_ADMIN; without it the test is skipped (exit 77).
#   full_disk_test.sh COLUMNHOP
set -euo pipefail
columnhop=$1

work=$(mktemp -d "${TMPDIR:-/tmp}/ch-full-disk-XXXXXX")
disk=$work/disk
mkdir "$disk"
cleanup() {
    exec 3>&- 2>/dev/null || true
    if mountpoint -q "$disk"; then
        umount "$disk" 2>/dev/null || umount -l "$disk"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
if ! mount -t tmpfs -o size=60k,mode=0700 tmpfs "$disk" 2>"$work/mount.txt"; then
    echo "SKIPPED: cannot mount a small tmpfs here ($(cat "$work/mount.txt")); the full-disk" \
        "test needs root with CAP_SYS_ADMIN"
    exit 77
fi

status=0
fail() {
    echo "FAILED: $*"
    status=1
}
# The leaderboard's posts go to a closed loopback port: the score server's own file stays off
# the small disk, which is the store's alone.
offline=(--score-server http://127.0.0.1:9/LeaderBoard.php)
# A stored float of the store, as a snapshot prints it ("4079.0"), or "none".
stored() {
    printf '{"snapshot":[]}\n' >"$work/snap.jsonl"
    "$columnhop" --store "$disk/store.db" --scenario "$work/snap.jsonl" "${offline[@]}" |
        grep -o "\"$1\":[-0-9.e+]*" | cut -d: -f2 || echo none
}

# 1. Four runs on a 60 KiB disk.
timeout 600 "$columnhop" --headless --autoplay --runs 4 --mistakes 0.01 --seed 7 \
    --store "$disk/store.db" "${offline[@]}" --log >"$work/runs.txt" 2>"$work/runs-log.txt" ||
    fail "the runs ended with an error"
grep '^run ' "$work/runs.txt" || true
earned=$(sed -n 's/^run [0-9]*: score [0-9]*, crystals \([0-9]*\),.*/\1/p' "$work/runs.txt" |
    awk '{ s += $1 } END { print s + 0 }')
best=$(sed -n 's/^run [0-9]*: score \([0-9]*\),.*/\1/p' "$work/runs.txt" |
    awk '$1 > m { m = $1 } END { print m + 0 }')
[ "$(grep -c '^run ' "$work/runs.txt")" = 4 ] || fail "the bot did not play four runs"
[ "$earned" -gt 0 ] || fail "the runs earned no crystals"
money=$(stored CurrentMoney)
highscore=$(stored CurrentHighScore)
echo "earned $earned crystals, best $best; the file holds $money crystals, best $highscore"
[ "$money" = "$earned.0" ] || fail "the file holds $money crystals, the runs earned $earned"
[ "$highscore" = "$best.0" ] || fail "the file holds a best of $highscore, the best run was $best"
if grep -q 'lost' "$work/runs-log.txt"; then
    fail "values were lost"
    grep 'lost' "$work/runs-log.txt"
fi
# The cache of textures and sounds (megabytes) never takes the save's room: not even tried here.
if compgen -G "$disk/*cache*" >/dev/null; then
    fail "a cache file is on the small disk: $(ls "$disk")"
fi
[ "$(grep -c 'asset cache' "$work/runs-log.txt")" = 1 ] ||
    fail "the asset cache did not say once that it is not kept"

# 2. The disk filled to the last block; the game is fed a scenario line by line through a pipe,
# so that room is made while it runs.
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null || true
mkfifo "$work/scenario"
timeout 300 "$columnhop" --store "$disk/store.db" --scenario "$work/scenario" "${offline[@]}" \
    >"$work/scenario.txt" 2>&1 &
game=$!
# Read-write, so that opening the pipe never waits for a reader (a game that died early).
exec 3<>"$work/scenario"
printf '{"set":"CurrentMoney","float":%s}\n{"frames":3}\n{"snapshot":[]}\n' \
    "$((earned + 500))" >&3
for _ in $(seq 600); do
    grep -q '"frame"' "$work/scenario.txt" && break
    sleep 0.1
done
grep -q "\"CurrentMoney\":$((earned + 500)).0" "$work/scenario.txt" ||
    fail "the game on the full disk did not keep the new balance"
rm "$disk/filler"
# More than a second of frames: the engine tries again and the balance is saved.
printf '{"frames":90}\n{"log":true}\n' >&3
exec 3>&-
wait "$game" || fail "the game on the full disk ended with an error"
cat "$work/scenario.txt"
grep -q 'no room for its shared index file' "$work/scenario.txt" ||
    fail "the store was not opened without its shared index"
grep -q 'Could not save \\"CurrentMoney\\"' "$work/scenario.txt" ||
    fail "the failed write was not logged"
grep -q 'takes writes again' "$work/scenario.txt" ||
    fail "the write was not saved on a later frame"
money=$(stored CurrentMoney)
[ "$money" = "$((earned + 500)).0" ] || fail "the file holds $money crystals after room was made"

# 3. A first start on a full disk: nothing of the store can be written, not even its layout.
rm -f "$disk"/store.db*
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null || true
mkfifo "$work/first"
timeout 300 "$columnhop" --store "$disk/store.db" --scenario "$work/first" "${offline[@]}" \
    >"$work/first.txt" 2>&1 &
game=$!
exec 3<>"$work/first"
# The run scene, its start panel tapped, half a second of hops.
printf '{"load":1}\n{"frames":120}\n{"tap":[0,0]}\n{"frames":30}\n{"snapshot":[]}\n' >&3
for _ in $(seq 600); do
    grep -q '"frame"' "$work/first.txt" && break
    sleep 0.1
done
grep -q '"phase":"running"' "$work/first.txt" || fail "the run was not under way when room was made"
rm "$disk/filler"
# A second at 60 frames a second: the store has been tried again and took everything.
printf '{"frames":60}\n{"log":true}\n' >&3
for _ in $(seq 600); do
    grep -q '"log"' "$work/first.txt" && break
    sleep 0.1
done
grep '"log"' "$work/first.txt" | grep 'takes writes again' >/dev/null ||
    fail "a second after room was made the first start's values were not in the file"
# The run ends (nobody steers), its best score is stored, and the game closes.
printf '{"frames":900}\n{"snapshot":[]}\n' >&3
exec 3>&-
wait "$game" || fail "the game started on a full disk ended with an error"
cat "$work/first.txt"
best=$(grep -o '"CurrentHighScore":[-0-9.e+]*' "$work/first.txt" | tail -1 | cut -d: -f2)
[ -n "$best" ] && [ "$best" != "0.0" ] || fail "the run stored no best score"
[ "$(stored CurrentHighScore)" = "$best" ] ||
    fail "the file holds a best of $(stored CurrentHighScore), the run stored $best"
grep -q '"UserName":"user[0-9]*"' "$work/first.txt" || fail "no user name was made"
if grep -q 'they are lost' "$work/first.txt"; then
    fail "values were lost"
fi

[ "$status" = 0 ] && echo "full disk: ok"
exit "$status"
