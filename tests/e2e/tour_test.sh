#!/usr/bin/env bash
# The whole game in a real window on a virtual display: from a fresh store the autoplay bot goes
# main menu -> run -> loss -> main menu -> market (buys an item with the crystals it earned) ->
# upgrade shop (buys a level) -> leaderboard (finds its own row) -> main menu. Every scene's
# screenshot is checked region by region; then the main menu is drawn in English and in Turkish.
#   tour_test.sh COLUMNHOP SCENE_SHOT_CHECK
set -euo pipefail
columnhop=$1
check=$2
source "$(dirname "$0")/../support/virtual_display.sh"

status=0
fail() {
    echo "FAILED: $*"
    status=1
}

# A small window and fixed 1/60 s frames: the session plays the same on every machine and as fast
# as the software renderer draws. Seed 2 earns 115 crystals in about 7,600 frames.
mkdir -p "$tmp/shots"
run "$columnhop" --autoplay --tour --runs 1 --crystals 115 --seed 2 --fixed-step --size 360x640 \
    --shots "$tmp/shots" --store "$tmp/store.db" >"$tmp/session.txt" 2>"$tmp/stderr.txt" || {
    fail "the session ended with an error"
    cat "$tmp/stderr.txt"
}
cat "$tmp/session.txt"
grep -Eq '^run 1: score [0-9]+, crystals 115, landings [0-9]+, frames [0-9]+$' "$tmp/session.txt" ||
    fail "no run line with the crystals earned"
grep -q '^tour: market bought "' "$tmp/session.txt" || fail "nothing bought in the market"
grep -q '^tour: shop bought jetpack level 1 for 10 crystals' "$tmp/session.txt" ||
    fail "no level bought in the upgrade shop"
grep -Eq '^tour: leaderboard row [0-9]+ "user[0-9]{9}\([0-9]+\)"$' "$tmp/session.txt" ||
    fail "the bot's own row is not on the leaderboard"
grep -q '^tour: done$' "$tmp/session.txt" || fail "the tour did not come back to the main menu"

for shot in menu:menu market:market-bought shop:shop leaderboard:leaderboard menu:menu-end; do
    kind=${shot%%:*}
    file=$tmp/shots/${shot#*:}.png
    if [ ! -f "$file" ]; then
        fail "no screenshot $file"
        continue
    fi
    "$check" "$kind" "$file" || fail "screenshot ${shot#*:}"
done

# The main menu in both languages, from the same store (so the same name and balance).
for lang in en tr; do
    run "$columnhop" --lang "$lang" --frames 60 --fixed-step --size 360x640 \
        --screenshot "$tmp/menu-$lang.png" --store "$tmp/store.db" >/dev/null 2>&1 ||
        fail "the $lang menu did not draw"
done
"$check" menu "$tmp/menu-tr.png" || fail "the Turkish main menu"
"$check" translated "$tmp/menu-en.png" "$tmp/menu-tr.png" || fail "the Turkish texts"

if [ $status -ne 0 ] && [ -n "${KEEP_SCREENSHOTS:-}" ]; then
    cp "$tmp"/shots/*.png "$tmp"/menu-*.png "$KEEP_SCREENSHOTS"/
fi
exit $status
